/*
 * Keeps one current color in step across many views, each of which can also set it, and four
 * sample colors beside it. A change ends in updateColor(): readSource() takes three channels from
 * the view that changed, checkRange() limits them and writeViews() writes them everywhere. Three
 * flags hold this together: internChange silences handlers while the program writes, someChange
 * marks typed text not yet applied, and updating bars a second update inside a running one. The
 * sample colors and the simulated vision are painted through showSamples(). The constructor builds
 * the controls first, then the menus, the connections and the first color.
 */
#include "frmmain.h"

#include "abouttext.h"
#include "colorviews.h"
#include "contrast.h"
#include "csscolorpanel.h"
#include "datafiles.h"
#include "focuswatcher.h"
#include "frmabout.h"
#include "linkcolors.h"
#include "oklchpanel.h"
#include "pictureicon.h"
#include "palettepanel.h"
#include "pickpanel.h"
#include "samplemenu.h"
#include "styleexport.h"
#include "textfit.h"
#include "toolkit.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QApplication>
#include <QFrame>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>

using namespace notation;

namespace {

// Both the window's title and the caption of its message boxes.
const QString programTitle = QStringLiteral("Tintwell");
// Where the OKLCH plane begins, past the frame "RGB".
constexpr int oklchLeft = 5184;

// Places and sizes are given in 1/1440 inch relative to the container.
void place(QWidget *widget, int left, int top, int width, int height)
{
    widget->setGeometry(toolkit::twipsRect(left, top, width, height));
}

// A frame whose caption sits on its top line, so that the frame holds the whole of its fields.
class CaptionFrame : public QGroupBox
{
public:
    using QGroupBox::QGroupBox;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QFontMetrics metrics = fontMetrics();
        // Half the font's pixel size puts the line near the middle of the caption: a 11 pixel font
        // gives 5.
        const int lineTop = fontInfo().pixelSize() / 2;
        // The caption stands 6 pixels in, with 2 pixels of free line each side.
        const QRect caption(6, 0, metrics.horizontalAdvance(title()) + 4, metrics.height());
        // The caption's rectangle is cut out of the clip region, so the frame's line breaks there
        // without a background having to be painted over it. Clipping must be off again before the
        // text is drawn, or the text would be cut away with the line.
        painter.setClipRegion(QRegion(rect()) - QRegion(caption));
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawRect(rect().adjusted(0, lineTop, -1, -1));
        painter.setClipping(false);
        style()->drawItemText(&painter, caption.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignTop,
                              palette(), isEnabled(), title(), QPalette::WindowText);
    }
};

// The parent owns the new box through Qt's object tree, as it owns what the helpers below create;
// the pointers they return are not to be deleted.
QGroupBox *groupBox(QWidget *parent, const char *name, const QString &caption, int left, int top,
                    int width, int height)
{
    auto *box = new CaptionFrame(caption, parent);
    box->setObjectName(name);
    box->setAccessibleName(caption);
    place(box, left, top, width, height);
    return box;
}

// The top is fixed at 240 within the frame, so the fields of a frame stand in one row. A
// background left out arrives as an invalid QColor, and the field then keeps the platform's own. A
// field that is not editable is read-only rather than disabled, so its text can still be selected
// and copied.
QLineEdit *textField(QWidget *parent, const char *name, const QString &accessibleName, int left,
                     int width, int height, const QString &text, bool editable,
                     const QColor &background = QColor())
{
    auto *field = new QLineEdit(text, parent);
    field->setObjectName(name);
    field->setAccessibleName(accessibleName);
    field->setReadOnly(!editable);
    if (background.isValid()) {
        QPalette palette = field->palette();
        palette.setColor(QPalette::Base, background);
        field->setPalette(palette);
    }
    place(field, left, 240, width, height);
    return field;
}

// A check box drawn as a picture: the icon carries one picture for the unchecked and one for the
// checked state, and Qt picks by the state. The button has no text, so the tip also serves as its
// accessible name.
QToolButton *pictureCheck(QWidget *parent, const char *name, const QString &tip, const QString &off,
                          const QString &on)
{
    auto *box = new QToolButton(parent);
    box->setObjectName(name);
    box->setToolTip(tip);
    box->setAccessibleName(tip);
    box->setCheckable(true);
    QIcon icon = pictureIcon();
    toolkit::addPicture(icon, off, QSize(16, 16), QIcon::Off);
    toolkit::addPicture(icon, on, QSize(16, 16), QIcon::On);
    box->setIcon(icon);
    box->setIconSize(QSize(16, 16));
    // By default a tool button takes the focus by Tab and not by a click. With StrongFocus a click
    // moves the focus too, so a field with a typed but unapplied text is left before the box
    // toggles.
    box->setFocusPolicy(Qt::StrongFocus);
    return box;
}

// The range is that of a color channel, so a value read back from a slider needs no further limit.
// Code below relies on this when it narrows slider values to quint8.
QScrollBar *slider(QWidget *parent, const char *name, const QString &accessibleName, int left)
{
    auto *bar = new QScrollBar(Qt::Vertical, parent);
    bar->setObjectName(name);
    bar->setAccessibleName(accessibleName);
    bar->setRange(0, 255);
    bar->setSingleStep(1);
    bar->setPageStep(10);
    bar->setValue(0);
    // The channel follows the thumb when it is let go, not on every move.
    bar->setTracking(false);
    bar->setFocusPolicy(Qt::StrongFocus);
    place(bar, left, 360, 255, 2412);
    return bar;
}

// A colored tick under a slider, one device pixel wide whatever the resolution, while its place
// and height follow the 1/1440 inch layout. It spans 2760 to 2880, and 2880 is where the lock
// button begins.
QFrame *mark(QWidget *parent, const char *name, const QString &accessibleName, int x,
             const QColor &color)
{
    auto *line = new QFrame(parent);
    line->setObjectName(name);
    line->setAccessibleName(accessibleName);
    line->setGeometry(toolkit::twipsToPixels(x), toolkit::twipsToPixels(2760), 1,
                      toolkit::twipsToPixels(120));
    // A child widget does not paint its Window color unless asked to; without this the palette set
    // below would have no visible effect.
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, color);
    line->setPalette(palette);
    return line;
}

// Changes the palette alone. What makes the color visible is the widget filling its own
// background, as colShow is told to do where it is built.
void paintBackground(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    widget->setPalette(palette);
}

// The object name is more than a label: buildMenus() keys the captions of the mirrored menu by
// these names, so renaming an item here means renaming its key there.
QAction *menuItem(QMenu *menu, const char *name, const QString &caption)
{
    QAction *action = menu->addAction(caption);
    action->setObjectName(name);
    return action;
}

} // namespace

