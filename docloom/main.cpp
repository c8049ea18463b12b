#include <QCoreApplication>
#include <memory>

#include "commandline.h"
#include "modmain.h"
#include "toolkit.h"

int main(int argc, char *argv[])
{
    // Any argument makes a command-line run: its messages go to standard error.
    if (argc > 1) {
        QCoreApplication app(argc, argv);
        app.setApplicationName("Docloom");
        toolkit::setConsoleMode(true);
        return modMain::commandLineMain(app.arguments());
    }
    // Build scripts run the generator without a display: messages then go to standard error.
    const std::unique_ptr<QCoreApplication> app = toolkit::messageBoxApplication(argc, argv);
    app->setApplicationName("Docloom");
    return modMain::Main();
}
