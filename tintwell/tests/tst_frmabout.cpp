/*
 * Builds the About window anew in each test and compares its frame, layout, content and drawn
 * background with fixed expectations. The toolkit's test double is switched on around each test.
 * Positions are given in twips and go through twipsToPixels, so they are compared in the same
 * pixels the form uses.
 */
#include <QAbstractButton>
#include <QLabel>
#include <QTest>

#include "abouttext.h"
#include "frmabout.h"
#include "testdouble.h"
#include "toolkit.h"

using toolkit::twipsToPixels;

class tst_frmAbout : public QObject
{
    Q_OBJECT
private slots:
    void init() { toolkit::testDouble::enable(); }
    void cleanup() { toolkit::testDouble::disable(); }

    void window()
    {
        frmAbout form;
        QCOMPARE(form.objectName(), QStringLiteral("frmAbout"));
        QCOMPARE(form.windowTitle(), QStringLiteral("About"));
        QVERIFY(!form.windowIcon().isNull());
        const QSize client(twipsToPixels(4608), twipsToPixels(936));
        // Equal minimum and maximum sizes are what keeps the user from resizing the window.
        QCOMPARE(form.minimumSize(), client);
        QCOMPARE(form.maximumSize(), client);
        const Qt::WindowFlags flags = form.windowFlags();
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        // The tests hold the form on the stack, so a form that deleted itself on closing would be
        // destroyed twice.
        QVERIFY(!form.testAttribute(Qt::WA_DeleteOnClose));
        QVERIFY(form.findChildren<QAbstractButton *>().isEmpty());
    }

    void controls_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("twips");
        QTest::newRow("logo") << "Picture1" << QRect(120, 120, 855, 732);
        QTest::newRow("text") << "lblInfo" << QRect(1080, 120, 3492, 732);
    }
    void controls()
    {
        QFETCH(QString, name);
        QFETCH(QRect, twips);
        frmAbout form;
        const auto *label = form.findChild<QLabel *>(name);
        // This must pass before the lines below use the pointer; it is null when no label has that
        // name.
        QVERIFY(label);
        QCOMPARE(label->geometry(),
                 QRect(twipsToPixels(twips.x()), twipsToPixels(twips.y()),
                       twipsToPixels(twips.width()), twipsToPixels(twips.height())));
        QVERIFY(!label->accessibleName().isEmpty());
        QCOMPARE(label->frameShape(), QFrame::NoFrame);
    }

    void logoAndText()
    {
        frmAbout form;
        const auto *picture = form.findChild<QLabel *>("Picture1");
        QCOMPARE(picture->pixmap().size(), QSize(54, 52));
        const auto *info = form.findChild<QLabel *>("lblInfo");
        QCOMPARE(info->text(), aboutText::aboutBody());
        QVERIFY(info->wordWrap());
        QCOMPARE(info->font().pointSizeF(), 6.6);
    }

    void drawnOnWhite()
    {
        frmAbout form;
        // grab() renders the form without showing it. The logo is 54 pixels wide, so the point 55
        // pixels into its box lies just right of the picture and shows the background.
        const QImage image = form.grab().toImage();
        // Corners of the window, of the logo's box beside the logo, and of the text's box.
        const QPoint white[] = {{1, 1},
                                {form.width() - 2, form.height() - 2},
                                {twipsToPixels(120) + 55, twipsToPixels(120) + 1},
                                {twipsToPixels(1080 + 3492) - 2, twipsToPixels(120 + 732) - 2}};
        for (const QPoint &point : white)
            QCOMPARE(image.pixelColor(point), QColor(Qt::white));
    }
};

QTEST_MAIN(tst_frmAbout)
#include "tst_frmabout.moc"
