/*
 * Checks the palette folder's store on temporary folders: what load lists, what fileNameFor makes
 * of a palette's name, and whether save can leave a half-written file. entryOf builds the palettes
 * that go through save, and the results are read back as raw bytes or by load. The last test kills
 * a child process in the middle of endless saves and looks at what is on disk.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "palettestore.h"
#include "filewriter.h"

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

paletteStore::Entry entryOf(const QString &path, const QString &name, int colors, int shade)
{
    paletteStore::Entry e;
    e.path = path;
    e.palette.name = name;
    // Red and green count up with the index and blue is the shade, so palettes of different shades
    // differ in every color. Swatch 300 at shade 7 is (44, 8, 7): 300 % 256, then 300 / 256 + 7,
    // then 7.
    for (int i = 0; i < colors; ++i)
        e.palette.swatches.append({{i % 256, (i / 256 + shade) % 256, shade}, 1, QStringLiteral("color %1").arg(i)});
    return e;
}

QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// The palette folder: what it lists, the names its files get, and files written whole.
class tst_PaletteStore : public QObject
{
    Q_OBJECT
private slots:
    void load()
    {
        QTemporaryDir dir;
        const QList<paletteStore::Entry> none = paletteStore::load(dir.path() + "/missing");
        QCOMPARE(none.size(), 1);
        QCOMPARE(none.front().palette.name, "Unsorted");
        QCOMPARE(none.front().path, dir.path() + "/missing/Unsorted.gpl");

        QString reason;
        QVERIFY(paletteStore::save(entryOf(dir.filePath("b.gpl"), "Beta", 2, 0), reason));
        // Saved after b.gpl but expected before it, so the list cannot simply follow the order of
        // saving.
        QVERIFY(paletteStore::save(entryOf(dir.filePath("A.gpl"), "Alpha", 1, 0), reason));
        QFile bad(dir.filePath("c.gpl"));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("GIMP Palette\n0 0 0\n999 0 0\n");
        bad.close();
        QFile other(dir.filePath("notes.txt"));
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.close();
        // What a killed write left, beside a user's own file of a name like it.
        const QString leftover = dir.filePath(QString::fromUtf8(toolkit::hiddenCopyName("b.gpl")));
        for (const QString &path : {leftover, dir.filePath(".b.gpl.part")}) {
            QFile part(path);
            QVERIFY(part.open(QIODevice::WriteOnly));
            part.close();
        }

        // Loading also tidies up: it deletes the hidden copy that a killed write left. The text
        // file is not listed, while c.gpl is, with its error and the one color read before the bad
        // line.
        const QList<paletteStore::Entry> all = paletteStore::load(dir.path());
        QCOMPARE(all.size(), 3);
        QCOMPARE(all[0].palette.name, "Alpha");
        QCOMPARE(all[1].palette.swatches.size(), 2);
        QCOMPARE(all[2].error, dir.filePath("c.gpl") + ":3: 999 is over 255");
        QCOMPARE(all[2].palette.swatches.size(), 1);
        QVERIFY(!QFile::exists(leftover));
        QVERIFY(QFile::exists(dir.filePath(".b.gpl.part")));

        // Never written over.
        QVERIFY(!paletteStore::save(all[2], reason));
        QCOMPARE(contents(dir.filePath("c.gpl")), QByteArray("GIMP Palette\n0 0 0\n999 0 0\n"));
    }

    void fileNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("file");
        QTest::newRow("as it is") << "Site colors" << "Site colors.gpl";
        QTest::newRow("no folders") << "a/b" << "a-b.gpl";
        QTest::newRow("never hidden") << "..secret" << "secret.gpl";
        QTest::newRow("nothing left") << " / " << "-.gpl";
        QTest::newRow("taken, in any case") << "unsorted" << "unsorted 2.gpl";
    }
    void fileNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, file);
        // Names are compared without regard to case, so unsorted meets the Unsorted.gpl here and
        // gets a 2.
        const QList<paletteStore::Entry> others{entryOf("/x/Unsorted.gpl", "Unsorted", 0, 0)};
        QCOMPARE(paletteStore::fileNameFor(name, others), file);
    }

    // A writer killed at any moment leaves the old palette or the new one, never a mix.
    void killedWhileWriting()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("Big.gpl");
        const paletteStore::Entry old = entryOf(path, "Big", 1000, 0);
        const paletteStore::Entry changed = entryOf(path, "Big", 1001, 7);
        const QByteArray oldBytes = paletteFile::writeGpl(old.palette);
        const QByteArray newBytes = paletteFile::writeGpl(changed.palette);
        QString reason;
        int newSeen = 0;
        for (int round = 0; round < 40; ++round) {
            QVERIFY(paletteStore::save(old, reason));
            // The child never gets back into the test code: its loop has no way out but the
            // SIGKILL below.
            const pid_t child = fork();
            QVERIFY(child >= 0);
            if (child == 0) {
                QString why;
                for (;;) {
                    paletteStore::save(changed, why);
                    paletteStore::save(old, why);
                }
            }
            // The wait runs from 200 to under 3200 microseconds and differs between rounds, so
            // kills land at different points of a save: round 0 waits 200, round 1 337, round 22
            // 214.
            usleep(useconds_t(200 + round * 137 % 3000));
            ::kill(child, SIGKILL);
            int status = 0;
            // Waits until the child is gone, so nothing writes to the file while it is read.
            waitpid(child, &status, 0);
            const QByteArray now = contents(path);
            QVERIFY2(now == oldBytes || now == newBytes, qPrintable(QString::number(now.size())));
            newSeen += now == newBytes;
            // The next run finds the palette whole and clears what the kill left.
            const QList<paletteStore::Entry> loaded = paletteStore::load(dir.path());
            QCOMPARE(loaded.size(), 1);
            QVERIFY(loaded.front().error.isEmpty());
            // Hidden files are counted too, since a leftover copy would be hidden and otherwise go
            // unseen.
            QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
        }
        QVERIFY(newSeen > 0);   // the kills did fall between the writes, too
    }
};

QTEST_GUILESS_MAIN(tst_PaletteStore)
#include "tst_palettestore.moc"
