#include <QApplication>

#include "frmmain.h"

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    app.setApplicationName("Tintwell");
    frmMain form;
    form.show();
    return app.exec();
}
