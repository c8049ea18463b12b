#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <memory>

#include "formtest.h"
#include "frmmain.h"
#include "pickpanel.h"
#include "portalpick.h"
#include "screenpick.h"
#include "testdouble.h"
#include "toolkit.h"

// The panel below the original controls, without a screen to pick from: its swatches of the
// last picks and the way a color from it becomes the current one.

class tst_PickPanel : public QObject
{
    Q_OBJECT

    QTemporaryDir settings;
    std::unique_ptr<frmMain> form;

    QToolButton *swatch(int i) const { return form->findChild<QToolButton *>(QStringLiteral("recentPick%1").arg(i)); }
    QString text(const char *name) const { return form->findChild<QLineEdit *>(name)->text(); }

private slots:
    void initTestCase()
    {
        QVERIFY(settings.isValid());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(settings.path()));
        // No session bus: the portal cannot be reached.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
    }
    void cleanup() { formTest::close(form); }

    void swatchesShowTheLastPicks()
    {
        const QList<int> picks{toolkit::colorNumber(0x80, 0, 0xFF), toolkit::colorNumber(5, 10, 200)};
        screenPick::savePicks(picks);
        QVERIFY(formTest::open(form));
        for (int i = 0; i < screenPick::recentCount; ++i) {
            QVERIFY(swatch(i));
            QCOMPARE(swatch(i)->isVisible(), i < 2);
        }
        QCOMPARE(swatch(0)->toolTip(), "#8000FF");
        QCOMPARE(swatch(0)->accessibleName(), "#8000FF");
        QCOMPARE(swatch(1)->toolTip(), "#050AC8");
        QCOMPARE(swatch(0)->icon().pixmap(8, 8).toImage().pixelColor(4, 4), QColor(0x80, 0, 0xFF));
        // Below the original area, which keeps its place.
        QVERIFY(form->findChild<QPushButton *>("cmdPickScreen")->mapTo(form->centralWidget(), QPoint(0, 0)).y()
                >= toolkit::twipsToPixels(4200));
    }

    // A click on a swatch takes the road of the color dialog's answer: every view follows.
    void swatchClickMakesTheColorCurrent()
    {
        screenPick::savePicks({toolkit::colorNumber(0x80, 0, 0xFF), toolkit::colorNumber(5, 10, 200)});
        QVERIFY(formTest::open(form));
        QTest::mouseClick(swatch(1), Qt::LeftButton);
        QCOMPARE(text("redByte"), "5");
        QCOMPARE(text("blueHex"), "C8");
        QCOMPARE(text("hexShow"), "=\"#050AC8\"");
        QCOMPARE(form->findChild<QScrollBar *>("greenSlide")->value(), 10);
        QCOMPARE(text("txtCssShow"), "#050ac8");
        // Choosing one again is no new pick: the order stays.
        QCOMPARE(swatch(0)->toolTip(), "#8000FF");
    }

    // The button and its shortcut start a pick; with no way to pick, a message says why.
    void noWayToPick_data()
    {
        QTest::addColumn<bool>("byShortcut");
        QTest::newRow("the button") << false;
        QTest::newRow("Ctrl+P in a field") << true;
    }
    void noWayToPick()
    {
        QFETCH(bool, byShortcut);
        screenPick::savePicks({});
        QVERIFY(formTest::open(form));
        if (byShortcut)
            QTest::keyClick(form->findChild<QLineEdit *>("redByte"), Qt::Key_P, Qt::ControlModifier);
        else
            QTest::mouseClick(form->findChild<QPushButton *>("cmdPickScreen"), Qt::LeftButton);
        QTRY_COMPARE(toolkit::testDouble::messages(), QStringList{PortalPick::noPortalText()});
        QCOMPARE(toolkit::testDouble::shown().constLast().title, "Tintwell");
        QCOMPARE(text("hexShow"), "=\"#000000\"");
        QVERIFY(!swatch(0)->isVisible());
    }

    void button()
    {
        QVERIFY(formTest::open(form));
        auto *button = form->findChild<QPushButton *>("cmdPickScreen");
        QCOMPARE(button->text(), "Pick from Screen");
        QCOMPARE(button->accessibleName(), "Pick from Screen");
        QCOMPARE(PickPanel::shortcut(), QKeySequence("Ctrl+P"));
        // The whole caption fits.
        QVERIFY(button->width() >= button->sizeHint().width());
    }
};

QTEST_MAIN(tst_PickPanel)
#include "tst_pickpanel.moc"
