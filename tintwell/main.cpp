#include <QApplication>

#include "frmmain.h"
#include "pickcommand.h"

int main(int argc, char *argv[])
{
    if (pickCommand::wanted(argc, argv))
        return pickCommand::run(argc, argv);
    QApplication app(argc, argv);
    app.setApplicationName("Tintwell");
    // An About window left open keeps the program running after the main window is closed.
    app.setQuitOnLastWindowClosed(true);
    frmMain form;
    form.show();
    return app.exec();
}
