#pragma once

// The platform layer of the kit: every dialog, box, clipboard and screen operation the programs
// use goes through here, so that tests can switch on the scripted double (testdouble.h) and
// no test ever blocks on a modal window.

#include <QColor>
#include <QString>
#include <optional>
#include <memory>

class QAction;
class QCoreApplication;
class QMenu;
class QWidget;

namespace toolkit {

enum class Buttons { Ok, YesNo };
enum class Icon { None, Warning };
enum class Answer { Ok, Yes, No };

// A modal message box. Line ends of any kind in the text show as one line break each.
// Without a display (console mode) the box is written to standard error as "title: text" and
// answers Ok, or Yes for a question.
Answer messageBox(const QString &text, Buttons buttons, Icon icon, const QString &title);

// A modal input box with an empty answer field. Cancel gives the empty text.
QString inputBox(const QString &prompt, const QString &title);

struct ColorResult
{
    enum Outcome { Chosen, Cancelled, Failed };
    Outcome outcome = Cancelled;
    int color = 0;                // colour number, when Chosen
    int errorNumber = 0;          // when Failed
    QString description;          // when Failed

    static ColorResult chosen(int color) { return {Chosen, color, 0, QString()}; }
    static ColorResult cancelled() { return {Cancelled, 0, 0, QString()}; }
    static ColorResult failed(int errorNumber, const QString &description)
    {
        return {Failed, 0, errorNumber, description};
    }
};

// The platform's colour dialog, modal to parent, opened in its full form.
ColorResult colorDialog(QWidget *parent);

// File dialogs. The filter is given as "description|pattern|description|pattern|"; a pattern
// may list several globs separated by ";". No question is asked before an existing file is
// chosen for saving. Cancel gives no path.
std::optional<QString> openFileDialog(QWidget *parent, const QString &filter,
                                      const QString &startFolder = QString());
std::optional<QString> saveFileDialog(QWidget *parent, const QString &filter,
                                      const QString &startFolder = QString());

// "HTML|*.htm;*.html|All Files|*.*|" gives "HTML (*.htm *.html);;All Files (*)".
QString qtFileFilter(const QString &filter);

void clipboardClear();
void clipboardSetText(const QString &text);

// Shows the menu at the mouse pointer and runs the chosen item. Returns that item, or nullptr.
QAction *popupMenu(QMenu *menu);

void beep();

// The folder that holds the running program, without a trailing separator.
QString programFolder();
// The program's arguments joined by single blanks.
QString commandLine();

// Console mode: no display, message boxes go to standard error.
void setConsoleMode(bool on);
bool consoleMode();
// True when a window system can be reached (DISPLAY or WAYLAND_DISPLAY is set).
bool displayAvailable();
// The application of a program whose only windows are message boxes: a QApplication on the
// display, or, without a display or when the one named does not answer (a stale DISPLAY), a
// core application in console mode.
std::unique_ptr<QCoreApplication> messageBoxApplication(int &argc, char **argv);

// Units: 1/1440 inch ("twips") and hundredths of a millimetre ("himetric"), converted through
// the screen's logical DPI (15 twips a pixel at 96 dpi): the primary screen's by default, or 96
// when there is none.
double logicalDpi();
int twipsToPixels(double twips, double dpi = logicalDpi());
double pixelsToTwips(int pixels, double dpi = logicalDpi());
int himetricToPixels(double himetric, double dpi = logicalDpi());
double pixelsToHimetric(int pixels, double dpi = logicalDpi());

// Colour numbers: red + 256 x green + 65536 x blue.
constexpr int colorNumber(int red, int green, int blue)
{
    return red + 256 * green + 65536 * blue;
}
int colorNumber(const QColor &color);
QColor colorFromNumber(int number);

} // namespace toolkit
