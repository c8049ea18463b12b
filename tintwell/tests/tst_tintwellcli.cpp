/*
 * Runs the built command-line program as a child process once for each table row and compares what
 * it writes, and the status it ends with, to fixed expected values. Each slot ending in _data
 * fills the table for the slot of the same name, which QTest calls once per row. All rows go
 * through finished(), which sets up an environment without a display, feeds standard input and
 * waits for the end; only then are the output streams and exit code read. The tests share no
 * state: each row has its own process, and its own temporary folder where a file is needed.
 */
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

// The program itself, run as a script runs it: no display, colors in, lines out.
class tst_TintwellCli : public QObject
{
    Q_OBJECT
private slots:
    // run() fetches these columns by name and type, so a column renamed or retyped here must
    // change there too.
    void run_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<QByteArray>("err");
        QTest::addColumn<int>("status");
        QTest::newRow("one color") << QStringList{"--format", "oklch", "red"} << QByteArray()
                                   << QByteArray("oklch(62.8% 0.2577 29.23)\n") << QByteArray() << 0;
        // The second color shows the rounding to whole bytes: 50% of 255 is 127.5, which becomes
        // 128, and 128/255 prints as 50.2%. A gray has no hue, hence "none" for white as well.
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
        // The order of the ten notations is part of what is checked, since the whole output is
        // compared as one text.
        QTest::newRow("all") << QStringList{"--format", "all", "#336699"} << QByteArray()
                             << QByteArray("#336699\nrgb(51 102 153)\nrgb(20% 40% 60%)\nhsl(210 50% 40%)\n"
                                           "hwb(210 20% 40%)\nlab(41.52 -4.57 -33.49)\nlch(41.52 33.8 262.23)\n"
                                           "oklab(49.9% -0.033 -0.093)\noklch(49.9% 0.0987 250.43)\n"
                                           "color(display-p3 0.2499 0.3952 0.584)\n")
                             << QByteArray() << 0;
        // A refused color costs only its own line: the ones after it still print, and the status
        // becomes 1. Columns count from 1, so the closing parenthesis of "rgb(1 2)" is column 8.
        QTest::newRow("refused color, others printed")
            << QStringList{"--format", "rgb", "red", "rgb(1 2)", "blue"} << QByteArray()
            << QByteArray("rgb(255 0 0)\nrgb(0 0 255)\n")
            << QByteArray("tintwell: rgb(1 2): column 8: expected a number, a percentage or \"none\", not \")\"\n") << 1;
        // A note is not a failure, so the status stays 0 although standard error has text. The
        // alpha of 50% is 127.5 of 255, written as 80 in hex.
        QTest::newRow("notes on standard error")
            << QStringList{"color(display-p3 1 0 0 / 50%)"} << QByteArray() << QByteArray("#ff0b0c80\n")
            << QByteArray("tintwell: color(display-p3 1 0 0 / 50%): outside sRGB: brought in by CSS gamut mapping "
                          "(less chroma in OKLCH)\n") << 0;
        // Alpha 80 in hex is 128, and 128/255 rounds to 0.502 at three decimals.
        QTest::newRow("alpha kept in every notation")
            << QStringList{"--format", "all", "#ff000080"} << QByteArray()
            << QByteArray("#ff000080\nrgb(255 0 0 / 0.502)\nrgb(100% 0% 0% / 0.502)\nhsl(0 100% 50% / 0.502)\n"
                          "hwb(0 0% 0% / 0.502)\nlab(54.29 80.8 69.89 / 0.502)\nlch(54.29 106.84 40.86 / 0.502)\n"
                          "oklab(62.8% 0.2249 0.1258 / 0.502)\noklch(62.8% 0.2577 29.23 / 0.502)\n"
                          "color(display-p3 0.9175 0.2003 0.1386 / 0.502)\n")
            << QByteArray() << 0;
        // The argument "-" reads one color per line. The input covers a CRLF ending, an empty line
        // that is skipped without a message, blanks around a color and a last line without a
        // newline. The blanks do not hinder parsing, but the message repeats the line with them.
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
        // Standard error is compared first because QCOMPARE leaves the function on a mismatch, so
        // an unexpected message is reported before the output it affected.
        QCOMPARE(program.readAllStandardError(), err);
        QCOMPARE(program.readAllStandardOutput(), out);
        // The exit code means something only after a normal exit, so a crash has to be ruled out
        // first.
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), status);
    }

    // A palette file, a style sheet or a token file, printed or converted; FILE in the arguments
    // and the expected texts stands for the file's path.
    void palette_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<QByteArray>("err");
        QTest::addColumn<int>("status");
        // Shared by three rows: one entry with a name after a tab and one without, which prints as
        // a bare color with no tab.
        const QByteArray gpl("GIMP Palette\nName: Site\n#\n 51 102 153\tBrand Blue\n255 0 0\n");
        QTest::newRow("gpl, hex by default") << "site.gpl" << gpl << QStringList{"--palette", "FILE"}
                                             << QByteArray("#336699\tBrand Blue\n#ff0000\n") << QByteArray() << 0;
        QTest::newRow("gpl in a notation") << "site.gpl" << gpl << QStringList{"--palette", "FILE", "--format", "hsl"}
                                           << QByteArray("hsl(210 50% 40%)\tBrand Blue\nhsl(0 100% 50%)\n")
                                           << QByteArray() << 0;
        // The custom property gives its name without the dashes, while a color in an ordinary
        // declaration has none. Alpha prints as 0.25, not the 0.251 that a byte (64/255) would
        // give.
        QTest::newRow("style sheet with alpha") << "site.css"
                                                << QByteArray(":root { --glass: rgb(0 0 0 / 25%) }\np { color: red }")
                                                << QStringList{"--format=rgb", "--palette", "FILE"}
                                                << QByteArray("rgb(0 0 0 / 0.25)\tglass\nrgb(255 0 0)\n") << QByteArray() << 0;
        QTest::newRow("bad line: the rest printed, status 1")
            << "bad.gpl" << QByteArray("GIMP Palette\n1 2\n300 0 0\n0 0 255 Blue\n") << QStringList{"--palette", "FILE"}
            << QByteArray("#0000ff\tBlue\n")
            << QByteArray("tintwell: FILE:2: expected 3 numbers 0 to 255, found 2\ntintwell: FILE:3: 300 is over 255\n") << 1;
        QTest::newRow("token file that is not JSON")
            << "t.json" << QByteArray("{\n  \"a\": [\n}") << QStringList{"--palette", "FILE"} << QByteArray()
            << QByteArray("tintwell: FILE:3: not JSON: expected a JSON value, found \"}\"\n") << 1;
        // "Brand Blue" is lowered and hyphenated to make a property name; the unnamed second entry
        // gets --color-1.
        QTest::newRow("export css") << "site.gpl" << gpl << QStringList{"--export", "css", "FILE", "--format", "rgb"}
                                    << QByteArray(":root {\n  --brand-blue: rgb(51 102 153);\n  --color-1: rgb(255 0 0);\n}\n")
                                    << QByteArray() << 0;
        // The palette name is the file name without its last suffix only, so "design.tokens"
        // remains. Each #11 channel is 17, padded to three places.
        QTest::newRow("export gpl from tokens")
            << "design.tokens.json" << QByteArray("{\"text\": {\"$type\": \"color\", \"$value\": \"#111\"}}")
            << QStringList{"--export", "gpl", "FILE"}
            << QByteArray("GIMP Palette\nName: design.tokens\n#\n 17  17  17\ttext\n") << QByteArray() << 0;
        // Alpha has a field of its own, so "hex" keeps six digits.
        QTest::newRow("export tokens")
            << "p.css" << QByteArray(":root{--a:#ff000080}")
            << QStringList{"--export", "tokens", "FILE"}
            << QByteArray("{\n  \"a\": {\n    \"$type\": \"color\",\n    \"$value\": {\"colorSpace\": \"srgb\", "
                          "\"components\": [1, 0, 0], \"alpha\": 0.502, \"hex\": \"#ff0000\"}\n  }\n}\n")
            << QByteArray() << 0;
        // palette() does create none.gpl; the argument becomes that path with ".old" added, which
        // does not exist.
        QTest::newRow("missing file") << "none.gpl" << QByteArray() << QStringList{"--palette", "FILE.old"}
                                      << QByteArray() << QByteArray("tintwell: FILE.old: No such file or directory\n")
                                      << 1;
    }
    void palette()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, file);
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, out);
        QFETCH(QByteArray, err);
        QFETCH(int, status);
        // The folder and its file are removed when this goes out of scope, also when a failed
        // check returns early.
        QTemporaryDir folder;
        const QString path = folder.filePath(fileName);
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(file);
        // Closing flushes the buffered bytes, so the program finds the whole file on disk.
        f.close();
        // Replaces inside each string, so "FILE.old" works too. QFETCH made a copy, and the table
        // row keeps its placeholder.
        arguments.replaceInStrings(QStringLiteral("FILE"), path);
        QProcess program;
        QVERIFY(finished(program, arguments, QByteArray()));
        // Only err is rewritten here; a "FILE" in out would be compared as it stands.
        QCOMPARE(program.readAllStandardError(), err.replace("FILE", path.toUtf8()));
        QCOMPARE(program.readAllStandardOutput(), out);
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
        // usage() creates no files, so the rows naming x.gpl also check that bad arguments are
        // refused before the file is looked for.
        QTest::newRow("unknown export format") << QStringList{"--export", "ase", "x.gpl"}
                                               << "Unknown export format 'ase'" << 2;
        QTest::newRow("export without a file") << QStringList{"--export", "css"} << "--export takes one FILE" << 2;
        QTest::newRow("palette without a file") << QStringList{"--palette"} << "Missing value after '--palette'" << 2;
        QTest::newRow("css in every notation at once") << QStringList{"--export", "css", "x.gpl", "--format", "all"}
                                                       << "--export css takes one notation, not all" << 2;
        QTest::newRow("palette and colors") << QStringList{"--palette", "x.gpl", "red"}
                                            << "--palette takes one FILE and no colors" << 2;
    }
    void usage()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, problem);
        QFETCH(int, status);
        QProcess program;
        QVERIFY(finished(program, arguments, QByteArray()));
        QCOMPARE(program.exitCode(), status);
        // Help that was asked for goes to standard output with status 0; a misuse is explained on
        // standard error with status 2.
        const QString usage = QString::fromUtf8(status == 0 ? program.readAllStandardOutput()
                                                            : program.readAllStandardError());
        // Only the start is compared, so the usage text may grow without touching the rows. The
        // empty problem of the help row matches any start.
        QVERIFY2(usage.startsWith(problem), qPrintable(usage));
        QVERIFY2(usage.contains(u"Usage: ") && usage.contains(u"--format <NOTATION>"), qPrintable(usage));
    }

    // Without arguments the window is asked for; without a display that answers, one line
    // says it cannot open, and the status is 1.
    void noDisplay_data()
    {
        QTest::addColumn<QString>("display");
        QTest::addColumn<QByteArray>("err");
        // An empty display makes finished() leave DISPLAY unset.
        QTest::newRow("none set") << QString()
                                  << QByteArray("tintwell: cannot open the window: neither DISPLAY nor WAYLAND_DISPLAY "
                                                "is set\n");
        // Holds only while no X server on the machine answers as display 65000.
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
        // The child gets exactly the environment set here, so it starts as a copy of the test's
        // own to keep PATH and the like.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        // A platform plugin chosen outside, such as offscreen, would let a window open without a
        // display and upset the noDisplay() rows.
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        if (!display.isEmpty())
            environment.insert(QStringLiteral("DISPLAY"), display);
        program.setProcessEnvironment(environment);
        // TINTWELL_PROGRAM has to be defined by the build as a string literal, since
        // QStringLiteral accepts nothing else.
        program.start(QStringLiteral(TINTWELL_PROGRAM), arguments);
        if (!program.waitForStarted())
            return false;
        program.write(input);
        // Ends the input once the pending bytes are written. Without it, a program reading "-"
        // would wait for more until the time limit.
        program.closeWriteChannel();
        // Waits 30 seconds at most, the Qt default, and gives false on a timeout. What the program
        // wrote stays in the QProcess for the caller to read.
        return program.waitForFinished();
    }
};

// Uses QCoreApplication, so the test itself runs without a display as well. The moc include is
// needed because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(tst_TintwellCli)
#include "tst_tintwellcli.moc"
