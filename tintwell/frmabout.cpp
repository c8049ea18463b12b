/*
 * Builds a small white window of fixed size with a logo at the left and a text beside it;
 * everything is set once in the constructor.
 */
#include "frmabout.h"

#include <QFontDatabase>
#include <QLabel>

#include "abouttext.h"
#include "pictureicon.h"
#include "toolkit.h"

namespace {

// Changing the palette alone may show nothing: a child widget fills its own background only with
// autoFillBackground set.
void paintWhite(QWidget *widget)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, Qt::white);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

} // namespace

// CustomizeWindowHint drops the default title bar buttons, so that only the hints listed here
// apply and there is no minimize or maximize box. Qt::Window keeps it a window of its own even
// with a parent.
frmAbout::frmAbout(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                          | Qt::MSWindowsFixedSizeDialogHint),
      Picture1(new QLabel(this)),
      lblInfo(new QLabel(this))
{
    setObjectName("frmAbout");
    setWindowTitle("About");
    setWindowIcon(toolkit::windowIcon(":/icons/tintwell-%1.png", pictureIcon()));
    paintWhite(this);
    setFixedSize(toolkit::twipsToPixels(4608), toolkit::twipsToPixels(936));

    Picture1->setObjectName("Picture1");
    Picture1->setAccessibleName("Tintwell logo");
    Picture1->setGeometry(toolkit::twipsRect(120, 120, 855, 732));
    Picture1->setFrameShape(QFrame::NoFrame);
    Picture1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Picture1->setPixmap(toolkit::picture(":/pictures/logo.png", devicePixelRatioF()));
    paintWhite(Picture1);

    lblInfo->setObjectName("lblInfo");
    lblInfo->setGeometry(toolkit::twipsRect(1080, 120, 3492, 732));
    lblInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Plain text, so that no character of it is taken as markup.
    lblInfo->setTextFormat(Qt::PlainText);
    lblInfo->setWordWrap(true);
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSizeF(6.6);
    lblInfo->setFont(font);
    lblInfo->setText(aboutText::aboutBody());
    // A screen reader reads the text itself, not a title in its place.
    lblInfo->setAccessibleName(lblInfo->text());
    paintWhite(lblInfo);
}
