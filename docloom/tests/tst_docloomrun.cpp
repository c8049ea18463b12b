/*
 * Drives the built program as a child process in temporary folders and judges it from outside, by
 * its exit code, its two output streams and the files it leaves. A Layout keeps the program apart
 * from the copied example, while run() puts it inside the copy, where it finds its base folder
 * without an option. The data tables hold texts in which %1 stands for a temporary path, filled in
 * before the comparison. Snapshots of a folder taken before and after a step show what that step
 * changed. The build has to define DOCLOOM_EXAMPLE and DOCLOOM_BINARY.
 */
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QThread>

#include "filewriter.h"

#include <csignal>

#include <sys/stat.h>

#include <utility>

namespace {

// Copies the folder tree; false when any file could not be copied.
bool copyTree(const QString &from, const QString &to)
{
    // The iterator yields what lies below the folder but not the folder itself, so the target's
    // root is made here.
    QDir().mkpath(to);
    // Folders are listed along with files, so empty ones are copied too.
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = to + source.mid(from.size());
        // QFile::copy does not overwrite: a file already at the target makes the whole copy fail.
        if (it.fileInfo().isDir() ? !QDir().mkpath(target) : !QFile::copy(source, target))
            return false;
    }
    return true;
}

// A file that cannot be opened yields a marker text instead of nothing, so that a comparison tells
// a lost file from an empty one. usersHiddenFilesStay() relies on this for its empty
// .index.htm.part.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// Replaces the contents in place, under the same name; a write that stores fewer bytes than given
// counts as failure.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Every file of a folder, hidden ones too, with its contents.
QMap<QString, QByteArray> filesOf(const QString &folder)
{
    // The map is sorted by name, so two snapshots compare as wholes, whatever order the folder is
    // listed in.
    QMap<QString, QByteArray> files;
    // Subfolders are not entered; the keys are bare file names.
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        files.insert(name, readFile(folder + "/" + name));
    return files;
}

// The environment without a display, or with a DISPLAY that names one.
QProcessEnvironment withoutDisplay(const QString &display = QString())
{
    // Starts from the test's own environment, so that PATH and library paths still reach the
    // program.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    // A platform plugin named in the tester's environment would otherwise reach the program too
    // and could change how it starts.
    environment.remove("QT_QPA_PLATFORM");
    // With an empty argument DISPLAY stays unset, which is not the same as set to an empty text.
    if (!display.isEmpty())
        environment.insert("DISPLAY", display);
    return environment;
}

// dir/site holds the example's tool/ and help/; dir/prog/bin/docloom has no tool/ beside it.
struct Layout
{
    // Leaves the outcome in ready instead of failing the test itself, so a test has to check ready
    // before it uses the folders.
    Layout()
    {
        // The steps stop at the first that fails. QFile::copy carries the permissions over, so the
        // copied program can be executed.
        ready = copyTree(DOCLOOM_EXAMPLE, dir.filePath("site")) && QDir().mkpath(dir.filePath("prog/bin"))
                && QFile::copy(DOCLOOM_BINARY, program());
    }
    QString program() const { return dir.filePath("prog/bin/docloom"); }
    QString site() const { return dir.filePath("site"); }
    // Tells something about a run only because the example brings no index.htm: the rows of
    // commandLine_data() that expect no writing count on its absence.
    bool indexWritten() const { return QFile::exists(dir.filePath("site/help/index.htm")); }

    // Deletes the folder when the Layout goes out of scope. The tests declare their QProcess after
    // the Layout, so the process object is destroyed before its folder is.
    QTemporaryDir dir;
    bool ready = false;
};

} // namespace

