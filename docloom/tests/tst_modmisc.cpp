/*
 * Checks that modMisc finds parent folders, writes and reads whole files and reports failures,
 * with temporary folders for the file work. Each row of a _data slot runs the slot of the same
 * name once, between init(), which switches the test double on, and cleanup(), which switches it
 * off. The message boxes a call asked for are then read back through testDouble::shown().
 */
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "modmisc.h"
#include "testdouble.h"

using namespace toolkit;

class tst_ModMisc : public QObject
{
    Q_OBJECT
private slots:
    void init() { testDouble::enable(); }
    void cleanup() { testDouble::disable(); }

    void parentFolder_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("hasParent");
        QTest::newRow("two levels give one") << "/opt/docloom/bin" << "/opt/docloom" << true;
        QTest::newRow("trailing separator makes no difference") << "/opt/docloom/bin/" << "/opt/docloom" << true;
        // The empty string stands for the root here and counts as a parent, unlike the missing
        // value the next two rows expect.
        QTest::newRow("one level gives the root") << "/bin" << "" << true;
        QTest::newRow("the root has no parent") << "/" << "" << false;
        QTest::newRow("no separator at all") << "bin" << "" << false;
    }
    void parentFolder()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QFETCH(bool, hasParent);
        const std::optional<QString> parent = modMisc::parentFolder(path);
        QCOMPARE(parent.has_value(), hasParent);
        // The comparison above returns on a mismatch, so the optional holds a value whenever it is
        // dereferenced.
        if (hasParent)
            QCOMPARE(*parent, expected);
    }

    void writeThenRead_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::newRow("empty text gives a lone line end") << QByteArray();
        QTest::newRow("bytes that are no UTF-8 stay") << QByteArray("caf\xE9\r\n\xFF");
    }
    void writeThenRead()
    {
        QFETCH(QByteArray, contents);
        QTemporaryDir dir;
        const QString path = dir.filePath("page.htm");
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        // These 34 bytes are more than either row writes (2 and 9 with the line end), so a write
        // that did not truncate would leave a tail.
        old.write("an older, longer text that must go");
        old.close();
        QVERIFY(modMisc::writeWholeFile(path, contents));
        QCOMPARE(modMisc::readWholeFile(path), std::optional<QByteArray>(contents + "\r\n"));
        QVERIFY(testDouble::shown().isEmpty());
    }

    void writeFailsSilently()
    {
        QTemporaryDir dir;
        // The folder "missing" is not created, so the write fails; the result alone tells the
        // caller, without the box a failed read shows.
        QVERIFY(!modMisc::writeWholeFile(dir.filePath("missing/page.htm"), "x"));
        QVERIFY(testDouble::shown().isEmpty());
    }

    void readFailureShowsOpen_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("missing file") << "missing.tpl";
        QTest::newRow("a folder") << ".";
    }
    void readFailureShowsOpen()
    {
        QFETCH(QString, name);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        QCOMPARE(modMisc::readWholeFile(path), std::nullopt);
        const auto boxes = testDouble::shown(testDouble::Kind::MessageBox);
        // A wrong count returns here, before boxes[0] could reach into an empty list.
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text, "An error occurred while trying to open file " + path);
        QCOMPARE(boxes[0].title, QString("Open"));
        QCOMPARE(boxes[0].icon, Icon::Warning);
        QCOMPARE(boxes[0].buttons, Buttons::Ok);
    }
};

QTEST_GUILESS_MAIN(tst_ModMisc)
#include "tst_modmisc.moc"
