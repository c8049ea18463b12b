#include <QTest>

#include "areamark.h"
#include "testdouble.h"

// The window manager is offered the icon at 16, 32 and 64 pixels, so on a screen at a device
// pixel ratio of 2 it shows the icon made for twice the size, not one scaled up (tst_toolkit
// shows that such an icon does).
class tst_WindowIcon : public QObject
{
    Q_OBJECT
private slots:
    void everySize()
    {
        toolkit::testDouble::enable();
        Areamark form;
        const QIcon icon = form.windowIcon();
        QCOMPARE(icon.availableSizes(), (QList<QSize>{{16, 16}, {32, 32}, {64, 64}}));
        toolkit::testDouble::disable();
    }
};

QTEST_MAIN(tst_WindowIcon)
#include "tst_windowicon.moc"
