/*
 * Declares the main window of a Qt color tool, which holds one color in several notations next to
 * a sample page with its own text, link, visited link and background colors. Field, slider,
 * palette and panel events each have a handler, and private helpers that take a source, a slider
 * or a button serve the handlers that differ only in that argument. A color travels as separate
 * red, green and blue values, and a notation::Source tells updateColor which view the new value
 * comes from. Flags shared across the handlers mark changes in progress, so they must return to
 * false once the work is done.
 */
#pragma once

#include <QMainWindow>
#include <QStringList>
#include <memory>

#include "colortables.h"
#include "notation.h"
#include "samplepage.h"
#include "vision.h"

class CssColorPanel;
class OklchPanel;
class QAction;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollBar;
class QToolButton;
class PalettePanel;
class PickPanel;
class frmAbout;
namespace colorViews {
// Named only as a reference parameter of writeViews here, so the full definition is needed just
// where a Texts is built or read.
struct Texts;
}

class frmMain : public QMainWindow
{
    Q_OBJECT
public:
    // The data files are read from dataFolder, or where dataFiles::folder finds them when it is empty.
    explicit frmMain(const QString &dataFolder = QString(), QWidget *parent = nullptr);
    // Must be defined where frmAbout is a complete type, because destroying the unique_ptr member
    // deletes it. An inline default here would fail to compile, as the header only
    // forward-declares that class.
    ~frmMain() override;

    // Raised by code as well as by the user; both are false at rest.
    bool internChange = false;
    bool someChange = false;

    QList<colorTables::NamedColor> namedColors;
    QStringList namesOfColor;
    QList<colorTables::PaletteColor> netscapePalette;
    QList<colorTables::PaletteColor> windowsPalette;

    colorTables::PaletteColor sampleTextRgb;
    colorTables::PaletteColor sampleBackRgb;
    colorTables::PaletteColor sampleLinkRgb;
    colorTables::PaletteColor sampleVLinkRgb;

    // The argument names the view to read, so a caller must pass the one that holds the new value;
    // the other views are targets.
    void updateColor(notation::Source source);

    int checkRange(double value, notation::Source notation);
    void loadPalettes();
    void loadColorNames();
    // Returns nothing, so a caller learns the outcome only through the three references. Set them
    // to known values before the call.
    void findColorByName(const QString &name, int &red, int &green, int &blue) const;
    void collectColorNames(QStringList &list, int red, int green, int blue) const;
    bool isNetscapeColor(int red, int green, int blue) const;
    bool isWindowsColor(int red, int green, int blue) const;
    // Works in place on doubles and is const: the caller's three values are overwritten while the
    // window's own state stays as it was. Keep a copy if the unsnapped color is still needed.
    void snapToNetscape(double &red, double &green, double &blue) const;
    void snapToWindows(double &red, double &green, double &blue) const;
    void moveLockedSliders(int value);

    // These handlers are ordinary methods, not declared as slots, so the string-based SLOT() form
    // and connection by object name cannot find them. Connect them by member pointer or through a
    // lambda.
    void redByte_Change();
    void greenByte_Change();
    void blueByte_Change();
    void redPercent_Change();
    void greenPercent_Change();
    void bluePercent_Change();
    void redHex_Change();
    void greenHex_Change();
    void blueHex_Change();
    void redByte_LostFocus();
    void greenByte_LostFocus();
    void blueByte_LostFocus();
    void redPercent_LostFocus();
    void greenPercent_LostFocus();
    void bluePercent_LostFocus();
    void redHex_LostFocus();
    void greenHex_LostFocus();
    void blueHex_LostFocus();
    void txtRgbName_LostFocus();

    void redSlide_Change();
    void greenSlide_Change();
    void blueSlide_Change();

    void chkNetscape_Click();
    void chkWindows_Click();

    void applySampleColors();
    void txtText_DragDrop(QWidget *source);
    void txtLink_DragDrop(QWidget *source);
    void txtVLink_DragDrop(QWidget *source);
    void picBack_DragDrop(QWidget *source);
    void colShow_DragDrop(QWidget *source);
    void picBack_MouseUp(Qt::MouseButton button);
    void txtText_MouseUp(Qt::MouseButton button);
    void txtLink_MouseUp(Qt::MouseButton button);
    void txtVLink_MouseUp(Qt::MouseButton button);
    void mnuEditCopyCSS_Click();
    void mnuEditCopyHTML_Click();
    void mnuEditCopyCustom_Click();
    void mnuEditSetDef_Click();
    void mnuEditCheckContrast_Click();
    // Receives the chosen entry because mnuEditSimulate is a submenu with several possible items,
    // unlike the neighboring commands that are single actions.
    void mnuEditSimulate_Click(QAction *item);
    void mnuEditSuggestLinks_Click();
    void picBack_MenuKey(QPoint at);