// An empty folder means that the data files are looked for from the program's own folder. The
// order of the steps matters: the sample page takes the swatch that buildControls() made,
// setUpWindow() measures the menu bar and chains the panels' controls, and formLoad() comes last
// because it writes a color into all that was built.
frmMain::frmMain(const QString &folder, QWidget *parent)
    : QMainWindow(parent),
      dataFolder(folder.isEmpty() ? dataFiles::folder(toolkit::programFolder()) : folder)
{
    setObjectName("frmMain");
    setUpTitleBar();
    buildControls();
    buildSamplePage();
    buildBelowControls();
    buildMenus();
    setUpWindow();
    connectHandlers();
    formLoad();
}

frmMain::~frmMain() = default;

void frmMain::buildControls()
{
    client = new QWidget(this);
    client->setObjectName("client");
    // The platform's font at the size the window was laid out for; the links keep their own.
    // Set before the controls exist, so that each is laid out once.
    QFont font = QApplication::font();
    font.setPointSizeF(8.25);
    client->setFont(font);
    // The original client area, grown downwards by the rows added below its controls.
    client->setFixedSize(toolkit::twipsToPixels(5124),
                         toolkit::twipsToPixels(4200 + CssColorPanel::heightTwips + 60 + PickPanel::heightTwips
                                                + PalettePanel::heightTwips));
    // The OKLCH plane stands to the right of the original controls.
    client->setFixedWidth(toolkit::twipsToPixels(oklchLeft + OklchPanel::widthTwips + 120));
    setCentralWidget(client);

    const QColor lightGrey(0xE0, 0xE0, 0xE0);
    const QColor white(0xFF, 0xFF, 0xFF);

    // The frames for bytes, percentages and hexadecimal share one layout: three entry fields, then
    // a read-only field with the joined text. Entry fields are 375 wide at steps of 360, so
    // neighbours overlap by 15, which is one pixel at 96 dpi.
    rgbByte = groupBox(client, "rgbByte", "RGB Value for CSS", 120, 120, 3135, 615);
    redByte = textField(rgbByte, "redByte", "Red, RGB value for CSS", 120, 375, 285, "0", true);
    greenByte = textField(rgbByte, "greenByte", "Green, RGB value for CSS", 480, 375, 285, "0", true);
    blueByte = textField(rgbByte, "blueByte", "Blue, RGB value for CSS", 840, 375, 285, "0", true);
    byteShow = textField(rgbByte, "byteShow", "RGB value for CSS", 1320, 1695, 285, "", false, lightGrey);

    rgbPercent = groupBox(client, "rgbPercent", "RGB Percentage for CSS", 120, 840, 3135, 615);
    redPercent = textField(rgbPercent, "redPercent", "Red, RGB percentage for CSS", 120, 375, 285, "0", true);
    greenPercent = textField(rgbPercent, "greenPercent", "Green, RGB percentage for CSS", 480, 375, 285, "0", true);
    bluePercent = textField(rgbPercent, "bluePercent", "Blue, RGB percentage for CSS", 840, 375, 285, "0", true);
    percentShow = textField(rgbPercent, "percentShow", "RGB percentage for CSS", 1320, 1695, 285, "", false, lightGrey);

    rgbHex = groupBox(client, "rgbHex", "RGB Hexadecimal for HTML", 120, 1560, 3135, 615);
    redHex = textField(rgbHex, "redHex", "Red, RGB hexadecimal for HTML", 120, 375, 285, "0", true, white);
    greenHex = textField(rgbHex, "greenHex", "Green, RGB hexadecimal for HTML", 480, 375, 285, "0", true, white);
    blueHex = textField(rgbHex, "blueHex", "Blue, RGB hexadecimal for HTML", 840, 375, 285, "0", true, white);
    hexShow = textField(rgbHex, "hexShow", "RGB hexadecimal for HTML", 1320, 1695, 285, "", false, lightGrey);

    rgbName = groupBox(client, "rgbName", "Name", 120, 2280, 3132, 612);
    // This field can be typed into and is a source of its own, srcName; the one beside it just
    // lists further names.
    txtRgbName = textField(rgbName, "txtRgbName", "Color name", 120, 1332, 288, "", true);
    txtRgbMore = textField(rgbName, "txtRgbMore", "Further names of the color", 1560, 1452, 288, "", false, lightGrey);

    // The two palette boxes work in both directions. writeViews() checks a box when the current
    // color belongs to its palette, and a user who checks it moves the current color into that
    // palette; see paletteClick().
    chkNetscape = pictureCheck(client, "chkNetscape", "Netscape Color Cube",
                               ":/pictures/netscape_off.png", ":/pictures/netscape_on.png");
    place(chkNetscape, 3360, 240, 375, 375);
    chkWindows = pictureCheck(client, "chkWindows", "Windows Default 16",
                              ":/pictures/windows_off.png", ":/pictures/windows_on.png");
    place(chkWindows, 3360, 720, 375, 375);

    // The swatch shows the current color and is also one end of a drag: dropped on a part of the
    // sample page it colors that part, and a part dropped on it becomes the current color.
    colShow = new QFrame(client);
    colShow->setObjectName("colShow");
    colShow->setAccessibleName("Color swatch");
    colShow->setFrameStyle(QFrame::Box | QFrame::Plain);
    colShow->setAutoFillBackground(true);
    colShow->setFocusPolicy(Qt::StrongFocus);
    place(colShow, 3360, 1200, 375, 1692);

    // The frame ends at 3840 + 1215 = 5055, just short of oklchLeft at 5184. A wider frame would
    // run into the OKLCH plane.
    rgbSetSpace = groupBox(client, "rgbSetSpace", "RGB", 3840, 120, 1215, 3972);
    redSlide = slider(rgbSetSpace, "redSlide", "Red slider", 120);
    greenSlide = slider(rgbSetSpace, "greenSlide", "Green slider", 480);
    blueSlide = slider(rgbSetSpace, "blueSlide", "Blue slider", 840);
    Line1 = mark(rgbSetSpace, "Line1", "Red mark", 240, QColor(0xFF, 0, 0));
    Line2 = mark(rgbSetSpace, "Line2", "Green mark", 600, QColor(0, 0xFF, 0));
    Line3 = mark(rgbSetSpace, "Line3", "Blue mark", 960, QColor(0, 0, 0xFF));
    slideLock = pictureCheck(rgbSetSpace, "slideLock", "Lock sliding", ":/pictures/lock_off.png",
                             ":/pictures/lock_on.png");
    place(slideLock, 120, 2880, 972, 372);

    cmdPickColor = new QPushButton("Pick color...", rgbSetSpace);
    cmdPickColor->setObjectName("cmdPickColor");
    cmdPickColor->setAccessibleName(cmdPickColor->text());
    place(cmdPickColor, 120, 3480, 972, 432);

    // The frame "RGB" ends at 120 + 3972 = 4092 and the sample page at 3000 + 1092 = 4092, so a
    // top of 4200 leaves a gap of 108 under both.
    cssColorPanel = new CssColorPanel(client);
    place(cssColorPanel, 120, 4200, 4935, CssColorPanel::heightTwips);

    oklchPanel = new OklchPanel(client);
    place(oklchPanel, oklchLeft, 120, OklchPanel::widthTwips, OklchPanel::heightTwips);
}

