/*
 * Answers a lone help or version option as text on standard output, or else builds the editor
 * window and runs its event loop. The choice is made from the raw arguments, since the two ways
 * need different application objects and a process can have only one at a time. The exit code is 1
 * when no application could be made or the text could not be written.
 */
#include <QApplication>
#include <QCommandLineParser>

#include "areamark.h"
#include "toolkit.h"

#include <cstdio>
#include <cstring>

namespace {

// --help or --version alone: answered without a window and without a display. Anything else
// on the command line is the picture's path, blanks and all.
bool answersOnly(int argc, char **argv)
{
    if (argc != 2)
        return false;
    // These spellings must stay among those the parser in answer knows; one it does not know would
    // get the help text.
    for (const char *option : {"--help", "-h", "--version", "-v"}) {
        if (std::strcmp(argv[1], option) == 0)
            return true;
    }
    return false;
}

int answer(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("areamark"));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Opens the image-map editor's window, with PICTURE (a GIF, JPEG, PNG or WebP picture) "
                       "when one is given. See areamark(1)."));
    const QCommandLineOption helpOption({QStringLiteral("h"), QStringLiteral("help")},
                                        QStringLiteral("Print this help and exit."));
    const QCommandLineOption versionOption({QStringLiteral("v"), QStringLiteral("version")},
                                           QStringLiteral("Print the version and exit."));
    parser.addOptions({helpOption, versionOption});
    parser.addPositionalArgument(QStringLiteral("PICTURE"),
                                 QStringLiteral("The picture to open; its name ends in .gif, .jpg, .jpeg, .jpe, .png "
                                                "or .webp."),
                                 QStringLiteral("[PICTURE]"));
    // parse only records what it finds, where process would print and exit by itself.
    parser.parse(app.arguments());
    const QByteArray text = parser.isSet(versionOption) ? QByteArray("areamark " AREAMARK_VERSION "\n")
                                                        : parser.helpText().toLocal8Bit();
    // A buffered write can succeed and its output still fail later, so the flush counts too.
    return std::fwrite(text.constData(), 1, size_t(text.size()), stdout) == size_t(text.size())
                   && std::fflush(stdout) == 0
               ? 0
               : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    if (answersOnly(argc, argv))
        return answer(argc, argv);
    // Declared before the window so that it is destroyed after it, as widgets need.
    const std::unique_ptr<QApplication> app = toolkit::windowApplication(argc, argv, "areamark");
    if (!app)
        return 1;
    app->setApplicationName("Areamark");
    Areamark form;
    form.show();
    return app->exec();
}
