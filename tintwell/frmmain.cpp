#include "frmmain.h"

frmMain::frmMain(QWidget *parent) : QMainWindow(parent)
{
    setObjectName("frmMain");
    setWindowTitle("Tintwell");
    resize(342, 280);
}
