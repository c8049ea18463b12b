#include <QTest>

#include "areamark.h"
#include "testdouble.h"

// The window manager is offered an icon at each size of the icon theme, so on a screen at a
// device pixel ratio of 2 it shows the icon made for twice the size, not one scaled up
// (tst_toolkit shows that such an icon does).
class tst_WindowIcon : public QObject
{
    Q_OBJECT
private slots:
    void everySize()
    {
        toolkit::testDouble::enable();
        Areamark form;
        const QIcon icon = form.windowIcon();
        QCOMPARE(icon.availableSizes(), (QList<QSize>{{16, 16}, {32, 32}, {48, 48}, {64, 64}, {128, 128}}));
        toolkit::testDouble::disable();
    }
};

QTEST_MAIN(tst_WindowIcon)
#include "tst_windowicon.moc"