// The tops repeat the sums from which buildControls() takes the height of client: the pick panel
// begins at 4200 + 1320 + 60 = 5580, and the palette panel right below it. A change to one sum has
// to be made in the other as well, or the last panel is cut off or leaves an empty strip.
void frmMain::buildBelowControls()
{
    pickPanel = new PickPanel(client->font(), client);
    place(pickPanel, 0, 4200 + CssColorPanel::heightTwips + 60, 5124, PickPanel::heightTwips);
    palettePanel = new PalettePanel(client->font(), QString(), client);
    place(palettePanel, 0, 4200 + CssColorPanel::heightTwips + 60 + PickPanel::heightTwips, 5124,
          PalettePanel::heightTwips);
}

// Needs colShow, so it runs after buildControls(). The three labels belong to the page; the window
// keeps their pointers because colShow_DragDrop() tells by them which part of the page was
// dragged.
void frmMain::buildSamplePage()
{
    picBack = new SamplePage(client);
    paintBackground(picBack, Qt::white);
    place(picBack, 120, 3000, 3615, 1092);
    txtText = picBack->txtText;
    txtLink = picBack->txtLink;
    txtVLink = picBack->txtVLink;
    picBack->addSwatch(colShow);
}

void frmMain::buildMenus()
{
    mnuFile = menuBar()->addMenu("&File");
    mnuFile->setObjectName("mnuFile");
    mnuFileExit = menuItem(mnuFile, "mnuFileExit", "E&xit");

    // Only the sample page's pop-up shows this menu; the menu bar never does.
    mnuEdit = new QMenu("&Edit", this);
    mnuEdit->setObjectName("mnuEdit");
    mnuEditCopyCSS = menuItem(mnuEdit, "mnuEditCopyCSS", "Copy as CSS");
    mnuEditCopyHTML = menuItem(mnuEdit, "mnuEditCopyHTML", "Copy as HTML");
    mnuEditSep = mnuEdit->addSeparator();
    mnuEditSep->setObjectName("mnuEditSep");
    mnuEditSetDef = menuItem(mnuEdit, "mnuEditSetDef", "Set Default");
    mnuEditCustomSep = mnuEdit->addSeparator();
    mnuEditCustomSep->setObjectName("mnuEditCustomSep");
    mnuEditCopyCustom = menuItem(mnuEdit, "mnuEditCopyCustom", "Copy as CSS Custom Properties");
    mnuEditContrastSep = mnuEdit->addSeparator();
    mnuEditContrastSep->setObjectName("mnuEditContrastSep");
    mnuEditCheckContrast = menuItem(mnuEdit, "mnuEditCheckContrast", "Check Contrast");
    mnuEditSimulate = mnuEdit->addMenu("Simulate");
    mnuEditSimulate->setObjectName("mnuEditSimulate");
    mnuEditSimulate->menuAction()->setObjectName("mnuEditSimulateMenu");
    // An action group is exclusive by default, so choosing one vision unchecks the one before it.
    // The group is local to this method, which is why its signal is connected here and not in
    // connectHandlers().
    auto *visions = new QActionGroup(this);
    const std::pair<const char *, vision::Deficiency> items[] = {
        {"mnuEditSimulateNormal", vision::Deficiency::Normal},
        {"mnuEditSimulateProtanopia", vision::Deficiency::Protanopia},
        {"mnuEditSimulateDeuteranopia", vision::Deficiency::Deuteranopia},
        {"mnuEditSimulateTritanopia", vision::Deficiency::Tritanopia},
        {"mnuEditSimulateAchromatopsia", vision::Deficiency::Achromatopsia}};
    for (const auto &[name, deficiency] : items) {
        QAction *item = menuItem(mnuEditSimulate, name, vision::name(deficiency));
        item->setCheckable(true);
        // The check mark starts from the simulation member, so the menu agrees with what
        // showSamples() paints at the start.
        item->setChecked(deficiency == simulation);
        // The enumerator travels in the action as an int, and mnuEditSimulate_Click() casts it
        // back; one handler thus serves all the visions.
        item->setData(int(deficiency));
        visions->addAction(item);
    }
    // triggered comes from a user's choice and not from setChecked(), so marking the first item
    // above repaints nothing.
    connect(visions, &QActionGroup::triggered, this, &frmMain::mnuEditSimulate_Click);
    mnuEditSuggestLinks = menuItem(mnuEdit, "mnuEditSuggestLinks", "Suggest Link Colors");

    mnuQuestion = menuBar()->addMenu("&?");
    mnuQuestion->setObjectName("mnuQuestion");
    mnuQuestionInfo = menuItem(mnuQuestion, "mnuQuestionInfo", "&Info");
    mnuQuestionAbout = menuItem(mnuQuestion, "mnuQuestionAbout", "&About");
    mnuQuestionAbout->setShortcut(QKeySequence(Qt::Key_F1));

    // The pop-up's commands, reached from the menu bar too.
    const QHash<QString, QString> captions{
        {"mnuEditCopyCSS", "Copy as &CSS"},
        {"mnuEditCopyHTML", "Copy as &HTML"},
        {"mnuEditSetDef", "Set &Default"},
        {"mnuEditCopyCustom", "Copy as CSS Custom &Properties"},
        {"mnuEditCheckContrast", "Check C&ontrast"},
        {"mnuEditSimulateMenu", "&Simulate"},
        {"mnuEditSimulateNormal", "&Normal Vision"},
        {"mnuEditSimulateProtanopia", "&Protanopia"},
        {"mnuEditSimulateDeuteranopia", "&Deuteranopia"},
        {"mnuEditSimulateTritanopia", "&Tritanopia"},
        {"mnuEditSimulateAchromatopsia", "&Achromatopsia"},
        {"mnuEditSuggestLinks", "Suggest &Link Colors"}};
    // Runs once mnuEdit is complete and mnuQuestion is there to insert before, which makes the bar
    // read File, Sample, ?. The access keys differ within each menu: C, H, D, P, O, S and L in the
    // menu itself, and N, P, D, T and A under Simulate. A new item needs a letter that is still
    // free in its menu.
    mnuSample = sampleMenu::mirror(mnuEdit, "&Sample", captions, "mnuEdit", "mnuSample", this);
    menuBar()->insertMenu(mnuQuestion->menuAction(), mnuSample);
}

// Before any control exists: a new icon is announced to every control of the window.
void frmMain::setUpTitleBar()
{
    setWindowTitle(programTitle);
    // CustomizeWindowHint drops the default title bar hints, so what is listed here is what the
    // window gets: title, system menu, minimize and close, and no maximize button, in keeping with
    // the fixed size. Setting flags hides a window that is already visible, which does no harm
    // this early.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setWindowIcon(toolkit::windowIcon(":/icons/tintwell-%1.png", pictureIcon()));
}

