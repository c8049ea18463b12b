/*
 * Turns a command line into printed colors without opening a window. Color texts come from the
 * arguments or from standard input, go one by one through cssColor::read and come back as lines on
 * standard output, while refusals and notes go to standard error. A palette file takes a second
 * path, through paletteFile, and is either listed or converted. Both streams are gathered in
 * memory, so they must be flushed before the program waits for input and when the run ends. Wrong
 * usage is found before a color is printed and gives status 2.
 */
#include "commandline.h"

#include "csscolor.h"
#include "palettefile.h"
#include "palettestore.h"

#include <QCommandLineParser>

#include <cerrno>
#include <unistd.h>

namespace commandLine {

namespace {

// Output gathered and written in large pieces, and always before the program waits for input,
// so that an editor reading line by line gets each answer at once.
class Output
{
public:
    // The descriptor is only borrowed: the destructor writes what is left but does not close it.
    explicit Output(int fd) : fd(fd) {}
    ~Output() { flush(); }

    void add(const QString &text) { add(text.toStdString()); }

    void add(const std::string &text)
    {
        bytes += text;
        written();
    }

    // Text is appended here directly, then written() called.
    std::string &buffer() { return bytes; }

    void written()
    {
        // The shift binds tighter than the comparison, so the limit is 65536 bytes; smaller
        // amounts wait for flush() or the destructor.
        if (bytes.size() > 1 << 16)
            flush();
    }

    // One write may take only part of the bytes, so the loop goes on from done until all are out.
    // An interrupted call is repeated; another failure ends the loop and the rest is dropped, so
    // the buffer is empty afterwards in either case.
    void flush()
    {
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += size_t(n);
        }
        bytes.clear();
    }

private:
    int fd;
    std::string bytes;
};

// Lines of standard input, without their line ends.
class Lines
{
public:
    // Keeps references to both outputs, which must outlive it, because next() flushes them before
    // it reads.
    Lines(int fd, Output &out, Output &err) : fd(fd), out(out), err(err) {}

    // Serves lines from the buffer and reads more only when no whole line is left there. Text
    // after the last line end still counts as a line; false comes once nothing remains.
    bool next(QByteArray &line)
    {
        for (;;) {
            const qsizetype end = buffer.indexOf('\n', start);
            if (end >= 0) {
                line = buffer.mid(start, end - start);
                start = end + 1;
                return true;
            }
            if (finished) {
                if (start >= buffer.size())
                    return false;
                line = buffer.mid(start);
                start = buffer.size();
                return true;
            }
            // The served lines are dropped only now, so a chunk with many lines is moved once
            // rather than once a line.
            buffer.remove(0, start);
            start = 0;
            out.flush();
            err.flush();
            char chunk[1 << 16];
            const ssize_t n = ::read(fd, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR)
                continue;
            // End of input and a failed read both set finished; the loop then turns once more to
            // hand out an unterminated rest.
            if (n <= 0)
                finished = true;
            else
                buffer.append(chunk, n);
        }
    }

private:
    int fd;
    Output &out;
    Output &err;
    QByteArray buffer;
    qsizetype start = 0;
    bool finished = false;
};

// Prints colors one after another. Once a color is refused, failed stays set, while the colors
// after it are still printed.
struct Printer
{
    std::optional<cssColor::Notation> notation;   // none: every notation, one line each
    Output &out;
    Output &err;
    bool failed = false;

