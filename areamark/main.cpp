/*
 * Creates the application object before the window, as Qt widgets require, then runs the event
 * loop.
 */
#include <QApplication>

#include "areamark.h"

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    app.setApplicationName("Areamark");
    Areamark form;
    form.show();
    return app.exec();
}
