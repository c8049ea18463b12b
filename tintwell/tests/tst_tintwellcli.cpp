#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

// The program itself, run as a script runs it: no display, colors in, lines out.
class tst_TintwellCli : public QObject
{
    Q_OBJECT
private slots:
    void run_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<QByteArray>("err");
        QTest::addColumn<int>("status");
        QTest::newRow("one color") << QStringList{"--format", "oklch", "red"} << QByteArray()
                                   << QByteArray("oklch(62.8% 0.2577 29.23)\n") << QByteArray() << 0;
        QTest::newRow("in order") << QStringList{"--format", "hsl", "#336699", "hsl(none 0% 50%)", "white"}
                                  << QByteArray() << QByteArray("hsl(210 50% 40%)\nhsl(none 0% 50.2%)\nhsl(none 0% 100%)\n")
                                  << QByteArray() << 0;
        QTest::newRow("short option, notation in capitals") << QStringList{"-f", "P3", "#fff"} << QByteArray()
                                  << QByteArray("color(display-p3 1 1 1)\n") << QByteArray() << 0;
        // 30% is 76.5, which goes to the even 76, as in the percent fields.
        QTest::newRow("hex when not given") << QStringList{"rgb(10% 20% 30%)"} << QByteArray()
                                  << QByteArray("#1a334c\n") << QByteArray() << 0;
        QTest::newRow("percent") << QStringList{"--format=percent", "#8000ff"} << QByteArray()
                                 << QByteArray("rgb(50.2% 0% 100%)\n") << QByteArray() << 0;
        QTest::newRow("all") << QStringList{"--format", "all", "#336699"} << QByteArray()
                             << QByteArray("#336699\nrgb(51 102 153)\nrgb(20% 40% 60%)\nhsl(210 50% 40%)\n"
                                           "hwb(210 20% 40%)\nlab(41.52 -4.57 -33.49)\nlch(41.52 33.8 262.23)\n"
                                           "oklab(49.9% -0.033 -0.093)\noklch(49.9% 0.0987 250.43)\n"
                                           "color(display-p3 0.2499 0.3952 0.584)\n")
                             << QByteArray() << 0;
        QTest::newRow("refused color, others printed")
            << QStringList{"--format", "rgb", "red", "rgb(1 2)", "blue"} << QByteArray()
            << QByteArray("rgb(255 0 0)\nrgb(0 0 255)\n")
            << QByteArray("tintwell: rgb(1 2): column 8: expected a number, a percentage or \"none\", not \")\"\n") << 1;
        QTest::newRow("notes on standard error")
            << QStringList{"color(display-p3 1 0 0 / 50%)"} << QByteArray() << QByteArray("#ff0b0c\n")
            << QByteArray("tintwell: color(display-p3 1 0 0 / 50%): alpha 0.5 dropped: Tintwell's colors are opaque\n"
                          "tintwell: color(display-p3 1 0 0 / 50%): outside sRGB: brought in by CSS gamut mapping "
                          "(less chroma in OKLCH)\n") << 0;
        QTest::newRow("standard input") << QStringList{"--format", "hex", "-"}
                                        << QByteArray("red\r\n\n  oklch(70% 0.4 150)  \nnope\nlime")
                                        << QByteArray("#ff0000\n#00c248\n#00ff00\n")
                                        << QByteArray("tintwell:   oklch(70% 0.4 150)  : outside sRGB: brought in by CSS "
                                                      "gamut mapping (less chroma in OKLCH)\n"
                                                      "tintwell: nope: column 1: \"nope\" is not a CSS color name\n") << 1;
        QTest::newRow("version") << QStringList{"--version"} << QByteArray() << QByteArray("tintwell 1.0\n")
                                 << QByteArray() << 0;
    }
    void run()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, out);
        QFETCH(QByteArray, err);
        QFETCH(int, status);
        QProcess program;
        QVERIFY(finished(program, arguments, input));
        QCOMPARE(program.readAllStandardError(), err);
        QCOMPARE(program.readAllStandardOutput(), out);
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), status);
    }

    void usage_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("problem");
        QTest::addColumn<int>("status");
        QTest::newRow("unknown notation") << QStringList{"--format", "cmyk", "red"} << "Unknown notation 'cmyk'" << 2;
        QTest::newRow("unknown option") << QStringList{"--bogus", "red"} << "Unknown option 'bogus'" << 2;
        QTest::newRow("format without value") << QStringList{"--format"} << "Missing value after '--format'" << 2;
        QTest::newRow("no color") << QStringList{"--format", "hex"} << "No color given" << 2;
        QTest::newRow("help") << QStringList{"--help"} << QString() << 0;
    }
    void usage()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, problem);
        QFETCH(int, status);
        QProcess program;
        QVERIFY(finished(program, arguments, QByteArray()));
        QCOMPARE(program.exitCode(), status);
        const QString usage = QString::fromUtf8(status == 0 ? program.readAllStandardOutput()
                                                            : program.readAllStandardError());
        QVERIFY2(usage.startsWith(problem), qPrintable(usage));
        QVERIFY2(usage.contains(u"Usage: ") && usage.contains(u"--format <NOTATION>"), qPrintable(usage));
    }

    // Without arguments the window is asked for; without a display that answers, one line
    // says it cannot open, and the status is 1.
    void noDisplay_data()
    {
        QTest::addColumn<QString>("display");
        QTest::addColumn<QByteArray>("err");
        QTest::newRow("none set") << QString()
                                  << QByteArray("tintwell: cannot open the window: neither DISPLAY nor WAYLAND_DISPLAY "
                                                "is set\n");
        QTest::newRow("one that does not answer")
            << ":65000" << QByteArray("tintwell: cannot open the window: no display answers (DISPLAY=:65000)\n");
    }
    void noDisplay()
    {
        QFETCH(QString, display);
        QFETCH(QByteArray, err);
        QProcess program;
        QVERIFY(finished(program, {}, QByteArray(), display));
        QCOMPARE(program.readAllStandardError(), err);
        QCOMPARE(program.readAllStandardOutput(), QByteArray());
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 1);
    }

private:
    // The program run to its end without a display (or with one named that need not answer),
    // input on its standard input.
    static bool finished(QProcess &program, const QStringList &arguments, const QByteArray &input,
                         const QString &display = QString())
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        if (!display.isEmpty())
            environment.insert(QStringLiteral("DISPLAY"), display);
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(TINTWELL_PROGRAM), arguments);
        if (!program.waitForStarted())
            return false;
        program.write(input);
        program.closeWriteChannel();
        return program.waitForFinished();
    }
};

QTEST_GUILESS_MAIN(tst_TintwellCli)
#include "tst_tintwellcli.moc"