void frmMain::setUpWindow()
{
    // The client area below the menu bar has a fixed size and opens at a fixed place.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    layout()->activate();
    // The size hint is used because the bar need not have its final height before the window is
    // shown.
    const int menuHeight = menuBar()->sizeHint().height();
    setFixedSize(client->width(), client->height() + menuHeight);
    // The menu bar's height is taken off the top, so that it is the client area that stands
    // 1860/1440 inch down the screen. With a bar 22 pixels high the window begins 22 pixels
    // further up, and the controls stay where they were.
    setGeometry(toolkit::twipsToPixels(1068), toolkit::twipsToPixels(1860) - menuHeight, width(),
                height());

    for (QLabel *label : {txtText, txtLink, txtVLink})
        textFit::fitCaption(label);
    for (QLineEdit *field : {txtRgbName, txtRgbMore, redByte, greenByte, blueByte, byteShow,
                             redPercent, greenPercent, bluePercent, percentShow, redHex, greenHex,
                             blueHex, hexShow})
        textFit::keepFitted(field);

    // As the window reads: the notation fields, the name fields, the palette boxes and the
    // swatch, the frame "RGB", the OKLCH plane, then the sample page and the rows below.
    QList<QWidget *> order{redByte, greenByte, blueByte, byteShow, redPercent, greenPercent,
                                 bluePercent, percentShow, redHex, greenHex, blueHex, hexShow,
                                 txtRgbName, txtRgbMore, chkNetscape, chkWindows, colShow,
                                 redSlide, greenSlide, blueSlide, slideLock, cmdPickColor,
                                 oklchPanel->picPlane, oklchPanel->picHue, picBack,
                                 cssColorPanel->txtCssColor, cssColorPanel->txtCssAlpha,
                                 cssColorPanel->cboNotation,
                                 cssColorPanel->txtCssShow, cssColorPanel->cmdCssCopy,
                                 pickPanel->cmdPickScreen};
    order.append(QList<QWidget *>(pickPanel->recentSwatches.begin(), pickPanel->recentSwatches.end()));
    order.append(palettePanel->tabChain());
    // Each call places one widget behind the one before it, so the chain has to be laid from its
    // front to its end. A control added to the window needs its place in this list, or Tab reaches
    // it at some unplanned point.
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order.at(i - 1), order.at(i));
    // The first field of the chain starts with the focus.
    redByte->setFocus();
}

// Many of these signals, such as textChanged, valueChanged and toggled, also fire when the program
// itself sets a control. The handlers therefore test internChange, and code that writes to a
// connected control sets that flag around the writing unless it wants the handler to run.
void frmMain::connectHandlers()
{
    connect(redByte, &QLineEdit::textChanged, this, &frmMain::redByte_Change);
    connect(greenByte, &QLineEdit::textChanged, this, &frmMain::greenByte_Change);
    connect(blueByte, &QLineEdit::textChanged, this, &frmMain::blueByte_Change);
    connect(redPercent, &QLineEdit::textChanged, this, &frmMain::redPercent_Change);
    connect(greenPercent, &QLineEdit::textChanged, this, &frmMain::greenPercent_Change);
    connect(bluePercent, &QLineEdit::textChanged, this, &frmMain::bluePercent_Change);
    connect(redHex, &QLineEdit::textChanged, this, &frmMain::redHex_Change);
    connect(greenHex, &QLineEdit::textChanged, this, &frmMain::greenHex_Change);
    connect(blueHex, &QLineEdit::textChanged, this, &frmMain::blueHex_Change);

    watchFocus(redByte, &frmMain::redByte_LostFocus);
    watchFocus(greenByte, &frmMain::greenByte_LostFocus);
    watchFocus(blueByte, &frmMain::blueByte_LostFocus);
    watchFocus(redPercent, &frmMain::redPercent_LostFocus);
    watchFocus(greenPercent, &frmMain::greenPercent_LostFocus);
    watchFocus(bluePercent, &frmMain::bluePercent_LostFocus);
    watchFocus(redHex, &frmMain::redHex_LostFocus);
    watchFocus(greenHex, &frmMain::greenHex_LostFocus);
    watchFocus(blueHex, &frmMain::blueHex_LostFocus);
    watchFocus(txtRgbName, &frmMain::txtRgbName_LostFocus);

    connect(redSlide, &QScrollBar::valueChanged, this, &frmMain::redSlide_Change);
    connect(greenSlide, &QScrollBar::valueChanged, this, &frmMain::greenSlide_Change);
    connect(blueSlide, &QScrollBar::valueChanged, this, &frmMain::blueSlide_Change);

    // toggled and not clicked: paletteClick() counts on being called again when it sets a box
    // itself.
    connect(chkNetscape, &QToolButton::toggled, this, &frmMain::chkNetscape_Click);
    connect(chkWindows, &QToolButton::toggled, this, &frmMain::chkWindows_Click);

    connect(picBack->textElement, &DragElement::dropped, this, &frmMain::txtText_DragDrop);
    connect(picBack->linkElement, &DragElement::dropped, this, &frmMain::txtLink_DragDrop);
    connect(picBack->vlinkElement, &DragElement::dropped, this, &frmMain::txtVLink_DragDrop);
    connect(picBack->backElement, &DragElement::dropped, this, &frmMain::picBack_DragDrop);
    connect(picBack->swatchElement.data(), &DragElement::dropped, this, &frmMain::colShow_DragDrop);
    connect(picBack->backElement, &DragElement::released, this, &frmMain::picBack_MouseUp);
    connect(picBack->textElement, &DragElement::released, this, &frmMain::txtText_MouseUp);
    connect(picBack->linkElement, &DragElement::released, this, &frmMain::txtLink_MouseUp);
    connect(picBack->vlinkElement, &DragElement::released, this, &frmMain::txtVLink_MouseUp);
    connect(picBack, &SamplePage::menuRequested, this, &frmMain::picBack_MenuKey);

    connect(cmdPickColor, &QPushButton::clicked, this, &frmMain::cmdPickColor_Click);
    connect(pickPanel, &PickPanel::colorChosen, this, &frmMain::pickPanel_ColorChosen);
    connect(cssColorPanel, &CssColorPanel::colorEntered, this, &frmMain::txtCssColor_Entered);
    connect(oklchPanel, &OklchPanel::colorChosen, this, &frmMain::oklchPanel_ColorChosen);
    connect(palettePanel, &PalettePanel::addRequested, this, &frmMain::palettePanel_AddRequested);
    connect(palettePanel, &PalettePanel::colorChosen, this, &frmMain::palettePanel_ColorChosen);
    // The function is asked for the color when it is needed, so it sees the picks of that moment.
    // A swatch with no pick behind it gives -1 rather than an index out of range.
    palettePanel->takeDragsFrom(pickPanel->recentSwatches, [this](int i) { return pickPanel->recentPicks().value(i, -1); });
    // Read from the CSS row at the time of the call, so an export follows the notation chosen
    // there without being told of a change.
    palettePanel->exportNotation = [this] { return cssColorPanel->notation(); };
    connect(mnuFileExit, &QAction::triggered, this, &frmMain::mnuFileExit_Click);
    connect(mnuEditCopyCSS, &QAction::triggered, this, &frmMain::mnuEditCopyCSS_Click);
    connect(mnuEditCopyHTML, &QAction::triggered, this, &frmMain::mnuEditCopyHTML_Click);
    connect(mnuEditCopyCustom, &QAction::triggered, this, &frmMain::mnuEditCopyCustom_Click);
    connect(mnuEditSetDef, &QAction::triggered, this, &frmMain::mnuEditSetDef_Click);
    connect(mnuEditCheckContrast, &QAction::triggered, this, &frmMain::mnuEditCheckContrast_Click);
    connect(mnuEditSuggestLinks, &QAction::triggered, this, &frmMain::mnuEditSuggestLinks_Click);
    connect(mnuQuestionInfo, &QAction::triggered, this, &frmMain::mnuQuestionInfo_Click);
    connect(mnuQuestionAbout, &QAction::triggered, this, &frmMain::mnuQuestionAbout_Click);
}