    void color(const QString &text)
    {
        const cssColor::Reading r = cssColor::read(text);
        if (!r.ok) {
            err.add("tintwell: " + text + ": " + r.refusal() + u'\n');
            failed = true;
            return;
        }
        for (const QString &note : r.notes())
            err.add("tintwell: " + text + ": " + note + u'\n');
        // The text goes straight into the output's own buffer, which saves a string per color;
        // written() must follow, since it is what checks the size.
        std::string &lines = out.buffer();
        if (notation) {
            cssColor::appendPrinted(lines, r.color, *notation, r.alpha);
            lines += '\n';
        } else {
            for (cssColor::Notation n : cssColor::allNotations()) {
                cssColor::appendPrinted(lines, r.color, n, r.alpha);
                lines += '\n';
            }
        }
        out.written();
    }
};

// Compares the name without its one or two dashes and without a value: "--style=fusion" becomes
// "style" and matches. A lone "-" is no toolkit option, since it stands for standard input.
bool isToolkitOption(const char *argument)
{
    static const char *const options[] = {
        "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
        "qwindowicon", "qwindowtitle", "reverse", "session", "display", "geometry", "style",
        "stylesheet", "widgetcount", "name", "title", "visual", "ncols", "cmap", "nograb",
        "dograb", "sync", "fontengine", "qmljsdebugger"};
    QByteArray name(argument);
    if (!name.startsWith('-') || name == "-" || name == "--")
        return false;
    name = name.mid(name.startsWith("--") ? 2 : 1);
    if (const qsizetype equals = name.indexOf('='); equals >= 0)
        name.truncate(equals);
    return std::any_of(std::begin(options), std::end(options), [&](const char *o) { return name == o; });
}

// The colors of a palette file, a style sheet or a token file, one a line with its name after a
// tab; or the file converted. Problems go to standard error as FILE:LINE: message.
int paletteRun(const QString &path, std::optional<cssColor::Notation> notation,
               std::optional<paletteFile::Format> exportFormat, Output &out, Output &err)
{
    // Problems do not stop the run: what the palette holds is printed or converted all the same,
    // and the status is then 1.
    const paletteFile::Reading r = paletteFile::readFile(path);
    for (const paletteFile::Problem &p : r.problems)
        err.add("tintwell: " + paletteStore::problemText(path, p) + u'\n');
    if (exportFormat) {
        // An empty notation, which is what "all" gives, falls back to hex here; run() refuses that
        // case for css beforehand.
        out.add(paletteFile::write(r.palette, *exportFormat, notation.value_or(cssColor::Notation::hex)).toStdString());
        return r.problems.isEmpty() ? 0 : 1;
    }
    for (const paletteFile::Swatch &s : r.palette.swatches) {
        const auto line = [&](cssColor::Notation n) {
            std::string &lines = out.buffer();
            cssColor::appendPrinted(lines, s.color, n, s.alpha);
            if (!s.name.isEmpty()) {
                lines += '\t';
                lines += s.name.toStdString();
            }
            lines += '\n';
            out.written();
        };
        if (notation) {
            line(*notation);
        } else {
            for (cssColor::Notation n : cssColor::allNotations())
                line(n);
        }
    }
    return r.problems.isEmpty() ? 0 : 1;
}

QString notationList()
{
    QStringList names;
    for (cssColor::Notation n : cssColor::allNotations())
        names << cssColor::notationName(n);
    return names.join(QStringLiteral(", "));
}

} // namespace

// Only the first argument decides: "red -style x" gives true, "-style x red" gives false.
bool wanted(int argc, char **argv)
{
    return argc > 1 && !isToolkitOption(argv[1]);
}

