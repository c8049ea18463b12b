/*
 * Turns the program's arguments into one action: a printed text, a new help folder, the language
 * files, or a page run that may go on as a watch. commandLineMain checks the whole command line
 * before it acts, so a line it does not understand changes nothing on disk; then it settles the
 * base folder and passes the chosen RunOptions to runAndReport. There the page run and the
 * progress line share two atomic counters, which the run is given to fill and the ticker's
 * callbacks read. Progress and findings go to standard error, which leaves standard output to the
 * page paths of --changed.
 */
#include "commandline.h"

#include "initfolder.h"
#include "language.h"
#include "modmain.h"
#include "watch.h"
#include "toolkit.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace modMain {

// Works from the right, so a comma put in never shifts the places still to come: 1234567 has seven
// digits, takes commas at 4 and then at 1, and gives "1,234,567". Three digits or fewer take none.
// The sign is added last; grouped with the digits, -123 would become "-,123".
QString groupedNumber(qint64 number)
{
    QString digits = QString::number(number < 0 ? -number : number);
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, QLatin1Char(','));
    return number < 0 ? QLatin1Char('-') + digits : digits;
}

// Both counters are held by reference, so they must outlive this object. Without a terminal no
// ticker is made, and then neither draw() nor clear() is ever called.
ProgressLine::ProgressLine(const std::atomic<qint64> &done, const std::atomic<qint64> &total, std::FILE *stream,
                           bool terminal, std::chrono::milliseconds delay, std::chrono::milliseconds interval)
    : done(done), total(total), stream(stream)
{
    if (terminal)
        ticker.emplace(delay, interval, [this] { draw(); }, [this] { clear(); });
}

// Covers a scope that is left without a call of stop(). After an explicit stop(), as in
// runAndReport, the ticker is told to stop a second time.
ProgressLine::~ProgressLine()
{
    stop();
}

void ProgressLine::stop()
{
    if (ticker)
        ticker->stop();
}

void ProgressLine::draw()
{
    if (total == 0)
        return;     // still reading the syntax file
    const QByteArray line = (groupedNumber(done) + QStringLiteral(" of ") + groupedNumber(total)
                             + QStringLiteral(" pages")).toLocal8Bit();
    // An unchanged count costs no output. The comparison is with the text, so a change of either
    // number leads to a new line.
    if (line == last)
        return;
    last = line;
    // Blanks cover what a longer line before left behind.
    std::fprintf(stream, "\r%s%*s", line.constData(), std::max(0, shown - int(line.size())), "");
    // The line ends without a newline, so a buffered stream would hold it back.
    std::fflush(stream);
    // Keeps the widest line so far, not the latest, so that clear() can blank everything ever
    // drawn. With shown at 20 and a line of 18 bytes, draw() adds two blanks and shown stays 20.
    shown = std::max(shown, int(line.size()));
}

// Blanks the widest line and returns to the first column, where the next message then starts. If
// nothing was drawn, shown is 0 and only the two carriage returns go out.
void ProgressLine::clear()
{
    std::fprintf(stream, "\r%*s\r", shown, "");
    std::fflush(stream);
}

// Does one page run with its progress line and reports on it. The status is 0 only when the run
// succeeded and left no findings; a finding alone makes it 1.
int runAndReport(const QString &baseFolder, const RunOptions &options)
{
    std::atomic<qint64> written{0};
    std::atomic<qint64> total{0};
    // The counters live only as long as this call, so their addresses go into a copy. The caller's
    // options, which commandLineMain hands on to watchAndRun, never point to them.
    RunOptions run = options;
    // Counting the pages beforehand costs a walk; only a progress line needs the total.
    const bool showProgress = toolkit::consoleMode() && isatty(STDERR_FILENO);
    if (showProgress) {
        run.written = &written;
        run.total = &total;
    }
    ProgressLine progress(written, total, stderr, showProgress);
    const RunReport report = generateHelp(baseFolder, run);
    // The progress line has to be gone before the report is printed, or the two would mix on the
    // terminal.
    progress.stop();
    toolkit::messageBox(doneText(report), toolkit::Buttons::Ok, toolkit::Icon::None,
                        QStringLiteral("Plotmark Help Creator"));
    for (const QString &finding : report.findings) {
        const QByteArray line = (finding + QLatin1Char('\n')).toLocal8Bit();
        std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    }
    std::fflush(stderr);
    return report.succeeded() && report.findings.isEmpty() ? 0 : 1;
}