// Runs the built program without a display in a laid-out copy of the example.
class tst_DocloomRun : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test pairs this with run() by name and calls run() once for each row, each time with a
    // fresh copy of the example.
    void run_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("status");
        // A regular expression for the whole of standard error, in which %1 becomes the base
        // folder.
        QTest::addColumn<QString>("errorPattern");
        QTest::newRow("the example") << "" << 0 << "Plotmark Help Creator: Done.\n";
        QTest::newRow("a display that does not answer")
            << "stale display" << 0 << "Plotmark Help Creator: Done.\n";
        // The number of files is left open, but the first one named is fixed: the walk begins with
        // the Document topic's page.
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
        // The program gets no --base here and takes the parent of its own folder, so bin/docloom
        // makes the copied example its base.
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
        // Display number 65000 is one where no server is expected to answer; the other rows have
        // no DISPLAY at all.
        process.setProcessEnvironment(withoutDisplay(change == "stale display" ? ":65000" : ""));
        process.start(base + "/bin/docloom", QStringList());
        // The limit turns a hanging program into a failed test.
        QVERIFY(process.waitForFinished(20000));
        // Comes before the exit code, which means nothing after a crash.
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), status);
        const QString errors = QString::fromUtf8(process.readAllStandardError());
        // The path is escaped, since characters such as a dot have a meaning in a pattern. arg()
        // is called only when there is a %1, because Qt prints a warning when no place marker is
        // found.
        const QString pattern = errorPattern.contains("%1")
                                    ? errorPattern.arg(QRegularExpression::escape(base)) : errorPattern;
        // Anchored at both ends, so extra text before or after the expected message fails the row
        // too.
        QVERIFY2(QRegularExpression(QRegularExpression::anchoredPattern(pattern)).match(errors).hasMatch(),
                 qPrintable(errors));
        QVERIFY(process.readAllStandardOutput().isEmpty());
        if (status == 0) {
            QVERIFY(QFile::exists(base + "/help/index.htm"));
            QVERIFY(QFile::exists(base + "/help/Charts_chart_kind_line.htm"));
            // The size of a missing file is 0, so this covers both that the page exists and that
            // it has contents.
            QVERIFY(QFile(base + "/help/Text___.htm").size() > 0);
        }
    }

    // Each row is run in a new Layout. In arguments, workingFolder and both patterns, %1 stands
    // for the Layout's root, the folder that holds site and prog.
    void commandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("workingFolder");
        // In these rows 0 is a run that did its work, 1 a folder or file that stood in its way,
        // and 2 a command line that was refused, with the usage text after the message.
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("outputPattern");
        QTest::addColumn<QString>("errorPattern");
        // Whether site/help/index.htm exists afterwards.
        QTest::addColumn<bool>("writes");
        // A dot does not match a line end, so (.|\n)* spans the lines between the options. The
        // pattern also fixes their order: --base, --console, --check.
        const QString usage = "Usage: \\S*docloom \\[options\\]\n(.|\n)*--base <DIR>(.|\n)*--console(.|\n)*--check(.|\n)*";
        const QString done = "Plotmark Help Creator: Done.\n";
        // An empty working folder makes commandLine() start the program in the root of the file
        // system, so the absolute path has to suffice by itself.
        QTest::newRow("--base with an absolute folder") << QStringList{"--base", "%1/site"} << "" << 0 << "" << done << true;
        QTest::newRow("--base relative to the working folder")
            << QStringList{"--base", "site"} << "%1" << 0 << "" << done << true;
        QTest::newRow("--base . in the folder itself") << QStringList{"--base", "."} << "%1/site" << 0 << "" << done << true;
        QTest::newRow("--console with a display that answers nothing")
            << QStringList{"--console", "--base", "site"} << "%1" << 0 << "" << done << true;
        // A check that finds nothing adds no line to the final message and keeps status 0.
        QTest::newRow("--check on the example") << QStringList{"--check", "--base", "site"} << "%1" << 0 << "" << done << true;
        QTest::newRow("--base without DIR") << QStringList{"--base"} << "%1" << 2 << ""
                                            << "Missing value after '--base'.\n\n" + usage << false;
        QTest::newRow("a folder that does not exist")
            << QStringList{"--base", "nowhere"} << "%1" << 1 << "" << "Docloom: The folder nowhere does not exist.\n"
            << false;
        QTest::newRow("a folder without tool/")
            << QStringList{"--base", "prog"} << "%1" << 1 << "" << "Docloom: The folder prog holds no tool folder.\n"
            << false;
        // The program is prog/bin/docloom, so its default base is prog, which is named here with
        // its full path, unlike the relative names of the rows above.
        QTest::newRow("no --base: the program's parent, which has no tool/")
            << QStringList{"--console"} << "%1" << 1 << ""
            << "Docloom: The folder %1/prog holds no tool folder.\n" << false;
        // --help wins over a valid --base: the usage goes to standard output, not to standard
        // error, and no page is written.
        QTest::newRow("--help") << QStringList{"--help", "--base", "site"} << "%1" << 0 << usage << "" << false;
        QTest::newRow("--version") << QStringList{"--version"} << "%1" << 0 << "docloom \\d+\\.\\d+\n" << "" << false;
        // The message names the option without its dashes.
        QTest::newRow("an unknown option") << QStringList{"--base", "site", "--bogus"} << "%1" << 2 << ""
                                           << "Unknown option 'bogus'.\n\n" + usage << false;
        QTest::newRow("an argument that is no option") << QStringList{"site"} << "%1" << 2 << ""
                                                       << "Unexpected argument 'site'.\n\n" + usage << false;
        QTest::newRow("--schema writes no pages and says nothing")
            << QStringList{"--base", "site", "--schema", "site.rng"} << "%1" << 0 << "" << "" << false;
        // An empty value is refused with the same message form as a missing one.
        QTest::newRow("--schema with an empty FILE") << QStringList{"--base", "site", "--schema", ""} << "%1" << 2 << ""
                                                     << "Missing value after '--schema'.\n\n" + usage << false;
        QTest::newRow("--editor-data does not go with --check")
            << QStringList{"--base", "site", "--editor-data", "site.json", "--check"} << "%1" << 2 << ""
            << "'--editor-data' and '--check' do not go together.\n\n" + usage << false;
        QTest::newRow("--init does not go with --base") << QStringList{"--init", "new", "--base", "site"} << "%1" << 2
                                                        << "" << "'--init' and '--base' do not go together.\n\n" + usage
                                                        << false;
        // The reason after the colon is left open, as it comes from the system. The relative path
        // is taken from the working folder, where nowhere does not exist.
        QTest::newRow("--schema into a folder that is not there")
            << QStringList{"--base", "site", "--schema", "nowhere/site.rng"} << "%1" << 1 << ""
            << "Docloom: nowhere/site.rng could not be written: .+\n" << false;
    }
    void commandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, workingFolder);
        QFETCH(int, status);
        QFETCH(QString, outputPattern);
        QFETCH(QString, errorPattern);
        QFETCH(bool, writes);
        const Layout layout;
        QVERIFY(layout.ready);
        const QString root = layout.dir.path();
        QProcess process;
        // All rows run with a display that does not answer, so none of them may depend on a
        // connection to it.
        process.setProcessEnvironment(withoutDisplay(":65000"));
        process.setWorkingDirectory(workingFolder.isEmpty() ? QDir::rootPath() : workingFolder.arg(root));
        // replaceInStrings changes the fetched list itself and returns it; arguments without %1
        // pass unchanged.
        process.start(layout.program(), arguments.replaceInStrings("%1", root));
        QVERIFY(process.waitForFinished(20000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        const QString output = QString::fromUtf8(process.readAllStandardOutput());
        const QString errors = QString::fromUtf8(process.readAllStandardError());
        // QVERIFY2 instead of QCOMPARE, so that a wrong exit code is shown together with what the
        // program said on standard error.
        QVERIFY2(process.exitCode() == status, qPrintable(errors));
        // Both streams go through the same match. An empty pattern, once anchored, accepts only an
        // empty text, so rows with "" demand silence on that stream.
        for (const auto &[pattern, text] : {std::pair{outputPattern, output}, std::pair{errorPattern, errors}}) {
            const QString expected = pattern.contains("%1") ? pattern.arg(QRegularExpression::escape(root)) : pattern;
            QVERIFY2(QRegularExpression(QRegularExpression::anchoredPattern(expected)).match(text).hasMatch(),
                     qPrintable(text));
        }
        // Checked in both directions: a refused command line must not have written the index
        // either.
        QCOMPARE(layout.indexWritten(), writes);
    }

    void checkReportsAndFails()
    {
        const Layout layout;
        QVERIFY(layout.ready);
        QFile syntax(layout.site() + "/tool/syntax.xml");
        QVERIFY(syntax.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Every topic the template's navigation names, so its links all lead somewhere; the
        // stylesheet the three templates link is gone.
        syntax.write("<syntax>\n<topic name='Text'>\n<element name='para'>\n<atribute name='lang'/>\n"
                     "<sample>&lt;para lang=\"en\"/&gt;</sample>\n"
                     "</element>\n</topic>\n<topic name='Document'/><topic name='Data'/><topic name='Charts'/>\n"
                     "</syntax>\n");
        // Closing flushes the text to disk; the program started below reads the file by its path.
        syntax.close();
        QVERIFY(QFile::remove(layout.site() + "/help/help.css"));
        QProcess process;
        process.setProcessEnvironment(withoutDisplay());
        process.setWorkingDirectory(layout.dir.path());
        process.start(layout.program(), {"--check", "--base", "site"});
        QVERIFY(process.waitForFinished(20000));
        // The pages are written and the final message appears, yet the findings alone make the
        // status 1.
        QCOMPARE(process.exitCode(), 1);
        QCOMPARE(QString::fromUtf8(process.readAllStandardError()),
                 QString("Plotmark Help Creator: Done.\n"
                         "site/tool/syntax.xml:4: <atribute name=\"lang\"> is skipped: it is not read inside <element>\n"
                         "site/tool/syntax.xml:5: sample: <para> takes no attribute \"lang\"\n"
                         "site/tool/help.tpl:7: href=\"help.css\" names no file in the help folder (in 5 pages)\n"
                         "site/tool/help_index.tpl:6: href=\"help.css\" names no file in the help folder (in index.htm)\n"
                         "site/tool/help_search.tpl:6: href=\"help.css\" names no file in the help folder (in search.htm)\n"));
    }

    // --changed lists each page written, in the order of the walk, on standard output.
    void changedListsThePagesWritten()
    {
        const Layout layout;
        QVERIFY(layout.ready);
        // Runs the program to its end and returns its exit code with its standard output, so one
        // QCOMPARE can check both.
        auto run = [&](const QStringList &arguments) {
            QProcess process;
            process.setProcessEnvironment(withoutDisplay());
            process.setWorkingDirectory(layout.dir.path());
            process.start(layout.program(), arguments);
            process.waitForFinished(20000);
            return std::pair{process.exitCode(), process.readAllStandardOutput()};
        };
        // The first run finds no generated pages in the example's help folder, so its list is the
        // full one.
        const auto [firstStatus, first] = run({"--changed", "--base", "site"});
        QCOMPARE(firstStatus, 0);
        // The output ends with a line end, so the last item of the split is empty; the sizes below
        // allow for it.
        const QByteArrayList pages = first.split('\n');
        // Every page, the index and the search's two files, not the reference pages the
        // example brings.
        const QStringList written = QDir(layout.site() + "/help").entryList({"*_*.htm"}, QDir::Files);
        // The three added files are index.htm, searchindex.js and search.htm, whose names do not
        // match *_*.htm. With 40 matching files, 5 of them beginning with xml_, the list would
        // need 40 - 5 + 3 = 38 lines.
        QCOMPARE(pages.size() - 1, written.size() - written.filter(QRegularExpression("^xml_")).size() + 3);
        QCOMPARE(pages.first(), QByteArray("site/help/Document___.htm"));
        QCOMPARE(pages.mid(pages.size() - 4), QByteArrayList({"site/help/index.htm", "site/help/searchindex.js",
                                                             "site/help/search.htm", ""}));
        // Nothing has changed since the first run, so no page is written again and the list is
        // empty.
        QCOMPARE(run({"--changed", "--base", "site"}), std::pair(0, QByteArray()));
        // A page changed by hand and a page removed are written again, in the walk's order.
        QFile edited(layout.site() + "/help/Text___.htm");
        // Append keeps the page and adds to its end, so a difference in the last bytes alone has
        // to be noticed.
        QVERIFY(edited.open(QIODevice::Append));
        edited.write("<!-- by hand -->");
        edited.close();
        QVERIFY(QFile::remove(layout.site() + "/help/Charts_chart_kind_line.htm"));
        // Charts comes before Text here as in the walk, though Text was touched first. The index
        // and the search files are not listed, as their contents are the same. The options stand
        // in the other order than above.
        QCOMPARE(run({"--base", "site", "--changed"}),
                 std::pair(0, QByteArray("site/help/Charts_chart_kind_line.htm\nsite/help/Text___.htm\n")));
        // Without --changed, over pages that are up to date, standard output is empty as well.
        QCOMPARE(run({"--base", "site"}), std::pair(0, QByteArray()));
    }

    // A user's own hidden files in the help folder stay through runs into an empty folder and
    // over the pages, also those named as a page's copy is by other programs.
    void usersHiddenFilesStay()
    {
        const Layout layout;
        QVERIFY(layout.ready);
        const QString help = layout.site() + "/help";
        // The last file is empty on purpose: readFile() gives "(missing)" for a lost file, so its
        // loss would show as well.
        const QMap<QString, QByteArray> own = {{".notes.part", "my notes\n"},
                                               {".page.htm.part", "half a page"},
                                               {".Document___.htm.part", "<p>a draft</p>"},
                                               {".index.htm.part", ""}};
        // Written before the first run, so the names are already taken when the pages are made.
        for (auto it = own.begin(); it != own.end(); ++it)
            QVERIFY(writeFile(help + "/" + it.key(), it.value()));
        // Both rounds use the same help folder: the second meets the pages that the first has
        // written.
        for (int run = 0; run < 2; ++run) {
            QProcess process;
            process.setProcessEnvironment(withoutDisplay());
            process.start(layout.program(), {"--base", layout.site()});
            QVERIFY(process.waitForFinished(20000));
            QCOMPARE(process.exitCode(), 0);
            QVERIFY(layout.indexWritten());
            for (auto it = own.begin(); it != own.end(); ++it)
                QCOMPARE(readFile(help + "/" + it.key()), it.value());
        }
    }

    // --watch runs again after each change of the syntax file, whether written in place or
    // saved by rename; a file that does not parse leaves the pages and says where it stopped;
    // Ctrl+C ends it with status 0.
    void watchRunsAgainOnChanges()
    {
        const Layout layout;
        QVERIFY(layout.ready);
        const QString syntaxPath = layout.site() + "/tool/syntax.xml";
        // The original bytes, from which the changed text is made and to which the file returns
        // later.
        const QByteArray syntax = readFile(syntaxPath);
        QProcess process;
        process.setProcessEnvironment(withoutDisplay());
        process.setWorkingDirectory(layout.dir.path());
        process.start(layout.program(), {"--watch", "--base", "site"});
        QVERIFY(process.waitForStarted());
        QByteArray errors;
        // The macro evaluates its expression again and again until it holds, and each evaluation
        // appends what has arrived since, so a message that comes in pieces is still put together.
        QTRY_VERIFY_WITH_TIMEOUT((errors += process.readAllStandardError()).endsWith("Done.\n"), 10000);
        QCOMPARE(errors, QByteArray("Plotmark Help Creator: Done.\n"));
        // Reads from standard output, the channel a QProcess reads unless told otherwise: the
        // lines about later runs come there, while standard error holds the first run's message.
        // One call to waitForReadyRead may bring half a line, so it waits for a whole one, up to
        // 10 seconds. After that it returns what there is, and the caller's comparison fails.
        auto nextLine = [&process] {
            QElapsedTimer waited;
            waited.start();
            while (!process.canReadLine() && waited.elapsed() < 10000)
                process.waitForReadyRead(100);
            return QString::fromUtf8(process.readLine());
        };
        const QString pageOfText = layout.site() + "/help/Text___.htm";
        const QByteArray before = readFile(pageOfText);
        // Takes "1 page written in 0.05 s" as well as "2 pages written in 0.12 s"; the first group
        // is the number of pages.
        const QRegularExpression written("^(\\d+) pages? written in \\d+\\.\\d\\d s\n$");

        // A description written in place: the topic's page, and only it, changes, and the
        // search index, which holds its first sentence.
        QByteArray changed = syntax;
        const qsizetype text = changed.indexOf("<topic name=\"Text\"");
        // Looks from the topic's start tag onward, so it finds the first description after it.
        // "<description>" has 13 characters, so the position is that of the first character of its
        // text.
        const qsizetype description = changed.indexOf("<description>", text) + 13;
        // The full stop and the space make the inserted words a sentence of their own, which is
        // then the first one and goes into the search index.
        changed.insert(description, "Changed here. ");
        // Read before the change, to show below that the words were not in the index already.
        const QByteArray searchIndex = readFile(layout.site() + "/help/searchindex.js");
        QVERIFY(writeFile(syntaxPath, changed));
        const QString first = nextLine();
        QVERIFY2(written.match(first).hasMatch(), qPrintable(first));
        // Two files: the topic's page and searchindex.js.
        QCOMPARE(written.match(first).captured(1), QString("2"));
        QVERIFY(readFile(pageOfText).contains("Changed here. "));
        QVERIFY(!searchIndex.contains("Changed here."));
        // "\\n" is a backslash followed by an n: inside the script the line ends between its
        // strings are written as escapes, and the sentence stands between two of them as a string
        // of its own.
        QVERIFY(readFile(layout.site() + "/help/searchindex.js").contains("\\nChanged here.\\n"));

        // Saved by rename, as editors do: back to the first text.
        QVERIFY(writeFile(syntaxPath + ".new", syntax));
        // A rename within one folder puts another file under the watched name in one step, so the
        // watch has to follow the name and not just the file it first saw. The encoded names are
        // temporaries that live until the call is over.
        QVERIFY(::rename(QFile::encodeName(syntaxPath + ".new").constData(), QFile::encodeName(syntaxPath).constData()) == 0);
        const QString second = nextLine();
        QVERIFY2(written.match(second).hasMatch(), qPrintable(second));
        // The same input has to give the same bytes as before the change.
        QCOMPARE(readFile(pageOfText), before);

        // A file that does not parse: where it stopped, and the pages as they were.
        const QMap<QString, QByteArray> pages = filesOf(layout.site() + "/help");
        QVERIFY(writeFile(syntaxPath, "<syntax>\n<topic name=\"A\">\n</syntax>\n"));
        // The topic is still open when the third line closes syntax; column 3 is where the name
        // begins, after "</".
        QCOMPARE(nextLine(), QString("site/tool/syntax.xml:3:3: Start-end tags mismatch; the pages stay as they were\n"));
        QCOMPARE(filesOf(layout.site() + "/help"), pages);
        // The changed text and not the original: the pages still show the original, so only this
        // one gives the run something to write.
        QVERIFY(writeFile(syntaxPath, changed));
        const QString mended = nextLine();
        QVERIFY2(written.match(mended).hasMatch(), qPrintable(mended));
        QVERIFY(readFile(pageOfText).contains("Changed here. "));

        // A file beside the inputs, as an editor's swap file, starts no run.
        QVERIFY(writeFile(layout.site() + "/tool/.syntax.xml.swp", "swap"));
        QThread::msleep(400);
        QVERIFY(!process.canReadLine());

        ::kill(pid_t(process.processId()), SIGINT);
        QVERIFY(process.waitForFinished(5000));
        // A process that a signal ends directly counts as a crash for QProcess, so NormalExit
        // shows that the program handles SIGINT and ends by itself.
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
        // After the first message nothing more may come on standard error; the parse error above
        // was reported on standard output.
        QCOMPARE(process.readAllStandardError(), QByteArray());
    }

    // Killed at any moment while it writes shorter pages over longer ones, the run leaves each
    // page old or new and nothing else in the help folder but the copies the next run removes.
    void killedRunLeavesOldOrNewPages()
    {
        const Layout layout;
        QVERIFY(layout.ready);
        const QString help = layout.site() + "/help";
        const QString pageTemplate = layout.site() + "/tool/help.tpl";
        // 1500 elements in one topic give a run long enough to be killed in its midst, with many
        // pages to be caught half done.
        QByteArray syntax = "<syntax><topic name='Many'>";
        for (int e = 0; e < 1500; ++e)
            syntax += "<element name='e" + QByteArray::number(e) + "'><description>d</description></element>";
        QVERIFY(writeFile(layout.site() + "/tool/syntax.xml", syntax + "</topic></syntax>"));
        // The template as it stands gives the new pages, and the longer one made from it the old,
        // so a killed run always writes shorter contents over longer ones.
        const QByteArray shorter = readFile(pageTemplate);
        // Takes the process by reference, since a QProcess cannot be copied, and only waits for
        // the start: the caller decides whether to let it finish or to kill it.
        auto run = [&](QProcess &process) {
            process.setProcessEnvironment(withoutDisplay());
            process.start(layout.program(), {"--base", layout.site()});
            return process.waitForStarted();
        };
        // The new pages, then the old ones: the template with 12 KB more.
        QProcess first;
        QVERIFY(run(first) && first.waitForFinished(20000));
        const QMap<QString, QByteArray> newPages = filesOf(help);
        // 12000 letters and the 7 characters of the comment marks are added to what each page from
        // this template holds.
        QVERIFY(writeFile(pageTemplate, shorter + "<!--" + QByteArray(12000, 'o') + "-->"));
        // A run over pages that change, as the killed ones are: their kills are spread over it.
        QElapsedTimer timer;
        timer.start();
        QProcess second;
        QVERIFY(run(second) && second.waitForFinished(20000));
        // Nanoseconds to microseconds, the unit of usleep. The time includes starting the process,
        // so killAt below has to count from before the start too.
        const qint64 runMicroseconds = timer.nsecsElapsed() / 1000;
        const QMap<QString, QByteArray> oldPages = filesOf(help);
        // From here on the template is the short one again: the killed runs and the last run make
        // the new pages.
        QVERIFY(writeFile(pageTemplate, shorter));
        // Both sets must have the same names, since each file is looked up in both below.
        QCOMPARE(oldPages.keys(), newPages.keys());

        int leftBehind = 0;
        int midRun = 0;     // rounds killed with some pages old and some new
        constexpr int rounds = 12;
        for (int round = 0; round < rounds; ++round) {
            // Puts the long pages back, so that each round starts with the same work to do,
            // whatever the round before got done.
            for (auto it = oldPages.begin(); it != oldPages.end(); ++it)
                QVERIFY(writeFile(help + "/" + it.key(), it.value()));
            QProcess process;
            timer.restart();
            QVERIFY(run(process));
            // Aims at the middle of one of 12 equal parts of the measured time: for a run of 240
            // ms, round 0 is killed near 10 ms, round 1 near 30 ms and round 11 near 230 ms. Up to
            // 999 microseconds are added at random, and the time already spent on starting the
            // process is taken off.
            const qint64 killAt = runMicroseconds * (2 * round + 1) / (2 * rounds)
                                  + QRandomGenerator::global()->bounded(1000) - timer.nsecsElapsed() / 1000;
            // When the start took longer than the chosen moment the difference is negative, and
            // the conversion to an unsigned number would turn it into an enormous sleep.
            QThread::usleep(ulong(std::max<qint64>(0, killAt)));
            ::kill(pid_t(process.processId()), SIGKILL);
            // The folder is read only after the process is gone, so that nothing changes during
            // the snapshot.
            QVERIFY(process.waitForFinished(20000));
            const QMap<QString, QByteArray> now = filesOf(help);
            int fresh = 0;
            for (auto it = now.begin(); it != now.end(); ++it) {
                // A name that neither set of pages has may only be a hidden copy, as
                // toolkit::isHiddenCopyName from filewriter.h decides. Such a file may be
                // incomplete, so its contents are not compared.
                if (!oldPages.contains(it.key())) {
                    QVERIFY2(toolkit::isHiddenCopyName(QFile::encodeName(it.key())), qPrintable(it.key()));
                    ++leftBehind;
                    continue;
                }
                // The whole contents have to match one of the two versions: a page cut short or
                // mixed from both fails here.
                QVERIFY2(it.value() == oldPages[it.key()] || it.value() == newPages[it.key()], qPrintable(it.key()));
                fresh += it.value() == newPages[it.key()];
            }
            midRun += fresh > 0 && fresh < oldPages.size();
        }
        QProcess last;
        QVERIFY(run(last) && last.waitForFinished(20000));
        QCOMPARE(last.exitCode(), 0);
        // Compares names as well as contents, so a hidden copy that is still there would fail this
        // too.
        QCOMPARE(filesOf(help), newPages);
        QVERIFY2(midRun > 0, "no kill landed amid the pages");
        qInfo("killed amid the pages: %d of %d runs; copies they left, removed by the next run: %d", midRun, rounds,
              leftBehind);
    }

    // An index page that is a pipe nobody reads yet holds the run, its total known, for more
    // than a second; standard error, a file here, still gets only the final message.
    void noProgressIntoAFile()
    {
        const Layout layout;
        QVERIFY(layout.ready);
        const QString index = layout.site() + "/help/index.htm";
        // A pipe blocks the program when it opens it for writing, until somebody opens it for
        // reading. mkfifo fails when the name is taken, so the example must not bring an
        // index.htm.
        QCOMPARE(mkfifo(QFile::encodeName(index).constData(), 0600), 0);
        const QString errorFile = layout.dir.filePath("errors.txt");
        QProcess process;
        process.setProcessEnvironment(withoutDisplay());
        // Sends the stream straight to a file, so the program sees no terminal there, and the text
        // has to be read from that file afterwards.
        process.setStandardErrorFile(errorFile);
        process.start(layout.program(), {"--base", layout.site()});
        QVERIFY(process.waitForStarted());
        QThread::msleep(1500);
        QFile pipe(index);
        // Opening the reading end releases the program; readAll() then takes the index until the
        // program closes its end.
        QVERIFY(pipe.open(QIODevice::ReadOnly));
        QVERIFY(pipe.readAll().endsWith("</html>\n\r\n"));
        QVERIFY(process.waitForFinished(20000));
        QFile errors(errorFile);
        QVERIFY(errors.open(QIODevice::ReadOnly));
        QCOMPARE(errors.readAll(), QByteArray("Plotmark Help Creator: Done.\n"));
        QCOMPARE(process.exitCode(), 0);
        // The held index must not have kept the other pages from being written.
        QVERIFY(QFile::exists(layout.site() + "/help/Text___.htm"));
    }
    // A new folder, its help and its check, through the program as users run it.
    void initThenRunAndCheck_data()
    {
        QTest::addColumn<bool>("folderThere");
        QTest::newRow("a folder that is not there yet") << false;
        QTest::newRow("an empty folder") << true;
    }
    void initThenRunAndCheck()
    {
        QFETCH(bool, folderThere);
        QTemporaryDir dir;
        // In the first row not even doc exists, so --init has to make the folders above the new
        // one as well.
        const QString folder = dir.filePath("doc/new");
        if (folderThere)
            QVERIFY(QDir().mkpath(folder));
        QProcess init;
        init.setProcessEnvironment(withoutDisplay());
        init.start(DOCLOOM_BINARY, {"--init", folder});
        QVERIFY(init.waitForFinished(20000));
        // Checked before the exit code, so that a failure shows the program's own message first.
        QCOMPARE(init.readAllStandardError(), QByteArray());
        QCOMPARE(init.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(init.readAllStandardOutput()),
                 folder + " holds tool/ and help/ now: docloom --base " + folder + " writes the help.\n");

        QProcess run;
        run.setProcessEnvironment(withoutDisplay());
        // The check has to find nothing in what --init laid out: the comparison of standard error
        // below is exact and allows the final message alone.
        run.start(DOCLOOM_BINARY, {"--base", folder, "--check"});
        QVERIFY(run.waitForFinished(20000));
        QCOMPARE(QString::fromUtf8(run.readAllStandardError()), QString("Plotmark Help Creator: Done.\n"));
        QCOMPARE(run.exitCode(), 0);
        // Three underscores mark the generated pages, such as Steps___.htm and Recipe_title__.htm;
        // index.htm and search.htm do not match and are not among the 17.
        const QStringList pages = QDir(folder + "/help").entryList({"*_*_*_*.htm"}, QDir::Files, QDir::Name);
        QCOMPARE(pages.size(), 17);
        QVERIFY(QFile::exists(folder + "/help/search.htm"));
        // The new template shows its sections and [contains]: no empty sample heading.
        const QByteArray steps = readFile(folder + "/help/Steps___.htm");
        QVERIFY(!steps.contains("<h2>Sample</h2>"));
        // The template's conditions are settled while the page is made and must not remain in it
        // as comments.
        QVERIFY(!steps.contains("<!-- if"));
        QVERIFY(readFile(folder + "/help/Recipe_recipe__.htm")
                    .contains("<strong>Contains:</strong> <a href=\"Recipe_title__.htm\">title</a> | "
                              "<a href=\"Recipe_ingredients__.htm\">ingredients</a> | "
                              "<a href=\"Recipe_steps__.htm\">steps</a>"));

        // Its schema takes a recipe and refuses one with a unit it does not list.
        const QString xmllint = QStandardPaths::findExecutable("xmllint");
        // A missing xmllint fails the test instead of skipping it, so a pass means that the schema
        // was really tried.
        if (xmllint.isEmpty())
            QFAIL("xmllint is missing: scripts/setup installs libxml2-utils");
        QProcess schema;
        schema.setProcessEnvironment(withoutDisplay());
        // One run writes both files; a schema run has nothing to say, so standard error has to be
        // empty below.
        schema.start(DOCLOOM_BINARY, {"--base", folder, "--schema", dir.filePath("ladle.rng"), "--editor-data",
                                      dir.filePath("ladle.json")});
        QVERIFY(schema.waitForFinished(20000));
        QCOMPARE(schema.readAllStandardError(), QByteArray());
        QCOMPARE(schema.exitCode(), 0);
        QVERIFY(readFile(dir.filePath("ladle.json")).startsWith("{\n  \"version\": 1.1,\n"));
        // xmllint ends with 0 for a valid document and with 3 for one that does not validate.
        for (const auto &[unit, status] : {std::pair{"g", 0}, std::pair{"kg", 3}}) {
            // The two documents differ in nothing but the unit, so the refusal of the second can
            // only come from kg.
            QVERIFY(writeFile(dir.filePath("soup.xml"),
                              QByteArray("<recipe serves='2'><title>Soup</title><ingredients><item amount='2' unit='")
                                  + unit + "'>lentils</item></ingredients><steps><step minutes='5'>Stir the "
                                           "<item>salt</item>.</step></steps></recipe>"));
            QProcess check;
            check.start(xmllint, {"--noout", "--relaxng", dir.filePath("ladle.rng"), dir.filePath("soup.xml")});
            QVERIFY(check.waitForFinished(10000));
            QCOMPARE(check.exitCode(), status);
        }
    }

    void initRefused_data()
    {
        // A path below the folder given to --init: with a slash at its end a folder is made there,
        // otherwise a file. Empty means that a file takes the place of the folder itself.
        QTest::addColumn<QString>("inTheWay");
        QTest::addColumn<QString>("message");
        QTest::newRow("a folder whose tool/ exists")
            << "tool/" << "Docloom: The folder %1 already holds a tool folder; nothing was changed.\n";
        QTest::newRow("a file that would be written")
            << "help/help.css" << "Docloom: %1/help/help.css is there already; nothing was changed.\n";
        QTest::newRow("a file, not a folder") << "" << "Docloom: %1 is not a folder; nothing was changed.\n";
    }
    void initRefused()
    {
        QFETCH(QString, inTheWay);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString folder = dir.filePath("doc");
        if (inTheWay.isEmpty()) {
            QVERIFY(writeFile(folder, "mine"));
        } else {
            // QFileInfo gives "tool" for "tool/" and "help" for "help/help.css", so this makes the
            // folder that holds the obstacle, or the obstacle itself.
            QVERIFY(QDir().mkpath(folder + "/" + QFileInfo(inTheWay).path()));
            if (!inTheWay.endsWith('/'))
                QVERIFY(writeFile(folder + "/" + inTheWay, "mine"));
            else
                QVERIFY(QDir().mkpath(folder + "/" + inTheWay));
        }
        // Lists everything below the temporary folder, hidden entries too, as its path with its
        // contents, or with "folder". The result is sorted because the iterator promises no order,
        // and two lists are to be compared.
        auto tree = [&] {
            QStringList entries;
            QDirIterator it(dir.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                entries.append(path + ":" + (it.fileInfo().isFile() ? QString::fromUtf8(readFile(path)) : "folder"));
            }
            entries.sort();
            return entries;
        };
        const QStringList before = tree();
        QProcess init;
        init.setProcessEnvironment(withoutDisplay());
        init.start(DOCLOOM_BINARY, {"--init", folder});
        QVERIFY(init.waitForFinished(20000));
        // Status 1, as for other folders that cannot be used; 2 is kept for a wrong command line.
        QCOMPARE(init.exitCode(), 1);
        QCOMPARE(QString::fromUtf8(init.readAllStandardError()), message.arg(folder));
        QCOMPARE(init.readAllStandardOutput(), QByteArray());
        // Holds the program to the "nothing was changed" of its message: no file or folder added,
        // removed or rewritten.
        QCOMPARE(tree(), before);
    }
};

// Makes a main function with a QCoreApplication, so the test itself needs no display either. The
// moc output is included after it because the class with Q_OBJECT is declared in a source file and
// not in a header.
QTEST_GUILESS_MAIN(tst_DocloomRun)
#include "tst_docloomrun.moc"
