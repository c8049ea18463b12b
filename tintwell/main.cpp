#include <QApplication>

#include "commandline.h"
#include "frmmain.h"
#include "pickcommand.h"
#include "toolkit.h"

int main(int argc, char *argv[])
{
    // A pick needs the screen, and a process of its own that keeps the clipboard.
    if (pickCommand::wanted(argc, argv))
        return pickCommand::run(argc, argv);
    // Colors printed for scripts need no display: no window toolkit is started for them.
    if (commandLine::wanted(argc, argv)) {
        QCoreApplication app(argc, argv);
        app.setApplicationName("tintwell");
        return commandLine::run(app.arguments());
    }
    const std::unique_ptr<QApplication> app = toolkit::windowApplication(argc, argv, "tintwell");
    if (!app)
        return 1;
    app->setApplicationName("Tintwell");
    frmMain form;
    form.show();
    return app->exec();
}
