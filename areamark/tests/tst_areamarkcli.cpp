/*
 * Starts the built program as a separate process and checks what it prints and how it exits. Two
 * data-driven tests cover the options that are answered without a window and the starts that need
 * one. Both go through finished(), which prepares the environment, runs the program to its end and
 * leaves the QProcess holding the output and exit status for the test to read.
 */
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

// The program itself, started as from a terminal or a script, where no display may answer.
class tst_AreamarkCli : public QObject
{
    Q_OBJECT
private slots:
    // --help and --version need no display at all.
    void answers_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("display");   // "": none set
        QTest::addColumn<QByteArray>("begins");
        QTest::newRow("--version") << "--version" << QString() << QByteArray("areamark 1.0\n");
        QTest::newRow("-v") << "-v" << QString() << QByteArray("areamark 1.0\n");
        QTest::newRow("--help") << "--help" << QString() << QByteArray("Usage: ");
        // Help has to come out even though DISPLAY names something that cannot be reached.
        QTest::newRow("-h, a display that does not answer") << "-h" << deadDisplay() << QByteArray("Usage: ");
    }
    void answers()
    {
        QFETCH(QString, option);
        QFETCH(QString, display);
        QFETCH(QByteArray, begins);
        QProcess program;
        QVERIFY(finished(program, {option}, display));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QCOMPARE(program.readAllStandardError(), QByteArray());
        const QByteArray out = program.readAllStandardOutput();
        QVERIFY2(out.startsWith(begins), out.constData());
        // For the help text only the start and three landmarks are checked, so its wording can
        // change. The version rows must match to the last byte, with nothing after the newline.
        if (begins == "Usage: ") {
            QVERIFY2(out.contains("[PICTURE]") && out.contains("--version") && out.contains("areamark(1)"),
                     out.constData());
        } else {
            QCOMPARE(out, begins);
        }
    }

    // Without a display that answers, the window cannot open: one line says so, and the status is 1.
    void noDisplay_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QByteArray>("err");
        const QByteArray unset = "areamark: cannot open the window: neither DISPLAY nor WAYLAND_DISPLAY is set\n";
        const QByteArray dead = "areamark: cannot open the window: no display answers (DISPLAY=" + deadDisplay().toUtf8()
                                + ")\n";
        QTest::newRow("no arguments") << QStringList() << QString() << unset;
        QTest::newRow("a picture") << QStringList{"plan.png"} << QString() << unset;
        // --help counts only when it stands alone: with a second argument the program goes on to
        // open the window and fails like the rows above.
        QTest::newRow("--help with more") << QStringList{"--help", "plan.png"} << QString() << unset;
        QTest::newRow("a display that does not answer") << QStringList{"plan.png"} << deadDisplay() << dead;
    }
    void noDisplay()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, display);
        QFETCH(QByteArray, err);
        QProcess program;
        QVERIFY(finished(program, arguments, display));
        QCOMPARE(program.readAllStandardError(), err);
        QCOMPARE(program.readAllStandardOutput(), QByteArray());
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 1);
    }

private:
    // A display number far above those X servers take.
    static QString deadDisplay() { return QStringLiteral(":65000"); }

    // False when the program cannot be started or has not ended within the 30 seconds that
    // waitForFinished() allows by default. An empty display leaves DISPLAY unset.
    static bool finished(QProcess &program, const QStringList &arguments, const QString &display)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        // A platform inherited from whoever runs the tests, such as offscreen, could let the
        // window open with no display, and noDisplay() would then fail.
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        if (!display.isEmpty())
            environment.insert(QStringLiteral("DISPLAY"), display);
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(AREAMARK_PROGRAM), arguments);
        return program.waitForStarted() && program.waitForFinished();
    }
};

// The test itself gets only a QCoreApplication, so it too runs where there is no display.
QTEST_GUILESS_MAIN(tst_AreamarkCli)
#include "tst_areamarkcli.moc"
