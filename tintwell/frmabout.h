#pragma once

#include <QWidget>

class QLabel;

// The About window: the logo and who made the program. It has no handlers and no buttons; the
// user closes it with the close box. Whoever shows it decides how long it lives.
class frmAbout : public QWidget
{
    Q_OBJECT
public:
    explicit frmAbout(QWidget *parent = nullptr);

private:
    QLabel *Picture1;
    QLabel *lblInfo;
};