// The palettes and names are loaded before the first updateColor(), because writing the views asks
// both tables about the color. The sliders were built at 0, so the window opens with black. A file
// that cannot be read gives a message, and loading goes on.
void frmMain::formLoad()
{
    loadPalettes();
    applySampleColors();
    loadColorNames();
    updateColor(srcSliders);
}

// Leaving the field, and Return in it, which applies the field and keeps the focus there.
void frmMain::watchFocus(QLineEdit *field, void (frmMain::*lostFocus)())
{
    // Return runs the same handler as leaving the field. For the notation fields the first run
    // clears someChange, so leaving the field after Return does not apply the text a second time.
    auto *watcher = new FocusWatcher(field);
    connect(watcher, &FocusWatcher::lostFocus, this, lostFocus);
    connect(field, &QLineEdit::returnPressed, this, lostFocus);
}

void frmMain::showMessage(const QString &text)
{
    toolkit::messageBox(text, toolkit::Buttons::Ok, toolkit::Icon::None, programTitle);
}

// Takes the color from one view and writes it to all of them, the source included, so that an
// entry also comes back in its standard form. Rounding comes before the range check, so it is the
// whole number that is judged. The channels are checked one by one, and an entry with three bad
// channels can bring three messages.
void frmMain::updateColor(Source source)
{
    // Set for the whole call and put back to its former value on leaving. It covers more than
    // internChange does: writeViews() clears that flag before its last views are written, and
    // txtCssColor_Entered() looks at updating alone.
    const QScopedValueRollback<bool> busy(updating, true);
    double red = 0;
    double green = 0;
    double blue = 0;
    readSource(source, red, green, blue);

    // From here until writeViews() clears it, the handlers of the fields, sliders and boxes do
    // nothing. Setting it before the range checks also covers the time a message is on the screen.
    internChange = true;
    const int r = checkRange(roundHalfEven(red), source);
    const int g = checkRange(roundHalfEven(green), source);
    const int b = checkRange(roundHalfEven(blue), source);
    // Starts from an empty list, so no name of the last color can remain.
    namesOfColor = QStringList();
    collectColorNames(namesOfColor, r, g, b);
    writeViews(colorViews::texts(r, g, b, namesOfColor), r, g, b);
    // The fields now show the applied color, so there is no typed text left waiting, whichever
    // notation it was typed in.
    someChange = false;
}

// Gives the channels as they were entered, as doubles, neither rounded nor limited; updateColor()
// does both. A notation is read as a whole: after an edit of the red field, green and blue are
// taken from the fields beside it.
void frmMain::readSource(Source source, double &red, double &green, double &blue)
{
    switch (source) {
    case srcByte:
        red = leadingNumber(redByte->text());
        green = leadingNumber(greenByte->text());
        blue = leadingNumber(blueByte->text());
        break;
    case srcPercent:
        red = channelFromPercent(redPercent->text());
        green = channelFromPercent(greenPercent->text());
        blue = channelFromPercent(bluePercent->text());
        break;
    case srcHex:
        red = hexPairValue(redHex->text());
        green = hexPairValue(greenHex->text());
        blue = hexPairValue(blueHex->text());
        break;
    case srcSliders:
        red = redSlide->value();
        green = greenSlide->value();
        blue = blueSlide->value();
        break;
    case srcName: {
        // The search fills ints while the results are doubles, hence the locals. They start at 0,
        // so a channel the search leaves alone counts as 0.
        int r = 0;
        int g = 0;
        int b = 0;
        findColorByName(txtRgbName->text(), r, g, b);
        red = r;
        green = g;
        blue = b;
        break;
    }
    case srcDialog:
        // Red is in the lowest byte and blue in the third: 0x8040FF gives red 255, green 64 and
        // blue 128. This is the reverse of the order in a CSS hex color.
        red = dialogColor & 255;
        green = (dialogColor >> 8) & 255;
        blue = (dialogColor >> 16) & 255;
        break;
    }
}

namespace {

// Shown from the start: a field that is narrower than its text would show only the tail. A
// text that is already there is not set again; laying out a field's text is the dearest part
// of an update.
void showText(QLineEdit *field, const QString &text)
{
    if (field->text() != text)
        field->setText(text);
    if (field->hasSelectedText())
        field->deselect();
    if (field->cursorPosition() != 0)
        field->setCursorPosition(0);
}

} // namespace

// Called with internChange set; the fields, sliders and boxes are written in this order, and
// their change events find the flag set.
void frmMain::writeViews(const colorViews::Texts &texts, int red, int green, int blue)
{
    showText(txtRgbName, texts.name);
    showText(txtRgbMore, texts.moreNames);
    showText(redByte, texts.bytes[0]);
    showText(greenByte, texts.bytes[1]);
    showText(blueByte, texts.bytes[2]);
    showText(redPercent, texts.percents[0]);
    showText(greenPercent, texts.percents[1]);
    showText(bluePercent, texts.percents[2]);
    showText(redHex, texts.hexes[0]);
    showText(greenHex, texts.hexes[1]);
    showText(blueHex, texts.hexes[2]);
    // The sliders emit valueChanged here when their value differs, and sliderChange() returns at
    // once because internChange is set. Without the flag the first slider would start a new update
    // while the other two still held the old color.
    redSlide->setValue(red);
    greenSlide->setValue(green);
    blueSlide->setValue(blue);
    chkNetscape->setChecked(isNetscapeColor(red, green, blue));
    chkWindows->setChecked(isWindowsColor(red, green, blue));
    // Cleared after the last control whose change signal leads back to updateColor(). The
    // read-only fields below have no handler, so they can be written without it. A new connected
    // view belongs above this line.
    internChange = false;

    paintBackground(colShow, toolkit::colorFromNumber(toolkit::colorNumber(red, green, blue)));
    showText(byteShow, texts.byteShow);
    showText(percentShow, texts.percentShow);
    showText(hexShow, texts.hexShow);
    // Passes the bytes alone: the CSS row keeps its alpha, so moving a slider does not make a
    // see-through color opaque.
    cssColorPanel->showColor(red, green, blue);
    oklchPanel->showColor(red, green, blue);
}

