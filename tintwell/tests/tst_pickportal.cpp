/*
 * Clicks "Pick from Screen" while a separate portal process answers, refuses, stays silent or is
 * absent, and checks what reaches the main window. Each row opens a new window with a known color,
 * starts the portal with the row's arguments, clicks, and then waits for a new color, a message or
 * the end of the pick. The service name on the session bus is shared by all rows, so cleanup has
 * to see it released before the next row starts.
 */
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QToolButton>
#include <QTest>
#include <memory>

#include "formtest.h"
#include "frmmain.h"
#include "pickpanel.h"
#include "portalpick.h"
#include "testdouble.h"

// Run by xtest_pickportal.sh on a session bus of its own, under the offscreen platform, which
// has no screen to capture: "Pick from Screen" asks the portal stand-in.

class tst_PickPortal : public QObject
{
    Q_OBJECT

    std::unique_ptr<frmMain> form;
    QProcess portal;

    // Started is not yet reachable: the wait ends when the process has registered its service
    // name, and gives false if that does not happen in time.
    bool startPortal(const QStringList &arguments)
    {
        portal.start(PORTAL_STANDIN, arguments);
        return QTest::qWaitFor([] {
            return QDBusConnection::sessionBus().interface()->isServiceRegistered("org.freedesktop.portal.Desktop").value();
        });
    }
    QString hexShow() const { return form->findChild<QLineEdit *>("hexShow")->text(); }

private slots:
    void init()
    {
        QVERIFY(formTest::open(form));
        // Gives the rows a color to compare with: #010203 still being shown afterwards proves that
        // nothing changed.
        form->pickPanel_ColorChosen(toolkit::colorNumber(1, 2, 3));
    }
    void cleanup()
    {
        portal.kill();
        portal.waitForFinished();
        // A name still registered would let the next row reach the old portal, which would spoil
        // "no portal" above all.
        QTRY_VERIFY(!QDBusConnection::sessionBus().interface()->isServiceRegistered("org.freedesktop.portal.Desktop").value());
        formTest::close(form);
    }

    void pick_data()
    {
        QTest::addColumn<QStringList>("portalArguments");   // empty: no portal at all
        QTest::addColumn<bool>("vanishes");                 // the portal ends while the user picks
        QTest::addColumn<QString>("expected");              // empty: nothing changes
        QTest::addColumn<QString>("message");
        QTest::newRow("a color") << QStringList{"color", "0.2", "0.4", "0.6"} << false << "#336699" << "";
        // 0.5 is 127.5 and goes to 128, or 80; -0.1 is limited to 00 and 1.2 to FF.
        QTest::newRow("a half goes to the even channel, fractions past 1 are limited")
            << QStringList{"color", "0.5", "-0.1", "1.2"} << false << "#8000FF" << "";
        QTest::newRow("cancelled") << QStringList{"cancel"} << false << "" << "";
        QTest::newRow("the portal goes away") << QStringList{"silent"} << true << "" << "";
        QTest::newRow("a portal without PickColor") << QStringList{"nomethod"} << false << "" << PortalPick::noMethodText();
        QTest::newRow("no portal") << QStringList() << false << "" << PortalPick::noPortalText();
    }
    void pick()
    {
        QFETCH(QStringList, portalArguments);
        QFETCH(bool, vanishes);
        QFETCH(QString, expected);
        QFETCH(QString, message);
        if (!portalArguments.isEmpty())
            QVERIFY(startPortal(portalArguments));
        QTest::mouseClick(form->findChild<QPushButton *>("cmdPickScreen"), Qt::LeftButton);
        if (vanishes) {
            // Killed only after it has written a line, so that it ends during the pick and not
            // before.
            QTRY_VERIFY(portal.canReadLine());
            portal.kill();
        }
        auto *panel = form->findChild<PickPanel *>();
        if (!expected.isEmpty()) {
            QTRY_COMPARE(hexShow(), QStringLiteral("=\"%1\"").arg(expected));
            QCOMPARE(panel->recentSwatches.at(0)->toolTip(), expected);
        } else if (!message.isEmpty()) {
            QTRY_COMPARE(toolkit::testDouble::messages(), QStringList{message});
        } else {
            // Waiting for the portal's line first keeps the next check from passing before the
            // portal has done anything.
            QVERIFY(vanishes || QTest::qWaitFor([this] { return portal.canReadLine(); }));
            QTRY_VERIFY(!panel->picking());
        }
        if (expected.isEmpty())
            QCOMPARE(hexShow(), "=\"#010203\"");
        if (message.isEmpty())
            QVERIFY(toolkit::testDouble::messages().isEmpty());
    }
};

QTEST_MAIN(tst_PickPortal)
#include "tst_pickportal.moc"
