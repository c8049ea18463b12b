#pragma once

// The platform layer of the kit: every dialog, box, clipboard and screen operation the programs
// use goes through here, so that tests can switch on the scripted double (testdouble.h) and
// no test ever blocks on a modal window.

#include <QColor>
#include <QIcon>
#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <memory>

class QAction;
class QApplication;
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

// Why a text of a form dialog cannot be taken, in the words shown beside it; empty takes it.
using FormCheck = std::function<QString(const QString &text)>;

// One labelled text field of a form dialog and the text it opens with.
struct FormField
{
    FormField(const QString &label = {}, const QString &text = {}, const QStringList &choices = {},
              const FormCheck &check = {})
        : label(label), text(text), choices(choices), check(check)
    {
    }

    QString label;      // may carry an access key: "&Link:"
    QString text;
    // The dialog with a table shows these two; the one without takes every text as typed.
    QStringList choices; // offered in a list the field opens; none for a plain text field
    FormCheck check;    // none takes any text
};

// A modal dialog of labelled, prefilled text fields with OK and Cancel. OK gives the fields'
// texts in their order; Cancel and closing the dialog give nothing.
std::optional<QStringList> formDialog(const QString &title, const QList<FormField> &fields);

// A table of rows of texts below the fields of a form dialog, with buttons that add a row and
// remove the current one; every cell can be edited.
struct FormTable
{
    QString label;          // may carry an access key
    QStringList headings;   // one a column
    QList<QStringList> rows;
    QString addCaption;     // the buttons, with access keys
    QString removeCaption;
    // Why the rows cannot be taken, shown beside the table; rows left wholly empty are dropped first.
    std::function<QString(const QList<QStringList> &rows)> check;
};

struct FormAnswer
{
    QStringList texts;
    QList<QStringList> rows;
};

// The form dialog with a table. OK takes the texts and rows only when every check passes:
// otherwise the reasons stand beside their fields, the first such field takes the focus, and
// the dialog stays open.
std::optional<FormAnswer> formDialog(const QString &title, const QList<FormField> &fields, const FormTable &table);

// A modal box that lists items for the user to pick one, the first preselected. Returns the
// index of the chosen item; Cancel gives none.
std::optional<int> choiceBox(const QString &prompt, const QStringList &items, const QString &title);

// One row of a swatch box: what is colored, its color before and after (colour numbers), and a
// text beside each color.
struct SwatchRow
{
    QString label;
    int before = 0;
    QString beforeText;
    int after = 0;
    QString afterText;
};

// A modal box with a text above a table of colors, before and after under their headings, and
// OK and Cancel. True on OK; Cancel, Escape and the close box give false.
bool swatchBox(const QString &text, const QString &beforeHeading, const QString &afterHeading,
               const QList<SwatchRow> &rows, const QString &title);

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
                                      const QString &startFolder = QString(), const QString &title = QString());
std::optional<QString> saveFileDialog(QWidget *parent, const QString &filter,
                                      const QString &startFolder = QString());

// "HTML|*.htm;*.html|All Files|*.*|" gives "HTML (*.htm *.html);;All Files (*)".
QString qtFileFilter(const QString &filter);

void clipboardClear();
void clipboardSetText(const QString &text);

// Text left on the clipboard by a program that ends at once (a command-line run). The
// clipboard of X11 lives only as long as its owner, so a small process of our own keeps it
// until another program takes the clipboard; a clipboard manager does so at once.
class ClipboardKeeper
{
public:
    // Starts the keeper: call it in main before the application exists, with main's arguments
    // (they must outlive the keeper's start). Without a display it starts nothing.
    ClipboardKeeper(int argc, char **argv);
    ~ClipboardKeeper();
    ClipboardKeeper(const ClipboardKeeper &) = delete;
    ClipboardKeeper &operator=(const ClipboardKeeper &) = delete;

    // Hands the text over; true once it is on the clipboard. The keeper stays behind.
    bool keep(const QString &text);
    // Sends the keeper away without touching the clipboard.
    void dismiss();

private:
    int textPipe = -1;
    int readyPipe = -1;
};

// Shows the menu at the mouse pointer, or at a point given in screen coordinates, and runs the
// chosen item. Returns that item, or nullptr.
QAction *popupMenu(QMenu *menu, std::optional<QPoint> at = std::nullopt);

// Marks a control whose left press starts a drag. A modal window that opens while a press is on
// its way to a control (Qt moves the focus first, and a field may show a message on losing it)
// takes the release of that press, and the press arrives once the window has closed: it is then
// finished as a click, and a control marked here does not get it at all, as its button is up.
void pressStartsDrag(QWidget *control);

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
// The application of a program with a window, on the display; without a display, or when the
// one named does not answer, nothing, and one line on standard error that says so, beginning
// with the program's name ("areamark: "). A platform asked for in QT_QPA_PLATFORM that needs
// no display (offscreen) is started as it is.
std::unique_ptr<QApplication> windowApplication(int &argc, char **argv, const char *program);

// Units: 1/1440 inch ("twips") and hundredths of a millimetre ("himetric"), converted through
// the screen's logical DPI (15 twips a pixel at 96 dpi): the primary screen's by default, or 96
// when there is none.
double logicalDpi();
int twipsToPixels(double twips, double dpi = logicalDpi());
// A place and size given in twips, in pixels.
QRect twipsRect(int left, int top, int width, int height, double dpi = logicalDpi());
double pixelsToHimetric(int pixels, double dpi = logicalDpi());

// Pictures for screens of any density. PATH is a picture at its own size; a file beside it with
// "@2x" before the extension, twice as large, is drawn at a device pixel ratio of 2 instead of
// the picture scaled up. A missing @2x file leaves the picture alone. SIZE is the picture's own
// size, so that no file is read before the picture is drawn.
void addPicture(QIcon &icon, const QString &path, const QSize &size, QIcon::State state = QIcon::Off);
// The picture for a screen of the given device pixel ratio (a widget's devicePixelRatioF()).
QPixmap picture(const QString &path, qreal ratio);
// A window icon from files made at the icon theme's sizes; PATTERN holds "%1" for the size, added
// to ICON (an icon of the caller's own engine, or an empty one). It offers 16, 32 and 64 pixels,
// what a title bar and a task switcher take at device pixel ratios 1 and 2: the window system is
// handed every size at start-up, and the larger theme sizes would only slow the window's first
// appearance.
QIcon windowIcon(const QString &pattern, QIcon icon = QIcon());

// Colour numbers: red + 256 x green + 65536 x blue.
constexpr int colorNumber(int red, int green, int blue)
{
    return red + 256 * green + 65536 * blue;
}
int colorNumber(const QColor &color);
QColor colorFromNumber(int number);

} // namespace toolkit