// A value out of range is reported and then limited, not refused, so the update goes on with a
// usable channel. The message comes before the views are written, while the user's own entry is
// still in its field.
int frmMain::checkRange(double value, Source notation)
{
    if (const std::optional<QString> message = rangeMessage(value, notation))
        showMessage(*message);
    return limitChannel(value);
}

void frmMain::loadPalettes()
{
    const colorTables::PaletteResult netscape =
        colorTables::readPalette(dataFolder + "/netscape.pal", 216);
    // The entries are taken over even when an error came with them; the message is shown in
    // addition, and the window works with what there is.
    netscapePalette = netscape.entries;
    if (!netscape.error.isEmpty())
        showMessage(netscape.error);
    const colorTables::PaletteResult windows = colorTables::readPalette(dataFolder + "/windows.pal", 16);
    windowsPalette = windows.entries;
    if (!windows.error.isEmpty())
        showMessage(windows.error);
}

void frmMain::loadColorNames()
{
    const QString path = dataFolder + "/color_names.txt";
    colorTables::NamesResult names = colorTables::readColorNames(path);
    // The list is moved out rather than copied, which is why names is not const. The readable flag
    // tested below is a separate member and unaffected by the move.
    namedColors = std::move(names.colors);
    if (!names.readable)
        showMessage(QStringLiteral("The file %1 is missing or cannot be read; no color has a name.").arg(path));
}

// This and the five methods below bind the table functions to the tables loaded by formLoad(), so
// that the rest of the class need not know which list belongs to which question.
void frmMain::findColorByName(const QString &name, int &red, int &green, int &blue) const
{
    colorTables::findColorByName(namedColors, name, red, green, blue);
}

void frmMain::collectColorNames(QStringList &list, int red, int green, int blue) const
{
    colorTables::collectColorNames(list, namedColors, red, green, blue);
}

bool frmMain::isNetscapeColor(int red, int green, int blue) const
{
    return colorTables::isPaletteColor(netscapePalette, red, green, blue);
}

bool frmMain::isWindowsColor(int red, int green, int blue) const
{
    return colorTables::isPaletteColor(windowsPalette, red, green, blue);
}

// The channels are changed in place; the caller rounds them beforehand and writes them back to the
// byte fields afterwards.
void frmMain::snapToNetscape(double &red, double &green, double &blue) const
{
    colorTables::snapToPalette(netscapePalette, red, green, blue);
}

void frmMain::snapToWindows(double &red, double &green, double &blue) const
{
    colorTables::snapToPalette(windowsPalette, red, green, blue);
}

void frmMain::notationChange()
{
    if (!internChange)
        someChange = true;   // typing only marks the edit; leaving the field applies it
}

// Applies a typed text when its field is left. One someChange serves the nine notation fields:
// tabbing from an edited red field to green applies the red value right away, with green and blue
// as they stand, and clears the mark for the next edit. Tabbing through without typing changes
// nothing.
void frmMain::notationLostFocus(Source notation)
{
    if (!internChange && someChange && !updating)
        updateColor(notation);
}

void frmMain::redByte_Change() { notationChange(); }
void frmMain::greenByte_Change() { notationChange(); }
void frmMain::blueByte_Change() { notationChange(); }
void frmMain::redPercent_Change() { notationChange(); }
void frmMain::greenPercent_Change() { notationChange(); }
void frmMain::bluePercent_Change() { notationChange(); }
void frmMain::redHex_Change() { notationChange(); }
void frmMain::greenHex_Change() { notationChange(); }
void frmMain::blueHex_Change() { notationChange(); }

// A field names its notation and not itself, since updateColor() reads the three fields of that
// notation together.
void frmMain::redByte_LostFocus() { notationLostFocus(srcByte); }
void frmMain::greenByte_LostFocus() { notationLostFocus(srcByte); }
void frmMain::blueByte_LostFocus() { notationLostFocus(srcByte); }
void frmMain::redPercent_LostFocus() { notationLostFocus(srcPercent); }
void frmMain::greenPercent_LostFocus() { notationLostFocus(srcPercent); }
void frmMain::bluePercent_LostFocus() { notationLostFocus(srcPercent); }
void frmMain::redHex_LostFocus() { notationLostFocus(srcHex); }
void frmMain::greenHex_LostFocus() { notationLostFocus(srcHex); }
void frmMain::blueHex_LostFocus() { notationLostFocus(srcHex); }

// The name field has no change handler, so there is no edit mark to test here.
void frmMain::txtRgbName_LostFocus()
{
    if (!internChange && !updating)
        updateColor(srcName);
}

// The common handler of the sliders. With the lock on, the value of the moved slider goes to all
// three before the color is read, so dragging red to 90 gives the grey 90, 90, 90 in one update.
void frmMain::sliderChange(QScrollBar *slider)
{
    if (internChange)
        return;
    if (slideLock->isChecked())
        moveLockedSliders(slider->value());
    updateColor(srcSliders);
}

void frmMain::redSlide_Change() { sliderChange(redSlide); }
void frmMain::greenSlide_Change() { sliderChange(greenSlide); }
void frmMain::blueSlide_Change() { sliderChange(blueSlide); }

// The flag keeps each setValue() from calling sliderChange() again. It is cleared outright at the
// end rather than restored, so this must not run while writeViews() is at work; the test at the
// top of sliderChange() sees to that.
void frmMain::moveLockedSliders(int value)
{
    internChange = true;
    redSlide->setValue(value);
    greenSlide->setValue(value);
    blueSlide->setValue(value);
    internChange = false;
}

// Runs whenever a palette box changes state. Changes made by writeViews() are passed over; a box
// the user has just checked moves the current color into its palette, and one the user has just
// cleared is checked again.
void frmMain::paletteClick(QToolButton *box, bool netscape)
{
    if (internChange)
        return;
    if (box->isChecked()) {
        double red = roundHalfEven(leadingNumber(redByte->text()));
        double green = roundHalfEven(leadingNumber(greenByte->text()));
        double blue = roundHalfEven(leadingNumber(blueByte->text()));
        if (netscape)
            snapToNetscape(red, green, blue);
        else
            snapToWindows(red, green, blue);
        // These writes are made with internChange clear, so they set someChange as typing would.
        // The updateColor() that follows reads the fields back and clears the mark.
        redByte->setText(trimmedNumber(int(red)));
        greenByte->setText(trimmedNumber(int(green)));
        blueByte->setText(trimmedNumber(int(blue)));
        updateColor(srcByte);
    } else {
        // A palette box cannot be cleared by hand; setting it again snaps the color once more.
        toolkit::beep();
        // This emits toggled, so paletteClick() runs once more, now with the box checked and on
        // the first branch.
        box->setChecked(true);
    }
}

