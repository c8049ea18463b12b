/*
 * Runs one pick from the command line to the exit status. run() checks the arguments first, then
 * starts the picker and waits in an event loop until it reports a color, a cancel or a failure,
 * and last saves, prints and copies the color. The clipboard keeper has to exist before the
 * application object, and errors leave through complain(), which hands back the status.
 */
#include "pickcommand.h"

#include "csscolor.h"
#include "screenpick.h"
#include "screenpicker.h"
#include "toolkit.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <cstdio>
#include <cstring>
#include <memory>

namespace pickCommand {

namespace {

const QString programTitle = QStringLiteral("Tintwell");

// Returns the status it was given, so that a caller can report and leave in one statement: 1 for a
// failed pick, 2 for a command line not taken.
int complain(const QString &text, int status = 1)
{
    toolkit::setConsoleMode(true);
    toolkit::messageBox(text, toolkit::Buttons::Ok, toolkit::Icon::None, programTitle);
    return status;
}

} // namespace

bool wanted(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--pick") == 0)
            return true;
    }
    return false;
}

QStringList notations()
{
    QStringList names;
    for (cssColor::Notation notation : cssColor::allNotations())
        names.append(cssColor::notationName(notation));
    return names;
}

std::optional<QString> formatted(int colorNumber, const QString &notation)
{
    const std::optional<cssColor::Notation> known = cssColor::notationFromName(notation);
    if (!known)
        return std::nullopt;
    // The lowest byte comes first: 0x0000FF gives {255, 0, 0}.
    return cssColor::print({colorNumber & 255, (colorNumber >> 8) & 255, (colorNumber >> 16) & 255}, *known);
}

int run(int argc, char **argv)
{
    // Before the application: the keeper must not share its connection to the display.
    toolkit::ClipboardKeeper keeper(argc, argv);
    const std::unique_ptr<QCoreApplication> app = toolkit::messageBoxApplication(argc, argv);
    QCoreApplication::setApplicationName(programTitle);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Color picker for web pages written by hand"));
    parser.addOption({QStringLiteral("pick"), QStringLiteral("Pick one color from the screen, print it and copy it.")});
    parser.addOption({{QStringLiteral("f"), QStringLiteral("format")},
                      QStringLiteral("The notation --pick prints: %1.").arg(notations().join(QLatin1String(", "))),
                      QStringLiteral("notation"), QStringLiteral("hex")});
    parser.addHelpOption();
    // parse() hands an error back, where process() would end the program itself.
    if (!parser.parse(QCoreApplication::arguments()))
        return complain(parser.errorText(), 2);
    if (parser.isSet(QStringLiteral("help"))) {
        // showHelp() exits the process without unwinding run(), so the keeper's destructor would
        // not run.
        keeper.dismiss();
        parser.showHelp(0);
    }
    if (!parser.positionalArguments().isEmpty())
        return complain(QStringLiteral("--pick takes no colors: %1").arg(parser.positionalArguments().join(u' ')), 2);
    const QString notation = parser.value(QStringLiteral("format"));
    // Black serves as a trial, so a bad name fails before the picker starts, and the dereference
    // after the pick cannot meet an empty value.
    if (!formatted(0, notation))
        return complain(QStringLiteral("Unknown notation \"%1\"; --format takes %2.")
                            .arg(notation, notations().join(QLatin1String(", "))), 2);
    if (toolkit::consoleMode())
        return complain(QStringLiteral("There is no display to pick a color from."));

    auto *gui = static_cast<QGuiApplication *>(app.get());
    gui->setQuitOnLastWindowClosed(false);
    ScreenPicker picker;
    QEventLoop loop;
    // Empty means no pick; 0 is a color, black.
    std::optional<int> color;
    QString failure;
    QObject::connect(&picker, &ScreenPicker::picked, &loop, [&](int number) {
        color = number;
        loop.quit();
    });
    QObject::connect(&picker, &ScreenPicker::cancelled, &loop, &QEventLoop::quit);
    QObject::connect(&picker, &ScreenPicker::unavailable, &loop, [&](const QString &message) {
        failure = message;
        loop.quit();
    });
    picker.start();
    // A signal sent from within start() quits a loop that is not running yet, which has no effect;
    // exec() would then wait for nothing.
    if (picker.running())
        loop.exec();
    if (!failure.isEmpty())
        return complain(failure);
    if (!color)
        return 1;

    const QString text = *formatted(*color, notation);
    screenPick::savePicks(screenPick::withPick(screenPick::savedPicks(), *color));
    const QByteArray line = (text + u'\n').toUtf8();
    // Printed and flushed before the clipboard is tried: if that fails, the line is out and the
    // status is 1.
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fflush(stdout);
    if (!keeper.keep(text))
        return complain(QStringLiteral("The color could not be put on the clipboard."));
    return 0;
}

} // namespace pickCommand
