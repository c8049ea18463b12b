/*
 * Runs the writers of filewriter.h against temporary folders and judges them by what is left on
 * disk: the bytes, the folder's entries and the inode. Small helpers above the class read, write
 * and list files by plain Qt and system calls, so a writer's result is checked without its own
 * code. Most tests come as a data slot and a test slot, and many rows run once for each
 * Durability. The tests change folder permissions, start a thread and fork a child, so each one
 * puts back or waits for what it started before its temporary folder goes.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include "filewriter.h"
#include "tests/filetests.h"

#include <csignal>
#include <thread>

#include <sched.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace toolkit;
using fileTests::setImmutable;

namespace {

// A file that cannot be opened gives a text of its own instead of empty bytes, so a missing page
// cannot pass for an empty one and the failed comparison says what happened.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// The file is closed, and so flushed to the system, when the function returns; callers may look at
// it by name at once.
bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Hidden entries are listed too, since a leftover whose name starts with a dot would otherwise go
// unseen. The order by name lets callers compare with a fixed list.
QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Tells a file rewritten in place (same number) from one put in its place (another number). A
// missing file gives 0, from the zeroed struct, and a link gives the number of the file it leads
// to, because stat follows links.
ino_t inodeOf(const QString &path)
{
    struct stat st = {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_ino;
}

// Opens and writes with a fresh writer that is gone on return. The && keeps write from being
// called after a failed open.
bool writeWith(Durability durability, const QString &path, const QByteArray &bytes)
{
    FileWriter writer(durability);
    return writer.open(path) && writer.write(bytes);
}

// Builds a name of exactly the given bytes that ends in ".htm". With 255 bytes and two-byte
// characters, 125 of them take the 4 bytes to 254, and one more would make 256.
QByteArray longName(int bytes, bool multibyte)
{
    QByteArray name = ".htm";
    const QByteArray piece = multibyte ? QByteArray("\xC3\xA9") : QByteArray("p");
    while (name.size() + piece.size() <= bytes)
        name.prepend(piece);
    // Fills the odd byte a two-byte character cannot: 254 becomes 255 with one "q" in front.
    while (name.size() < bytes)
        name.prepend('q');
    return name;
}

} // namespace

Q_DECLARE_METATYPE(Durability)

class tst_FileWriter : public QObject
{
    Q_OBJECT
private slots:
    void replacesWhole_data()
    {
        QTest::addColumn<Durability>("durability");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<bool>("exists");
        for (const auto &[durability, label] : {std::pair{Durability::Flushed, "flushed"},
                                                std::pair{Durability::Written, "written"}}) {
            QTest::addRow("%s, short name", label) << durability << QByteArray("index.htm") << true;
            QTest::addRow("%s, new file", label) << durability << QByteArray("index.htm") << false;
            // File names on Linux's usual file systems hold at most 255 bytes, so a copy's name
            // cannot simply be a long name with something added. These lengths come near that
            // limit and reach it.
            for (int bytes : {248, 250, 255}) {
                QTest::addRow("%s, name of %d bytes", label, bytes) << durability << longName(bytes, false) << true;
                QTest::addRow("%s, new file of %d bytes", label, bytes) << durability << longName(bytes, false)
                                                                        << false;
            }
            QTest::addRow("%s, name of 255 bytes in two-byte characters", label)
                << durability << longName(255, true) << true;
        }
    }
    void replacesWhole()
    {
        QFETCH(Durability, durability);
        QFETCH(QByteArray, name);
        QFETCH(bool, exists);
        QTemporaryDir dir;
        const QString path = dir.filePath(QFile::decodeName(name));
        // Checks the row itself: if the name changed its length on the way through QString and
        // back, the test would run on another name than the row says.
        QCOMPARE(QFile::encodeName(QFileInfo(path).fileName()).size(), name.size());
        if (exists)
            QVERIFY(writeAll(path, QByteArray(5000, 'o')));
        FileWriter writer(durability);
        QVERIFY2(writer.open(path), qPrintable(writer.reason()));
        // The copy has no name until it is whole.
        QCOMPARE(entriesOf(dir.path()), exists ? QStringList{QFileInfo(path).fileName()} : QStringList());
        // The pieces are written one after the other as one page. The old page has 5000 bytes, so
        // a tail left of it would show in the next comparison.
        QVERIFY2(writer.write("new ", "page"), qPrintable(writer.reason()));
        QCOMPARE(readAll(path), QByteArray("new page"));
        QCOMPARE(entriesOf(dir.path()), QStringList{QFileInfo(path).fileName()});
    }

    // Where nothing may be made beside it, a page that may be written is rewritten in place.
    void readOnlyFolder_data()
    {
        QTest::addColumn<Durability>("durability");
        QTest::newRow("flushed") << Durability::Flushed;
        QTest::newRow("written") << Durability::Written;
    }
    void readOnlyFolder()
    {
        QFETCH(Durability, durability);
        QTemporaryDir dir;
        const QString folder = dir.filePath("web");
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + "/index.htm";
        QVERIFY(writeAll(path, QByteArray(6000, 'o')));
        const ino_t inode = inodeOf(path);
        // Without write permission on the folder no entry can be made or removed in it, while the
        // page itself stays writable.
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        bool locked = false;
        // Runs on every way out, a failed check included, and before dir's destructor, which could
        // not empty a locked folder. The immutable flag goes first, because permissions cannot be
        // changed while it is set.
        const auto unlock = qScopeGuard([&] {
            if (locked)
                setImmutable(folder, false);
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        });
        // Root may write despite the permission bits. So the test tries it: if the probe can be
        // made, it is removed again and the immutable flag locks the folder instead.
        if (QFile(folder + "/probe").open(QIODevice::WriteOnly)) {
            QFile::remove(folder + "/probe");
            if (!setImmutable(folder, true))
                QSKIP("permission bits do not stop this process (root) and the immutable flag cannot be set");
            locked = true;
        }
        FileWriter writer(durability);
        QVERIFY2(writer.open(path), qPrintable(writer.reason()));
        QVERIFY2(writer.write("shorter"), qPrintable(writer.reason()));
        QCOMPARE(readAll(path), QByteArray("shorter"));
        // The same inode shows the page was rewritten in place. Its 6000 old bytes became 7, so
        // the writer must also cut the file.
        QCOMPARE(inodeOf(path), inode);
        QCOMPARE(entriesOf(folder), QStringList{"index.htm"});
        // A new file there cannot be made, and the system says why.
        FileWriter other(durability);
        // Either step may be the one that fails, and write is tried only after an open that
        // worked.
        QVERIFY(!other.open(folder + "/new.htm") || !other.write("x"));
        QVERIFY(!other.reason().isEmpty());
        QCOMPARE(entriesOf(folder), QStringList{"index.htm"});
    }

    // Files looked up by name in an open folder, also from a thread with open files of its own.
    void writesInFolder_data()
    {
        QTest::addColumn<QByteArray>("before");   // "(none)": no file; "(link)": a link to a file elsewhere
        QTest::addColumn<bool>("expectNew");    // a new file written through the folder first
        QTest::addColumn<int>("outcome");
        QTest::addColumn<bool>("sameInode");
        // The outcomes travel as int, the type of their column, and are turned back to int again
        // where they are compared.
        const int written = int(WriteOutcome::Written), unchanged = int(WriteOutcome::Unchanged);
        QTest::newRow("new") << QByteArray("(none)") << false << written << false;
        QTest::newRow("new, expected new") << QByteArray("(none)") << true << written << false;
        // A file that already holds the bytes is left alone, so its inode stays, also when the
        // folder has come to expect new files.
        QTest::newRow("holds the bytes") << QByteArray("new page\r\n") << false << unchanged << true;
        QTest::newRow("holds the bytes, expected new") << QByteArray("new page\r\n") << true << unchanged << true;
        QTest::newRow("other bytes") << QByteArray("old page, longer than the new\r\n") << true << written << false;
        // The link has to survive and the file it leads to be replaced. inodeOf follows the link,
        // so the number that changes is that of the file elsewhere.
        QTest::newRow("a link") << QByteArray("(link)") << false << written << false;
    }
    void writesInFolder()
    {
        QFETCH(QByteArray, before);
        QFETCH(bool, expectNew);
        QFETCH(int, outcome);
        QFETCH(bool, sameInode);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("help"));
        const QString path = dir.filePath("help/page.htm");
        const QString elsewhere = dir.filePath("elsewhere.htm");
        if (before == "(link)") {
            QVERIFY(writeAll(elsewhere, "old"));
            QVERIFY(QFile::link(elsewhere, path));
        } else if (before != "(none)") {
            QVERIFY(writeAll(path, before));
        }
        // For a file not there yet this is 0, which no later number equals, so the rows for new
        // files expect sameInode to be false.
        const ino_t inode = inodeOf(path);
        WriteOutcome got = WriteOutcome::Failed;
        WriteOutcome first = WriteOutcome::Failed;
        // unshare gives the thread a descriptor table of its own, so the folder opened in it is
        // unknown to the other threads. join comes before got and first are read, which makes the
        // thread's writes to them visible here.
        std::thread([&] {
            ::unshare(CLONE_FILES);
            WriteFolder folder(dir.filePath("help"), Durability::Written);
            // A new file before makes the folder take the next one for new too.
            if (expectNew)
                first = folder.write("first.htm", "first");
            got = folder.write("page.htm", "new page", "\r\n");
        }).join();
        QCOMPARE(int(got), outcome);
        QCOMPARE(readAll(path), QByteArray("new page\r\n"));
        QCOMPARE(inodeOf(path) == inode, sameInode);
        if (before == "(link)") {
            QVERIFY(QFileInfo(path).isSymLink());
            QCOMPARE(readAll(elsewhere), QByteArray("new page\r\n"));
        }
        if (expectNew) {
            QCOMPARE(first, WriteOutcome::Written);
            QCOMPARE(entriesOf(dir.filePath("help")), QStringList({"first.htm", "page.htm"}));
        } else {
            QCOMPARE(entriesOf(dir.filePath("help")), QStringList{"page.htm"});
        }
    }

    void leftoverCopyGoes()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("index.htm");
        // Relies on hiddenCopyName giving the same name for the same file each time; that is how a
        // later write can find what an earlier run left.
        const QString leftover = dir.filePath(QFile::decodeName(hiddenCopyName("index.htm")));
        QVERIFY(writeAll(path, "old"));
        QVERIFY(writeAll(leftover, "a whole copy a killed run left"));
        QVERIFY(writeWith(Durability::Flushed, path, "new"));
        QCOMPARE(entriesOf(dir.path()), QStringList{"index.htm"});
        QCOMPARE(readAll(path), QByteArray("new"));
    }

    // A user's own files stay, also those named as copies of other programs are.
    void removeHiddenCopies()
    {
        QTemporaryDir dir;
        // Near misses of a copy's name. The last takes a real one and changes only a letter's
        // case, so a check of the name's shape alone would wrongly remove that file.
        const QStringList kept = {"index.htm",         ".htaccess",
                                  "notes.part",        ".part",
                                  "x.htm.part",        ".notes.part",
                                  ".index.htm.part",   ".kit~index.htm.part",
                                  ".kit~index.htm~0123456789abcdef.part",
                                  QFile::decodeName(hiddenCopyName("index.htm")).replace("index", "Index")};
        for (const QString &name : kept)
            QVERIFY(writeAll(dir.filePath(name), "x"));
        for (const QByteArray &name : {QByteArray("index.htm"), longName(255, false)})
            QVERIFY(writeAll(dir.filePath(QFile::decodeName(hiddenCopyName(name))), "left"));
        // The namespace is needed, as the test slot of the same name hides the function inside
        // this class. Two copies were laid down, for a short name and for one of 255 bytes.
        QCOMPARE(toolkit::removeHiddenCopies(dir.path()), 2);
        QStringList expected = kept;
        expected.sort();
        QCOMPARE(entriesOf(dir.path()), expected);
    }

    void hiddenCopyNameFits_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("short") << QByteArray("a.htm");
        QTest::newRow("249 bytes") << longName(249, false);
        QTest::newRow("250 bytes") << longName(250, false);
        QTest::newRow("255 bytes of two-byte characters") << longName(255, true);
    }
    void hiddenCopyNameFits()
    {
        QFETCH(QByteArray, name);
        const QByteArray copy = hiddenCopyName(name);
        QVERIFY(copy.size() <= 255);
        QVERIFY(isHiddenCopyName(copy));
        QVERIFY(QString::fromUtf8(copy).toUtf8() == copy);   // no character cut in two
        QCOMPARE(hiddenCopyName(name), copy);
        // Two names that differ in one byte must not share a copy's name, or writing one file
        // could take away the other's copy. The 249-byte row also compares across the step to 250.
        QVERIFY(hiddenCopyName(name + "x") != copy);
    }

    // A writer killed at any moment leaves the file old or new; a copy that had just got its
    // name is all it may leave, and the next write of the file takes it away.
    void killedWhileWriting_data()
    {
        QTest::addColumn<Durability>("durability");
        QTest::addColumn<bool>("exists");
        QTest::newRow("flushed, over a file") << Durability::Flushed << true;
        QTest::newRow("written, over a file") << Durability::Written << true;
        QTest::newRow("written, a new file") << Durability::Written << false;
    }
    void killedWhileWriting()
    {
        QFETCH(Durability, durability);
        QFETCH(bool, exists);
        QTemporaryDir dir;
        const QString path = dir.filePath("page.htm");
        // The two pages differ in length and in letter, so a cut or mixed page equals neither.
        const QByteArray longer(300 * 1024, 'L');
        const QByteArray shorter(100 * 1024, 's');
        const QString leftover = QFile::decodeName(hiddenCopyName("page.htm"));
        for (int round = 0; round < 40; ++round) {
            if (exists)
                QVERIFY(writeAll(path, longer));
            else
                QFile::remove(path);
            // The child writes without end, the shorter page first and then in turns, until it is
            // killed after 200 to 5999 microseconds. It never leaves the loop, so it cannot run on
            // into the test's own code. The random wait over 40 rounds spreads the kills over
            // different moments of a write.
            const pid_t child = ::fork();
            QVERIFY(child >= 0);
            if (child == 0) {
                for (int i = 0;; ++i)
                    writeWith(durability, path, i % 2 ? longer : shorter);
            }
            ::usleep(useconds_t(QRandomGenerator::global()->bounded(200, 6000)));
            ::kill(child, SIGKILL);
            int status = 0;
            // Once the child is reaped it can write nothing more, so what is seen from here on
            // stays as it is.
            QCOMPARE(::waitpid(child, &status, 0), child);
            const QStringList entries = entriesOf(dir.path());
            // In the row for a new file the child may die before its first page has a name; then
            // there is nothing to compare.
            if (QFile::exists(path)) {
                const QByteArray now = readAll(path);
                QVERIFY2(now == longer || now == shorter, qPrintable(QString("%1 bytes").arg(now.size())));
            }
            // A leftover is accepted only beside the page; a leftover standing alone fails.
            const bool onlyThePage = entries.isEmpty() || entries == QStringList{"page.htm"}
                                     || entries == QStringList({leftover, "page.htm"});
            QVERIFY2(onlyThePage, qPrintable(entries.join(", ")));
            QVERIFY(writeWith(durability, path, shorter));
            QCOMPARE(entriesOf(dir.path()), QStringList{"page.htm"});
        }
    }
};

// Makes a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(tst_FileWriter)
#include "tst_filewriter.moc"