void frmMain::chkNetscape_Click() { paletteClick(chkNetscape, true); }
void frmMain::chkWindows_Click() { paletteClick(chkWindows, false); }

// The roles' default colors: black text on white, links in #E60000 and visited links in #4F1080.
// It serves both the start and the menu item Set Default, and leaves the current color and the
// chosen simulation as they are.
void frmMain::applySampleColors()
{
    sampleTextRgb = {0, 0, 0};
    sampleBackRgb = {255, 255, 255};
    sampleLinkRgb = {230, 0, 0};
    sampleVLinkRgb = {79, 16, 128};
    showSamples();
}

// To be called after a change to a role or to the simulation, since the page does not watch these
// members. The simulation is handed over beside the colors and not worked into them, so the
// members keep the true values that the copy commands export.
void frmMain::showSamples()
{
    picBack->showColors(sampleTextRgb, sampleBackRgb, sampleLinkRgb, sampleVLinkRgb, simulation);
}

// The swatch and the sliders show the same color, so the role is painted in the swatch's color.
void frmMain::dropOnRole(QWidget *source, colorTables::PaletteColor &member)
{
    // A role takes its color from the swatch alone; dropping the link text on the page background,
    // say, changes nothing.
    if (source != colShow)
        return;
    // The sliders hold 0 to 255, so the narrowing to quint8 loses nothing.
    member = {quint8(redSlide->value()), quint8(greenSlide->value()), quint8(blueSlide->value())};
    showSamples();
}

void frmMain::txtText_DragDrop(QWidget *source) { dropOnRole(source, sampleTextRgb); }
void frmMain::txtLink_DragDrop(QWidget *source) { dropOnRole(source, sampleLinkRgb); }
void frmMain::txtVLink_DragDrop(QWidget *source) { dropOnRole(source, sampleVLinkRgb); }
void frmMain::picBack_DragDrop(QWidget *source) { dropOnRole(source, sampleBackRgb); }

// The reverse of dropOnRole(): the dragged part of the sample page gives its color to the current
// color. The part is known by its widget pointer, and a source that is none of the four leaves
// role null and ends the call.
void frmMain::colShow_DragDrop(QWidget *source)
{
    const colorTables::PaletteColor *role = nullptr;
    if (source == picBack)
        role = &sampleBackRgb;
    else if (source == txtText)
        role = &sampleTextRgb;
    else if (source == txtLink)
        role = &sampleLinkRgb;
    else if (source == txtVLink)
        role = &sampleVLinkRgb;
    if (!role)
        return;
    // Through the sliders' own change handling, so that the lock acts on each of them.
    const colorTables::PaletteColor color = *role;
    // Each value that changes runs sliderChange(), so the color passes through steps on its way.
    // With the lock on, starting from black and dropping 79, 16, 128, the three sliders go to 79,
    // then to 16, then to 128, and the result is the grey 128, 128, 128.
    redSlide->setValue(color.red);
    greenSlide->setValue(color.green);
    blueSlide->setValue(color.blue);
    // Needed when the sliders already hold these values: setValue() then emits nothing, and the
    // views would not be written again.
    updateColor(srcSliders);
}

void frmMain::mouseUp(Qt::MouseButton button)
{
    if (button == Qt::RightButton)
        toolkit::popupMenu(mnuEdit);
}

void frmMain::picBack_MouseUp(Qt::MouseButton button) { mouseUp(button); }
void frmMain::txtText_MouseUp(Qt::MouseButton button) { mouseUp(button); }
void frmMain::txtLink_MouseUp(Qt::MouseButton button) { mouseUp(button); }
void frmMain::txtVLink_MouseUp(Qt::MouseButton button) { mouseUp(button); }

// The copy commands pass on the roles' true colors and not the simulated ones, so what is pasted
// does not depend on the vision chosen in the menu.
void frmMain::mnuEditCopyCSS_Click()
{
    toolkit::clipboardClear();
    toolkit::clipboardSetText(
        styleExport::cssText(sampleTextRgb, sampleBackRgb, sampleLinkRgb, sampleVLinkRgb));
}

void frmMain::mnuEditCopyHTML_Click()
{
    toolkit::clipboardClear();
    toolkit::clipboardSetText(
        styleExport::htmlText(sampleTextRgb, sampleBackRgb, sampleLinkRgb, sampleVLinkRgb));
}

// The sample colors as today's style sheets name them, in the CSS color row's notation.
void frmMain::mnuEditCopyCustom_Click()
{
    toolkit::clipboardClear();
    toolkit::clipboardSetText(styleExport::customPropertiesText(sampleTextRgb, sampleBackRgb, sampleLinkRgb,
                                                                sampleVLinkRgb, cssColorPanel->notation()));
}

void frmMain::mnuEditSetDef_Click()
{
    applySampleColors();
}

void frmMain::mnuEditCheckContrast_Click()
{
    // The report is given the simulation too, unlike the copy commands.
    showMessage(contrast::report(sampleTextRgb, sampleBackRgb, sampleLinkRgb, sampleVLinkRgb, simulation));
}

namespace {

QString hexOf(const colorTables::PaletteColor &rgb)
{
    return QLatin1Char('#') + byteToHex2(rgb.red) + byteToHex2(rgb.green) + byteToHex2(rgb.blue);
}

// The two ratios are the ones the rule in mnuEditSuggestLinks_Click() names: the link against the
// background, which has to reach 4.5:1, and the link against the surrounding text, which has to
// reach 3:1.
QString linkCell(const colorTables::PaletteColor &link, const colorTables::PaletteColor &text,
                 const colorTables::PaletteColor &back)
{
    return hexOf(link) + QStringLiteral(": ") + contrast::ratioText(contrast::ratio(link, back))
           + QStringLiteral(" on the background, ") + contrast::ratioText(contrast::ratio(link, text))
           + QStringLiteral(" beside the text");
}

// One ratio is enough for the text, as it is judged against the background alone.
QString textCell(const colorTables::PaletteColor &text, const colorTables::PaletteColor &back)
{
    return hexOf(text) + QStringLiteral(": ") + contrast::ratioText(contrast::ratio(text, back))
           + QStringLiteral(" on the background");
}

toolkit::SwatchRow swatchRow(const QString &label, const colorTables::PaletteColor &before,
                             const QString &beforeText, const colorTables::PaletteColor &after,
                             const QString &afterText)
{
    return {label, toolkit::colorNumber(before.red, before.green, before.blue), beforeText,
            toolkit::colorNumber(after.red, after.green, after.blue), afterText};
}

} // namespace