    void cmdPickColor_Click();
    void pickPanel_ColorChosen(int colorNumber);
    void txtCssColor_Entered(int red, int green, int blue);
    void oklchPanel_ColorChosen(int red, int green, int blue);
    void palettePanel_AddRequested();
    // Alpha arrives as a separate argument, whereas pickPanel_ColorChosen gets a color number
    // alone.
    void palettePanel_ColorChosen(int colorNumber, double alpha);
    void mnuQuestionInfo_Click();
    void mnuQuestionAbout_Click();
    void mnuFileExit_Click();

private:
    void setUpTitleBar();
    void buildControls();
    void buildSamplePage();
    void buildBelowControls();
    void buildMenus();
    void setUpWindow();
    void connectHandlers();
    void formLoad();

    // Takes a pointer to member, so one helper can serve each field. The handler passed in must be
    // a frmMain method without arguments that returns void.
    void watchFocus(QLineEdit *field, void (frmMain::*lostFocus)());
    // Gets no source, so it cannot tell which notation was edited; that is passed only to
    // notationLostFocus.
    void notationChange();
    void notationLostFocus(notation::Source notation);
    // Results are doubles because a percentage need not land on a whole byte: 50 percent of 255 is
    // 127.5. writeViews takes ints, so the fraction has to be settled between the two calls.
    void readSource(notation::Source source, double &red, double &green, double &blue);
    void writeViews(const colorViews::Texts &texts, int red, int green, int blue);
    void sliderChange(QScrollBar *slider);
    // The flag tells which of the two palettes the box stands for, so it has to match the button
    // passed with it.
    void paletteClick(QToolButton *box, bool netscape);
    void showMessage(const QString &text);
    // The caller selects the role by passing the color member itself, for example sampleLinkRgb
    // for a drop on the link text. As the reference is not const, the helper can change that
    // member directly.
    void dropOnRole(QWidget *source, colorTables::PaletteColor &member);
    void mouseUp(Qt::MouseButton button);
    void showSamples();

    // The constructor parameter has the same name and hides this member inside the constructor,
    // where only this->dataFolder reaches the member.
    QString dataFolder;
    // True while updateColor runs: a message box it shows moves the focus, and that must not
    // start a second update of the same edit.
    bool updating = false;
    // How the sample page is drawn; the sample colors themselves never change with it.
    vision::Deficiency simulation = vision::Deficiency::Normal;
    int dialogColor = 0;

    // This and the widget and action pointers below start as null and do not own their targets.
    // Code that can run during construction must not use one before it has been assigned.
    QWidget *client = nullptr;
    QGroupBox *rgbByte = nullptr;
    QGroupBox *rgbPercent = nullptr;
    QGroupBox *rgbHex = nullptr;
    QGroupBox *rgbName = nullptr;
    QGroupBox *rgbSetSpace = nullptr;

    QLineEdit *redByte = nullptr;
    QLineEdit *greenByte = nullptr;
    QLineEdit *blueByte = nullptr;
    QLineEdit *byteShow = nullptr;
    QLineEdit *redPercent = nullptr;
    QLineEdit *greenPercent = nullptr;
    QLineEdit *bluePercent = nullptr;
    QLineEdit *percentShow = nullptr;
    QLineEdit *redHex = nullptr;
    QLineEdit *greenHex = nullptr;
    QLineEdit *blueHex = nullptr;
    QLineEdit *hexShow = nullptr;
    QLineEdit *txtRgbName = nullptr;
    QLineEdit *txtRgbMore = nullptr;

    QToolButton *chkNetscape = nullptr;
    QToolButton *chkWindows = nullptr;
    QToolButton *slideLock = nullptr;
    QFrame *colShow = nullptr;

    QScrollBar *redSlide = nullptr;
    QScrollBar *greenSlide = nullptr;
    QScrollBar *blueSlide = nullptr;
    QFrame *Line1 = nullptr;
    QFrame *Line2 = nullptr;
    QFrame *Line3 = nullptr;
    QPushButton *cmdPickColor = nullptr;

    // Below the original controls.
    CssColorPanel *cssColorPanel = nullptr;
    // Beside the original controls.
    OklchPanel *oklchPanel = nullptr;

    SamplePage *picBack = nullptr;
    PickPanel *pickPanel = nullptr;
    PalettePanel *palettePanel = nullptr;
    QLabel *txtText = nullptr;
    QLabel *txtLink = nullptr;
    QLabel *txtVLink = nullptr;

    QMenu *mnuFile = nullptr;
    QAction *mnuFileExit = nullptr;
    QMenu *mnuEdit = nullptr;
    QAction *mnuEditCopyCSS = nullptr;
    QAction *mnuEditCopyHTML = nullptr;
    QAction *mnuEditCopyCustom = nullptr;
    QAction *mnuEditSep = nullptr;
    QAction *mnuEditCustomSep = nullptr;
    QAction *mnuEditSetDef = nullptr;
    QAction *mnuEditContrastSep = nullptr;
    QAction *mnuEditCheckContrast = nullptr;
    QMenu *mnuEditSimulate = nullptr;
    QAction *mnuEditSuggestLinks = nullptr;
    QMenu *mnuSample = nullptr;
    QMenu *mnuQuestion = nullptr;
    QAction *mnuQuestionInfo = nullptr;
    QAction *mnuQuestionAbout = nullptr;

    // The one member here that owns its object through a smart pointer. Members are destroyed
    // before the QMainWindow base, so this window is gone before Qt deletes the remaining child
    // widgets.
    std::unique_ptr<frmAbout> about;
};
