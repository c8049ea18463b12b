#include <QApplication>
#include <QCoreApplication>
#include <memory>

#include "modmain.h"
#include "toolkit.h"

int main(int argc, char *argv[])
{
    // Build scripts run the generator without a display: messages then go to standard error.
    std::unique_ptr<QCoreApplication> app;
    if (toolkit::displayAvailable()) {
        app = std::make_unique<QApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
        toolkit::setConsoleMode(true);
    }
    app->setApplicationName("Docloom");
    return modMain::Main();
}