// Offers link colors that meet the contrast rule and changes the roles on OK. There are three ways
// through: no solution, which ends with a message; a solution that also needs another text color,
// which adds a row for the text; and one for the links alone, whose introduction depends on
// whether the present links pass already.
void frmMain::mnuEditSuggestLinks_Click()
{
    const colorTables::PaletteColor &back = sampleBackRgb;
    const linkColors::Suggestion suggestion =
        linkColors::suggest(sampleTextRgb, back, sampleLinkRgb, sampleVLinkRgb);
    // What is to be written back on OK. It includes a text color in each case, so when the links
    // alone are to change, its text has to be the present one.
    const linkColors::Room &to = suggestion.colors;
    const QString rule = QStringLiteral("4.5:1 on the background and 3:1 beside the text (WCAG 2.2, G183)");
    if (suggestion.kind == linkColors::Suggestion::None) {
        showMessage(QStringLiteral("No link color of the same hue passes ") + rule
                    + QStringLiteral(", and no text color of its hue makes room: the background leaves "
                                     "too little contrast for both."));
        return;
    }
    QString intro;
    QList<toolkit::SwatchRow> rows;
    if (suggestion.kind == linkColors::Suggestion::Text) {
        intro = QStringLiteral("No link color of the same hue passes ") + rule
                + QStringLiteral(": the text and the background are too close. The nearest text color "
                                 "that makes room is below, with the nearest link colors beside it. "
                                 "OK gives them to the sample page.");
        rows.append(swatchRow(QStringLiteral("Text"), sampleTextRgb, textCell(sampleTextRgb, back), to.text,
                              textCell(to.text, back)));
    } else if (linkColors::passes(sampleLinkRgb, sampleTextRgb, back)
               && linkColors::passes(sampleVLinkRgb, sampleTextRgb, back)) {
        intro = QStringLiteral("Both link colors already pass ") + rule + QLatin1Char('.');
    } else {
        intro = QStringLiteral("The nearest link colors of the same hues that pass ") + rule
                + QStringLiteral(". OK gives them to the sample page.");
    }
    // The suggested cell is measured against the suggested text and not the present one. When the
    // text color changes too, the ratio beside the old text would say nothing about the result.
    rows.append(swatchRow(QStringLiteral("Link"), sampleLinkRgb, linkCell(sampleLinkRgb, sampleTextRgb, back),
                          to.link, linkCell(to.link, to.text, back)));
    rows.append(swatchRow(QStringLiteral("Visited link"), sampleVLinkRgb,
                          linkCell(sampleVLinkRgb, sampleTextRgb, back), to.vlink, linkCell(to.vlink, to.text, back)));
    // The roles are untouched until the box is accepted, so turning it down needs no undoing.
    if (!toolkit::swatchBox(intro, QStringLiteral("Now"), QStringLiteral("Suggested"), rows, programTitle))
        return;
    sampleTextRgb = to.text;
    sampleLinkRgb = to.link;
    sampleVLinkRgb = to.vlink;
    showSamples();
}

void frmMain::mnuEditSimulate_Click(QAction *item)
{
    simulation = vision::Deficiency(item->data().toInt());
    showSamples();
}

// The Menu key or Shift+F10 on the sample page opens the menu of a right click, at the page.
void frmMain::picBack_MenuKey(QPoint at)
{
    toolkit::popupMenu(mnuEdit, at);
}

// A chosen color is stored in dialogColor and then read back by readSource(), the way a typed one
// is read from its fields. Cancelling leaves the current color alone, and a failure is reported
// without changing it.
void frmMain::cmdPickColor_Click()
{
    const toolkit::ColorResult result = toolkit::colorDialog(this);
    switch (result.outcome) {
    case toolkit::ColorResult::Cancelled:
        break;
    case toolkit::ColorResult::Failed:
        showMessage("Error " + QString::number(result.errorNumber) + " selecting color.\r\n"
                    + result.description);
        break;
    case toolkit::ColorResult::Chosen:
        dialogColor = result.color;
        updateColor(srcDialog);
        break;
    }
}

// The same road as the color dialog's answer.
void frmMain::pickPanel_ColorChosen(int colorNumber)
{
    // dialogColor has to be set before the call, because srcDialog tells readSource() to look
    // there.
    dialogColor = colorNumber;
    updateColor(srcDialog);
}

// As if the color's hexadecimal digits had been typed into the hex fields.
void frmMain::txtCssColor_Entered(int red, int green, int blue)
{
    // A color entered while an update is still running is dropped, since writing the hex fields
    // now would mix two colors.
    if (updating)
        return;
    // Keeps the three writes from marking an edit. The flag is cleared before updateColor(), which
    // sets it again for its own writing.
    internChange = true;
    redHex->setText(byteToHex2(red));
    greenHex->setText(byteToHex2(green));
    blueHex->setText(byteToHex2(blue));
    internChange = false;
    // Two hexadecimal digits hold a byte exactly, so the way through the text of the fields does
    // not alter the color.
    updateColor(srcHex);
}

// The same road as a CSS color typed in.
void frmMain::oklchPanel_ColorChosen(int red, int green, int blue)
{
    // The color comes without an alpha, and the one in the CSS row stays as it was.
    txtCssColor_Entered(red, green, blue);
}

// The current color with the CSS row's alpha, under its first name when it has one.
void frmMain::palettePanel_AddRequested()
{
    // The sliders serve as the store of the current color: writeViews() sets them to the limited
    // bytes, and with tracking off a thumb still being dragged does not count yet.
    palettePanel->addSwatch({{redSlide->value(), greenSlide->value(), blueSlide->value()},
                             cssColorPanel->alpha(),
                             txtRgbName->text().trimmed()});
}

// The same road as the color dialog's answer; the alpha goes to the CSS row.
void frmMain::palettePanel_ColorChosen(int colorNumber, double alpha)
{
    // The alpha is set first, so that the CSS row prints the new color with its own alpha when
    // writeViews() reaches it. In the other order the color would first appear with the alpha of
    // the one before.
    cssColorPanel->setAlpha(alpha);
    dialogColor = colorNumber;
    updateColor(srcDialog);
}

void frmMain::mnuQuestionInfo_Click()
{
    showMessage(aboutText::info());
}

void frmMain::mnuQuestionAbout_Click()
{
    // One About window at most, with no owner: it may outlive the main window.
    if (!about)
        about = std::make_unique<frmAbout>();
    // show() alone would do nothing for a window that is open behind another, so it is also raised
    // and given the focus.
    about->show();
    about->raise();
    about->activateWindow();
}

void frmMain::mnuFileExit_Click()
{
    // The About window has no owner and would not close along with the main window, so it is
    // closed by hand.
    if (about)
        about->close();
    close();
    // Ends the event loop outright, without waiting for Qt to find that the last window has
    // closed.
    QCoreApplication::quit();
}
