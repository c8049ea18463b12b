/*
 * Builds a small installation tree in a temporary directory for each row, then asks
 * dataFiles::folder which directory it picks for a program in bin. The rows give paths relative to
 * that tree, so they hold wherever the temporary directory lies.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include "datafiles.h"

// The data files are taken from beside the program first, then from ../share/tintwell.
class tst_DataFiles : public QObject
{
    Q_OBJECT
private slots:
    void folder_data()
    {
        QTest::addColumn<QStringList>("files");    // relative to a prefix whose bin/ holds the program
        QTest::addColumn<QString>("expected");     // relative to the same prefix
        QTest::newRow("beside the program") << QStringList{"bin/color_names.txt"} << "bin";
        QTest::newRow("installed under share") << QStringList{"share/tintwell/color_names.txt"}
                                               << "share/tintwell";
        QTest::newRow("a palette alone counts") << QStringList{"share/tintwell/windows.pal"}
                                                << "share/tintwell";
        QTest::newRow("beside wins over share")
            << QStringList{"bin/netscape.pal", "share/tintwell/color_names.txt"} << "bin";
        QTest::newRow("nowhere: beside, for the messages") << QStringList{} << "bin";
        QTest::newRow("an unrelated file under share") << QStringList{"share/tintwell/readme"} << "bin";
    }
    void folder()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, expected);
        QTemporaryDir prefix;
        QVERIFY(prefix.isValid());
        // The program's own folder exists in all rows, even in those that put no file into it.
        QVERIFY(QDir(prefix.path()).mkpath("bin"));
        for (const QString &file : files) {
            const QString path = prefix.filePath(file);
            QVERIFY(QDir().mkpath(QFileInfo(path).path()));
            // The files are left empty: it is their presence under a known name that decides, not
            // their content.
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly));
        }
        QCOMPARE(dataFiles::folder(prefix.filePath("bin")), prefix.filePath(expected));
    }
};

QTEST_GUILESS_MAIN(tst_DataFiles)
#include "tst_datafiles.moc"