int run(const QStringList &arguments)
{
    // Declared first so that they outlive the printer and the line reader that refer to them;
    // their destructors write the remaining text on each return below.
    Output out(STDOUT_FILENO);
    Output err(STDERR_FILENO);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Prints each CSS COLOR in NOTATION, one line per color, in order; - reads colors one "
                       "per line from standard input. With --pick, picks one color from the screen instead; with "
                       "--palette or --export, prints or converts the colors of a palette file. "
                       "Without arguments, opens the color picker's window. See tintwell(1)."));
    const QCommandLineOption formatOption(
        {QStringLiteral("f"), QStringLiteral("format")},
        "The notation: " + notationList() + QStringLiteral(", or all (one line each). Default: hex."),
        QStringLiteral("NOTATION"), QStringLiteral("hex"));
    const QCommandLineOption helpOption({QStringLiteral("h"), QStringLiteral("help")},
                                        QStringLiteral("Print this help and exit."));
    const QCommandLineOption versionOption({QStringLiteral("v"), QStringLiteral("version")},
                                           QStringLiteral("Print the version and exit."));
    // Listed for the help alone: a command line with --pick never reaches this parser.
    const QCommandLineOption pickOption(QStringLiteral("pick"),
                                        QStringLiteral("Pick one color from the screen, print it in NOTATION and "
                                                       "put the same text on the clipboard."));
    const QCommandLineOption paletteOption(
        QStringLiteral("palette"),
        QStringLiteral("Print each color of FILE (a GIMP palette, a style sheet or a design token file) in "
                       "NOTATION, with a tab and its name when it has one."),
        QStringLiteral("FILE"));
    const QCommandLineOption exportOption(
        QStringLiteral("export"),
        QStringLiteral("Print the colors of FILE converted to FORMAT: gpl, css (in NOTATION) or tokens."),
        QStringLiteral("FORMAT"));
    parser.addOptions({formatOption, pickOption, paletteOption, exportOption, helpOption, versionOption});
    parser.addPositionalArgument(QStringLiteral("COLOR"),
                                 QStringLiteral("A CSS color, such as oklch(62.8% 0.2577 29.23); - reads colors from standard input."),
                                 QStringLiteral("COLOR..."));

    auto usage = [&](const QString &problem) {
        err.add(problem + QStringLiteral("\n\n") + parser.helpText());
        return 2;
    };
    // parse() only reports an error, whereas process() would end the program itself. As this check
    // comes first, an unknown option wins over --help.
    if (!parser.parse(arguments))
        return usage(parser.errorText());
    if (parser.isSet(helpOption)) {
        out.add(parser.helpText());
        return 0;
    }
    if (parser.isSet(versionOption)) {
        out.add(QStringLiteral("tintwell " TINTWELL_VERSION "\n"));
        return 0;
    }
    Printer printer{std::nullopt, out, err};
    const QString format = parser.value(formatOption);
    // "all" is no notation of cssColor, so it is caught before the lookup and leaves the printer's
    // notation empty. Without the option the value is its default, hex.
    if (format.compare(QStringLiteral("all"), Qt::CaseInsensitive) != 0) {
        printer.notation = cssColor::notationFromName(format);
        if (!printer.notation)
            return usage(QStringLiteral("Unknown notation '%1'; one of %2 or all.").arg(format, notationList()));
    }
    const QStringList colors = parser.positionalArguments();
    if (parser.isSet(paletteOption) && parser.isSet(exportOption))
        return usage(QStringLiteral("--palette and --export are two ways; give one."));
    if (parser.isSet(paletteOption)) {
        if (!colors.isEmpty())
            return usage(QStringLiteral("--palette takes one FILE and no colors."));
        return paletteRun(parser.value(paletteOption), printer.notation, std::nullopt, out, err);
    }
    if (parser.isSet(exportOption)) {
        const std::optional<paletteFile::Format> target = paletteFile::formatFromName(parser.value(exportOption));
        if (!target)
            return usage(QStringLiteral("Unknown export format '%1'; one of gpl, css or tokens.")
                             .arg(parser.value(exportOption)));
        if (colors.size() != 1)
            return usage(QStringLiteral("--export takes one FILE."));
        if (!printer.notation && *target == paletteFile::Format::css)
            return usage(QStringLiteral("--export css takes one notation, not all."));
        return paletteRun(colors.front(), printer.notation, target, out, err);
    }
    if (colors.isEmpty())
        return usage(QStringLiteral("No color given."));

    // Colors and "-" may be mixed: the lines of standard input are printed at the place where the
    // "-" stands.
    for (const QString &color : colors) {
        if (color != u"-") {
            printer.color(color);
            continue;
        }
        Lines lines(STDIN_FILENO, out, err);
        QByteArray line;
        while (lines.next(line)) {
            // Lines cuts at the LF alone, so a line ended by CR LF still carries its CR.
            if (line.endsWith('\r'))
                line.chop(1);
            // Blank lines part groups of colors; they are no color of their own.
            if (line.trimmed().isEmpty())
                continue;
            printer.color(QString::fromUtf8(line));
        }
    }
    return printer.failed ? 1 : 0;
}

} // namespace commandLine
