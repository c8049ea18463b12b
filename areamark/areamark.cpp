#include "areamark.h"

Areamark::Areamark(QWidget *parent) : QMainWindow(parent)
{
    setObjectName("Areamark");
    setWindowTitle("Areamark");
    resize(245, 210);
}
