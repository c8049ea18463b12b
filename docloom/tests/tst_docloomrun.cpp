#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Copies the folder tree; false when any file could not be copied.
bool copyTree(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = to + source.mid(from.size());
        if (it.fileInfo().isDir() ? !QDir().mkpath(target) : !QFile::copy(source, target))
            return false;
    }
    return true;
}

} // namespace

// Runs the built program without a display in a laid-out copy of the example.
class tst_DocloomRun : public QObject
{
    Q_OBJECT
private slots:
    void run_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("errorPattern");
        QTest::newRow("the example") << "" << 0 << "Plotmark Help Creator: Done.\n";
        QTest::newRow("no help folder")
            << "remove help" << 1
            << "Plotmark Help Creator: Done.\r\n\\d+ files could not be written, the first: %1/help/Document___.htm\n";
        QTest::newRow("broken syntax file")
            << "break syntax" << 1
            << "Docloom: Invalid XML file!\r\nFile: %1/tool/syntax.xml\r\nLine: 1\r\nCharacter: 8\r\n"
               "Source Text: <syntax>\r\nDescription: Start-end tags mismatch\nPlotmark Help Creator: Done.\n";
    }
    void run()
    {
        QFETCH(QString, change);
        QFETCH(int, status);
        QFETCH(QString, errorPattern);
        QTemporaryDir dir;
        const QString base = dir.path();
        QVERIFY(copyTree(DOCLOOM_EXAMPLE, base));
        QVERIFY(QDir(base).mkdir("bin"));
        QVERIFY(QFile::copy(DOCLOOM_BINARY, base + "/bin/docloom"));
        if (change == "remove help")
            QVERIFY(QDir(base + "/help").removeRecursively());
        if (change == "break syntax") {
            QFile syntax(base + "/tool/syntax.xml");
            QVERIFY(syntax.open(QIODevice::WriteOnly | QIODevice::Truncate));
            syntax.write("<syntax>");
        }

        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove("DISPLAY");
        environment.remove("WAYLAND_DISPLAY");
        process.setProcessEnvironment(environment);
        process.start(base + "/bin/docloom", QStringList());
        QVERIFY(process.waitForFinished(20000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), status);
        const QString errors = QString::fromUtf8(process.readAllStandardError());
        const QString pattern = errorPattern.contains("%1")
                                    ? errorPattern.arg(QRegularExpression::escape(base)) : errorPattern;
        QVERIFY2(QRegularExpression(QRegularExpression::anchoredPattern(pattern)).match(errors).hasMatch(),
                 qPrintable(errors));
        QVERIFY(process.readAllStandardOutput().isEmpty());
        if (status == 0) {
            QVERIFY(QFile::exists(base + "/help/index.htm"));
            QVERIFY(QFile::exists(base + "/help/Charts_chart_kind_line.htm"));
            QVERIFY(QFile(base + "/help/Text___.htm").size() > 0);
        }
    }
};

QTEST_GUILESS_MAIN(tst_DocloomRun)
#include "tst_docloomrun.moc"