namespace {

// Writes the bytes with fwrite, not as a format, so percent signs in a help text or an argument
// come out unchanged.
void print(std::FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

// The options that write something other than pages go with none of the page run's, and
// --init with neither; each needs its value.
QString conflictOf(const QCommandLineParser &parser, const QList<QCommandLineOption> &others,
                   const QList<QCommandLineOption> &pageOptions)
{
    // Missing values are looked for in all these options first, so that mistake is reported ahead
    // of any conflict.
    for (const QCommandLineOption &option : others) {
        if (parser.isSet(option) && parser.value(option).isEmpty())
            return QStringLiteral("Missing value after '--%1'.").arg(option.names().constFirst());
    }
    // Relies on the caller's order: --init must be the last of the others.
    const QCommandLineOption &init = others.constLast();
    for (const QCommandLineOption &option : others) {
        if (!parser.isSet(option))
            continue;
        for (const QCommandLineOption &page : pageOptions) {
            if (parser.isSet(page))
                return QStringLiteral("'--%1' and '--%2' do not go together.")
                    .arg(option.names().constFirst(), page.names().constFirst());
        }
        // The names are compared to keep --init from conflicting with itself. --schema and
        // --editor-data are not checked against each other, so one call may ask for both.
        if (option.names() != init.names() && parser.isSet(init))
            return QStringLiteral("'--%1' and '--init' do not go together.").arg(option.names().constFirst());
    }
    // --base is not among the page options because --schema and --editor-data need a base folder
    // too; only --init brings its own.
    if (parser.isSet(init) && parser.isSet(QStringLiteral("base")))
        return QStringLiteral("'--init' and '--base' do not go together.");
    return QString();
}

} // namespace

int commandLineMain(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Writes a help page for every topic, element, attribute and value of BASE/tool/syntax.xml, "
                       "and BASE/help/index.htm, into BASE/help. See docloom(1)."));
    const QCommandLineOption baseOption(QStringLiteral("base"),
                                        QStringLiteral("The folder that holds tool/ and help/ (default: the parent "
                                                       "of the program's folder)."),
                                        QStringLiteral("DIR"));
    // Every command-line run already sends its messages to standard error (main sees the
    // argument); the option is there for scripts that say so.
    const QCommandLineOption consoleOption(QStringLiteral("console"),
                                           QStringLiteral("Messages to standard error, also with a display."));
    const QCommandLineOption checkOption(QStringLiteral("check"),
                                         QStringLiteral("Report mistakes of the syntax file and of the written "
                                                        "pages as FILE:LINE: text; exit status 1 if any."));
    const QCommandLineOption changedOption(QStringLiteral("changed"),
                                           QStringLiteral("Print the path of each page written, one a line, on "
                                                          "standard output; pages that already held their text "
                                                          "are not written."));
    const QCommandLineOption watchOption(QStringLiteral("watch"),
                                         QStringLiteral("After the run, run again whenever the syntax file or a "
                                                        "template changes, one line a run; Ctrl+C ends."));
    const QCommandLineOption schemaOption(QStringLiteral("schema"),
                                          QStringLiteral("Write a RELAX NG schema of the language to FILE, and no "
                                                         "pages."),
                                          QStringLiteral("FILE"));
    const QCommandLineOption editorDataOption(QStringLiteral("editor-data"),
                                              QStringLiteral("Write the language as HTML custom data (JSON) for "
                                                             "editors to FILE, and no pages."),
                                              QStringLiteral("FILE"));
    const QCommandLineOption initOption(QStringLiteral("init"),
                                        QStringLiteral("Make DIR a new help folder: tool/ with a small example "
                                                       "language and its templates, help/ with its style sheet "
                                                       "and icons."),
                                        QStringLiteral("DIR"));
    parser.addOptions({baseOption, consoleOption, checkOption, changedOption, watchOption, schemaOption,
                       editorDataOption, initOption});
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption versionOption = parser.addVersionOption();

    // parse() only records what it found, where process() would print and exit by itself. That
    // leaves the texts, the streams and the exit status 2 to this function.
    const bool parsed = parser.parse(arguments);
    // Empty after a successful parse. The checks below run only in that case, so a parser error
    // keeps its own text, and the first check that fails decides the message.
    QString error = parser.errorText();
    if (parsed && !parser.positionalArguments().isEmpty())
        error = QStringLiteral("Unexpected argument '%1'.").arg(parser.positionalArguments().constFirst());
    else if (parsed && parser.isSet(baseOption) && parser.value(baseOption).isEmpty())
        error = QStringLiteral("Missing value after '--base'.");
    else if (parsed)
        error = conflictOf(parser, {schemaOption, editorDataOption, initOption}, {checkOption, changedOption, watchOption});
    // Errors come before --help and --version: "--help extra" ends with status 2 because of the
    // stray argument.
    if (!error.isEmpty()) {
        print(stderr, error + QStringLiteral("\n\n") + parser.helpText());
        return 2;
    }
    if (parser.isSet(helpOption)) {
        print(stdout, parser.helpText());
        return 0;
    }
    if (parser.isSet(versionOption)) {
        print(stdout, QStringLiteral("docloom " DOCLOOM_VERSION "\n"));
        return 0;
    }

    // Handled before the base folder is looked for, since a new help folder needs no existing one.
    if (parser.isSet(initOption)) {
        const QString folder = QDir::cleanPath(parser.value(initOption));
        const int status = initFolder(folder);
        if (status == 0)
            print(stdout, QStringLiteral("%1 holds tool/ and help/ now: docloom --base %1 writes the help.\n").arg(folder));
        return status;
    }

    QString base;
    if (parser.isSet(baseOption)) {
        base = QDir::cleanPath(parser.value(baseOption));
        // With "/" kept, base + "/tool" would become "//tool"; the empty string gives "/tool".
        if (base == QLatin1String("/"))
            base.clear();   // the root, as the paths below it are formed
    } else {
        // Without --base the folder is derived from where the program lies. The result holds
        // either a folder or the message that says why there is none.
        const BaseFolder parent = baseFolderOf(toolkit::programFolder());
        if (!parent.folder) {
            toolkit::messageBox(parent.message, toolkit::Buttons::Ok, toolkit::Icon::Warning,
                                QStringLiteral("Docloom"));
            return 1;
        }
        base = *parent.folder;
    }
    // Puts the slash back for the root, both for the messages and for the test below, as an empty
    // path names no folder.
    const QString shown = base.isEmpty() ? QStringLiteral("/") : base;
    QString problem;
    if (!QFileInfo(shown).isDir())
        problem = QStringLiteral("The folder %1 does not exist.").arg(shown);
    else if (!QFileInfo(base + QStringLiteral("/tool")).isDir())
        problem = QStringLiteral("The folder %1 holds no tool folder.").arg(shown);
    if (!problem.isEmpty()) {
        toolkit::messageBox(problem, toolkit::Buttons::Ok, toolkit::Icon::Warning, QStringLiteral("Docloom"));
        return 1;
    }
    // An option that is not set passes an empty string here. A set one cannot be empty, because
    // conflictOf has refused that.
    if (parser.isSet(schemaOption) || parser.isSet(editorDataOption))
        return writeLanguageFiles(base, parser.value(schemaOption), parser.value(editorDataOption));
    RunOptions options;
    options.check = parser.isSet(checkOption);
    if (parser.isSet(changedOption)) {
        options.onWritten = [](const QString &path) {
            // Encoded as a file name, not as text, so a script that reads the list gets the bytes
            // under which the file can be opened.
            const QByteArray line = QFile::encodeName(path) + '\n';
            std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
        };
    }
    // Ctrl+C during the first run of a watch ends it once that run is done, as during the others.
    if (parser.isSet(watchOption) && !catchInterrupts())
        return 1;
    // In a watch this first status is dropped, and the result of watchAndRun becomes the exit
    // status.
    const int status = runAndReport(base, options);
    // Standard output to a pipe is buffered in blocks; without this the paths of the first run
    // could stay unseen while the watch goes on.
    std::fflush(stdout);
    return parser.isSet(watchOption) ? watchAndRun(base, options) : status;
}

} // namespace modMain
