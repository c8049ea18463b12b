/*
 * Tests the helpers that find a parent folder, read and write whole files and replace bytes in a
 * text. Most tests work in a temporary folder that goes away with the test, and two of them make
 * the disk run out of room, by a file size limit or by a small mounted disk. The test double is
 * switched on around each test, so a test can also check that a helper showed no message and left
 * the reporting to its caller.
 */
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>

#include <csignal>

#include "modmisc.h"
#include "testdouble.h"
#include "tests/filetests.h"

using namespace toolkit;

using fileTests::SmallDisk;

class tst_ModMisc : public QObject
{
    Q_OBJECT
private slots:
    // QTest calls init() before and cleanup() after each test function, and for each data row, so
    // messages recorded in one row are not counted in the next.
    void init() { testDouble::enable(); }
    void cleanup() { testDouble::disable(); }

    void parentFolder_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("hasParent");
        QTest::newRow("two levels give one") << "/opt/docloom/bin" << "/opt/docloom" << true;
        QTest::newRow("trailing separator makes no difference") << "/opt/docloom/bin/" << "/opt/docloom" << true;
        // An empty string is a valid answer here, the root, so it must stay distinct from having
        // no parent. That is why the result is an optional and the table has a column of its own
        // for it.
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
        // These 34 bytes are longer than anything the rows write, at most 9 with the line end, so
        // a file that was not truncated would show a leftover tail.
        old.write("an older, longer text that must go");
        old.close();
        QCOMPARE(modMisc::writeWholeFile(path, contents), WriteOutcome::Written);
        // Writing appends CR LF to what it is given: empty contents give a file of two bytes, and
        // reading returns them unstripped.
        QCOMPARE(modMisc::readWholeFile(path).contents, std::optional<QByteArray>(contents + "\r\n"));
        QVERIFY(testDouble::shown().isEmpty());
    }

    // A file size limit stands in for a disk that fills: writes past it fail as they would.
    void writeCutShortLeavesNoNewPage()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("page.htm");
        rlimit saved{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        // By default SIGXFSZ ends the process. Ignored, it lets the write past the limit return an
        // error that the writer can handle.
        const auto previous = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved;
        // Just the soft limit is lowered. The hard limit stays, so the process may raise the soft
        // one again without privileges.
        limit.rlim_cur = 4096;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &limit), 0);
        // The outcome is kept and checked after the limit and the signal handler are restored. A
        // failing check returns at once and would leave the 4096-byte limit in force for the tests
        // that follow.
        const bool written = modMisc::writeWholeFile(path, QByteArray(10000, 'x')) == WriteOutcome::Written;
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);
        QVERIFY(!written);
        QVERIFY(!QFile::exists(path));
    }

    void fullDiskKeepsTheOldPage()
    {
        SmallDisk disk;
        if (!disk.mount(64))
            QSKIP("mounting a small tmpfs needs root");
        const QString path = disk.path() + "/page.htm";
        QCOMPARE(modMisc::writeWholeFile(path, "old text"), WriteOutcome::Written);
        // Fill what is left, then ask for more room than there is.
        QFile filler(disk.path() + "/filler");
        QVERIFY(filler.open(QIODevice::WriteOnly));
        // flush() pushes QFile's buffer out to the disk. Without it a write could succeed in
        // memory while the disk is already full, and the loop would stop late.
        while (filler.write(QByteArray(4096, 'f')) == 4096 && filler.flush()) {
        }
        filler.close();
        // The failed write must not have touched the page: the next line still reads the old text
        // with its line end. For a name that did not exist before, failure must leave no file at
        // all.
        QCOMPARE(modMisc::writeWholeFile(path, QByteArray(32 * 1024, 'n')), WriteOutcome::Failed);
        QCOMPARE(modMisc::readWholeFile(path).contents, std::optional<QByteArray>("old text\r\n"));
        QCOMPARE(modMisc::writeWholeFile(disk.path() + "/new.htm", QByteArray(32 * 1024, 'n')), WriteOutcome::Failed);
        QVERIFY(!QFile::exists(disk.path() + "/new.htm"));
    }

    void writeFailsSilently()
    {
        QTemporaryDir dir;
        // The folder "missing" is never created, so the file cannot be opened. The outcome is the
        // sole sign of the failure.
        QCOMPARE(modMisc::writeWholeFile(dir.filePath("missing/page.htm"), "x"), WriteOutcome::Failed);
        QVERIFY(testDouble::shown().isEmpty());
    }

    void readFailureSaysOpen_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("missing file") << "missing.tpl";
        // The path exists but is a folder, which must give the same answer as a missing file and
        // not empty contents.
        QTest::newRow("a folder") << ".";
    }
    void readFailureSaysOpen()
    {
        QFETCH(QString, name);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        const modMisc::FileText read = modMisc::readWholeFile(path);
        // Failure is told by the missing contents, not by empty ones, since an empty file is a
        // valid text. The message comes back in the same result for the caller to show.
        QCOMPARE(read.contents, std::nullopt);
        QCOMPARE(read.message, "An error occurred while trying to open file " + path);
        QVERIFY(testDouble::shown().isEmpty());
    }

    void replaceAll_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("every occurrence") << QByteArray("[a]-[a]") << QByteArray("[a]") << QByteArray("xy")
                                          << QByteArray("xy-xy");
        // The match at 0 takes two bytes and the search goes on at 2, where a single "a" is left:
        // "aaa" becomes "ba", not "bb" or "ab".
        QTest::newRow("left to right, no overlaps") << QByteArray("aaa") << QByteArray("aa") << QByteArray("b")
                                                    << QByteArray("ba");
        // The replacement holds the needle twice, so a search that looked at inserted text again
        // would never end.
        QTest::newRow("inserted text is not searched again")
            << QByteArray("[x]") << QByteArray("[x]") << QByteArray("[x][x]") << QByteArray("[x][x]");
        QTest::newRow("markup needle among many tags")
            << QByteArray("<p><b>a<br/></b><br/></p>") << QByteArray("<br/>") << QByteArray("<br />")
            << QByteArray("<p><b>a<br /></b><br /></p>");
        QTest::newRow("no match") << QByteArray("<p>") << QByteArray("<br/>") << QByteArray("x") << QByteArray("<p>");
        QTest::newRow("to nothing") << QByteArray("a[k]b") << QByteArray("[k]") << QByteArray() << QByteArray("ab");
        // Long texts are searched sixteen bytes at a time: matches across those blocks, in the
        // last bytes, and near misses with the right first and last byte.
        const QByteArray filler(37, '.');
        // 37 is no multiple of 16, so the matches fall at varying places in the blocks. The second
        // "<br/>" takes bytes 125 to 129 and so crosses the block border at 128, while "<b r>" has
        // the needle's length and its outer bytes but must stay.
        QTest::newRow("across blocks and at the end")
            << QByteArray("<b/>" + filler + "<br/>" + filler + "<b r>" + filler + "<br/><br/>" + filler + "<br/>")
            << QByteArray("<br/>") << QByteArray("|")
            << QByteArray("<b/>" + filler + "|" + filler + "<b r>" + filler + "||" + filler + "|");
        QTest::newRow("two-byte needle, last byte") << QByteArray(filler + "ab" + filler + "ab") << QByteArray("ab")
                                                    << QByteArray("c") << QByteArray(filler + "c" + filler + "c");
        // With one byte, the needle's first and last byte are the same one. The replacement also
        // holds the needle, and the text grows.
        QTest::newRow("one byte") << QByteArray(filler + "]" + filler + "]") << QByteArray("]") << QByteArray("]!")
                                  << QByteArray(filler + "]!" + filler + "]!");
        // The text is one byte shorter than the needle, so there is no position at which a match
        // could start.
        QTest::newRow("needle longer than the text") << QByteArray("[a") << QByteArray("[a]") << QByteArray("x")
                                                     << QByteArray("[a");
    }
    void replaceAll()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        QFETCH(QByteArray, expected);
        const QByteArray original = text;
        QByteArray copy = text;     // shares the original's data until it changes
        modMisc::replaceAll(copy, before, after);
        QCOMPARE(copy, expected);
        // The two arrays share one buffer until a change detaches the copy. Writing through the
        // shared buffer would alter the original too.
        QCOMPARE(text, original);
    }
};

QTEST_GUILESS_MAIN(tst_ModMisc)
#include "tst_docloom_modmisc.moc"
