/*
 * Runs the main window, in which areas of an image map are drawn over a picture and given links.
 * Mouse, key and menu handlers pass their input to the editor, which answers with a Change, and
 * showChange carries that out on the picture, the menus, the list and the prompts. A new picture
 * comes in through imagePath and loadPicture; only when it can be read does showPicture replace
 * the old one and start an empty map. The undo history and the selection belong to the editor, and
 * updateEditItems derives the menu items and the list from them.
 */
#include "areamark.h"

#include "arealist.h"
#include "outlines.h"
#include "maker.h"
#include "mapcheck.h"
#include "mapmarkup.h"
#include "modmisc.h"
#include "picturebox.h"
#include "properties.h"
#include "pictureview.h"
#include "toolkit.h"

#include <QAction>
#include <QCloseEvent>
#include <QDockWidget>
#include <QSettings>
#include <QStandardPaths>
#include <QFileInfo>
#include <QIcon>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QStatusBar>
#include <QStyle>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

const QString title = QStringLiteral("Areamark");
const QString linkPrompt = QStringLiteral("Enter a link or leave empty to declare shape as no-link area");
const QString altPrompt =
    QStringLiteral("Alternative text for this area (what a reader who cannot see the picture hears):");
const QString linkExamples = QStringLiteral("\rExamples:\r       folder/file.html\r       #anchor");
// Today's pictures follow the choices of old, which keep their places.
const QString openFilter =
    QStringLiteral("Supported Files|*.gif;*.jpg;*.bmp|All Files|*.*|JPEG|*.jpg|GIF|*.gif|BMP|*.bmp|"
                   "All Pictures|*.gif;*.jpg;*.jpeg;*.jpe;*.png;*.webp;*.bmp|PNG|*.png|WebP|*.webp|"
                   "JPEG (.jpeg, .jpe)|*.jpeg;*.jpe|");

const QString tipDrop = QStringLiteral("The place to drag & drop a picture");
const QString tipDraw = QStringLiteral("The place to draw a shape");
const QString tipPopup = QStringLiteral("The place where right-click opens the Edit popup menu");

// "200%", "12.5%": a tenth of a percent at most.
QString zoomText(double zoom)
{
    // Rounding to thousandths first leaves one decimal: 0.125 gives 125, then "12.5"; 2 gives
    // 2000, then "200.0", from which the expression takes the ".0".
    return QString::number(std::round(zoom * 1000) / 10, 'f', 1).remove(QRegularExpression("\\.0$"))
        + QLatin1Char('%');
}

// Where the panels' places and visibility are kept between runs.
QString settingsPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/areamark.conf");
}

// Sizes in 1/1440 inch.
constexpr double startWidth = 3672;
constexpr double startHeight = 3156;
// At 96 pixels an inch one pixel is 15 of these units, so the empty picture would measure 201 by
// 209 pixels.
constexpr double picMapWidth = 3015;
constexpr double picMapHeight = 3135;

QString infoText()
{
    const QString cr = QStringLiteral("\r");
    return QStringLiteral("This tool helps you making client side image maps (clickable images) ")
        + QStringLiteral("for use in HTML webpage documents") + cr + cr
        + QStringLiteral("To start drawing a shape first load an image and then chose the appropriate "
                         "option from the edit menu (this menu will also ")
        + QStringLiteral("appear when you right-click the picture).")
        + QStringLiteral("To draw rectangles and circles, hold the left mouse-button down and move the mouse.")
        + QStringLiteral("To draw polygons, left-click once for each new point in the polygon and double-left-click ")
        + QStringLiteral("to close the polygon.") + cr + cr
        + QStringLiteral("When you want to save the image map, you need to have a reference to it from the "
                         "HTML document, ")
        + QStringLiteral("then you can choose ") + QLatin1Char('"') + QStringLiteral("File/ Save/ Into HTML")
        + QLatin1Char('"') + QStringLiteral(" and look for that file.") + cr + cr
        + QStringLiteral("Note: You can also drag & drop a picture on the form.") + cr + cr
        + QStringLiteral("Questions to: ") + QLatin1String(maker::email);
}

QString aboutText()
{
    return QStringLiteral("Areamark is freeware, (c) ") + QLatin1String(maker::years) + QStringLiteral(" by ")
        + QLatin1String(maker::name) + QStringLiteral(".\rFor more freeware and other stuff visit:\r")
        + QLatin1String(maker::webAddress);
}

} // namespace

// The order matters: the picture view and the dock exist before createMenus, which uses them, and
// Form_Load comes last, since it switches menu items and may already load a picture.
Areamark::Areamark(QWidget *parent) : QMainWindow(parent)
{
    setObjectName("Areamark");
    setWindowTitle(title);
    setWindowIcon(toolkit::windowIcon(QStringLiteral(":/icons/areamark-%1.png")));

    picMapScroll = new PictureView(this);
    picMap = picMapScroll->box();
    picMap->setFixedSize(toolkit::twipsToPixels(picMapWidth), toolkit::twipsToPixels(picMapHeight));
    picMap->setShapeStore(&editor.store());
    setCentralWidget(picMapScroll);
    connect(picMapScroll, &PictureView::zoomChanged, this, &Areamark::zoomChanged);

    connect(picMap, &PictureBox::mouseDown, this, &Areamark::picMap_MouseDown);
    connect(picMap, &PictureBox::mouseMove, this, &Areamark::picMap_MouseMove);
    connect(picMap, &PictureBox::mouseUp, this, &Areamark::picMap_MouseUp);
    connect(picMap, &PictureBox::dblClick, this, &Areamark::picMap_DblClick);
    connect(picMap, &PictureBox::dragDrop, this, &Areamark::picMap_OLEDragDrop);
    connect(picMap, &PictureBox::areaChosen, this, &Areamark::areaChosen);
    // Events of the picture pass through eventFilter below before the picture box handles them,
    // which is how panning and the drawing keys get hold of them.
    picMap->installEventFilter(this);

    // The list of areas stands beside the picture; where and whether, the last run says.
    lstAreaPanel = new AreaList;
    lstAreaPanel->setObjectName("lstAreaPanel");
    dockAreas = new QDockWidget(QStringLiteral("Areas"), this);
    dockAreas->setObjectName("dockAreas");
    dockAreas->setWidget(lstAreaPanel);
    dockAreas->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    addDockWidget(Qt::RightDockWidgetArea, dockAreas);
    // Hidden unless the saved state says otherwise: restoreState below may show it again.
    dockAreas->hide();
    connect(lstAreaPanel, &AreaList::rowChosen, this, &Areamark::areaChosen);
    connect(lstAreaPanel, &AreaList::moveUp, this, [this] { moveArea(-1); });
    connect(lstAreaPanel, &AreaList::moveDown, this, [this] { moveArea(1); });
    connect(lstAreaPanel, &AreaList::deleteArea, this, &Areamark::mnuEditDelete_Click);
    connect(lstAreaPanel, &AreaList::properties, this, &Areamark::mnuEditProperties_Click);
    // showAreas skips a hidden list, so the rows may be out of date by the time the dock appears
    // and are written then.
    connect(dockAreas, &QDockWidget::visibilityChanged, this, [this](bool shown) {
        if (shown)
            showAreas();
    });

    // Where the keyboard pointer is, in the picture's pixels.
    lblPointer = new QLabel;
    lblPointer->setObjectName("lblPointer");
    lblPointer->setAccessibleName("Pointer");
    statusBar()->addWidget(lblPointer);

    createMenus();
    const QSettings settings(settingsPath(), QSettings::IniFormat);
    // Qt finds the dock in the saved state by its object name, so the dock must be named and added
    // before this. Without a saved state the array is empty and the dock stays hidden at the
    // right.
    restoreState(settings.value(QStringLiteral("window/state")).toByteArray());

    // The saved state holds the places of docks and toolbars, not the window's size, so each start
    // begins with this size in the middle of the screen.
    resize(toolkit::twipsToPixels(startWidth), toolkit::twipsToPixels(startHeight));
    if (const QScreen *screen = this->screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }

    // While this is set, showMessage collects texts instead of opening a box, as the window is not
    // shown yet. showEvent brings them up later.
    starting = true;
    Form_Load();
    starting = false;
}

void Areamark::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // A message of the start-up comes once the window is there.
    if (!startMessages.isEmpty())
        QTimer::singleShot(0, this, [this] {
            // The list is emptied before the first box opens, so another show event during that
            // box finds nothing to show a second time.
            for (const QString &text : std::exchange(startMessages, {}))
                showMessage(text);
        });
}

// Makes a menu item and ties it to a handler of this window. The name becomes the object name.
// Items with more than one shortcut get them afterwards through setShortcuts, which replaces
// whatever was given here.
QAction *Areamark::addItem(QMenu *menu, const char *name, const QString &caption,
                           void (Areamark::*handler)(), const QKeySequence &shortcut)
{
    QAction *action = menu->addAction(caption);
    action->setObjectName(name);
    action->setShortcut(shortcut);
    connect(action, &QAction::triggered, this, handler);
    return action;
}

void Areamark::createMenus()
{
    menuBar()->setAccessibleName("Menu bar");

    mnuFile = menuBar()->addMenu("&File");
    mnuFile->setObjectName("mnuFile");
    mnuFile->setAccessibleName("File");
    mnuFileOpen = addItem(mnuFile, "mnuFileOpen", "&Open Image", &Areamark::mnuFileOpen_Click);
    mnuFileSave = mnuFile->addMenu("&Save Map");
    mnuFileSave->setObjectName("mnuFileSave");
    mnuFileSave->setAccessibleName("Save Map");
    mnuFileSaveClipboard = addItem(mnuFileSave, "mnuFileSaveClipboard", "to &Clipboard",
                                   &Areamark::mnuFileSaveClipboard_Click, QKeySequence(Qt::CTRL | Qt::Key_C));
    mnuFileSaveHTML = addItem(mnuFileSave, "mnuFileSaveHTML", "into &HTML", &Areamark::mnuFileSaveHTML_Click,
                              QKeySequence(Qt::CTRL | Qt::Key_H));
    mnuFileSavePage = addItem(mnuFileSave, "mnuFileSavePage", "back into &Page", &Areamark::mnuFileSavePage_Click,
                              QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_H));
    mnuDummy = mnuFile->addSeparator();
    mnuDummy->setObjectName("mnuDummy");
    mnuFileExit = addItem(mnuFile, "mnuFileExit", "E&xit", &Areamark::mnuFileExit_Click);
    mnuDummy2 = mnuFile->addSeparator();
    mnuDummy2->setObjectName("mnuDummy2");
    mnuFileOpenMap = addItem(mnuFile, "mnuFileOpenMap", "Open &Map from Page...", &Areamark::mnuFileOpenMap_Click);

    mnuEdit = menuBar()->addMenu("&Edit");
    mnuEdit->setObjectName("mnuEdit");
    mnuEdit->setAccessibleName("Edit");
    mnuEditRect = addItem(mnuEdit, "mnuEditRect", "&Rectangle", &Areamark::mnuEditRect_Click);
    mnuEditCircle = addItem(mnuEdit, "mnuEditCircle", "&Circle", &Areamark::mnuEditCircle_Click);
    mnuEditPoly = addItem(mnuEdit, "mnuEditPoly", "&Polygon", &Areamark::mnuEditPoly_Click);
    mnuEditSelect = addItem(mnuEdit, "mnuEditSelect", "&Select", &Areamark::mnuEditSelect_Click);
    // The four are not in an action group. A click on a checkable item toggles its mark, and
    // chooseTool then sets all four marks itself, so that choosing the current tool again does not
    // leave it unmarked.
    for (QAction *item : {mnuEditRect, mnuEditCircle, mnuEditPoly, mnuEditSelect})
        item->setCheckable(true);
    mnuEditDummy1 = mnuEdit->addSeparator();
    mnuEditDummy1->setObjectName("mnuEditDummy1");
    mnuEditUndo = addItem(mnuEdit, "mnuEditUndo", "&Undo", &Areamark::mnuEditUndo_Click);
    mnuEditUndo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Z)});
    mnuEditRedo = addItem(mnuEdit, "mnuEditRedo", "R&edo", &Areamark::mnuEditRedo_Click);
    mnuEditRedo->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    mnuEditDummy2 = mnuEdit->addSeparator();
    mnuEditDummy2->setObjectName("mnuEditDummy2");
    mnuEditDelete = addItem(mnuEdit, "mnuEditDelete", "&Delete", &Areamark::mnuEditDelete_Click);
    mnuEditDelete->setShortcuts({QKeySequence(Qt::Key_Delete), QKeySequence(Qt::Key_Backspace)});
    mnuEditProperties = addItem(mnuEdit, "mnuEditProperties", "Pr&operties...", &Areamark::mnuEditProperties_Click);
    mnuEditProperties->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    mnuEditDuplicate = addItem(mnuEdit, "mnuEditDuplicate", "Dup&licate", &Areamark::mnuEditDuplicate_Click,
                               QKeySequence(Qt::CTRL | Qt::Key_D));
    // Lets the tip of Duplicate appear, in which updateEditItems tells why the item is off.
    mnuEdit->setToolTipsVisible(true);
    mnuEditDummy3 = mnuEdit->addSeparator();
    mnuEditDummy3->setObjectName("mnuEditDummy3");
    mnuEditCopySvg = addItem(mnuEdit, "mnuEditCopySvg", "Copy as S&VG", &Areamark::mnuEditCopySvg_Click,
                             QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    mnuEditCheckMap = addItem(mnuEdit, "mnuEditCheckMap", "Check &Map...", &Areamark::mnuEditCheckMap_Click);
    // Those who give the texts later in Properties turn the second prompt off; it stays so.
    mnuEditAskAlt = mnuEdit->addAction(QStringLiteral("Ask for &Alternative Text"));
    mnuEditAskAlt->setObjectName("mnuEditAskAlt");
    mnuEditAskAlt->setCheckable(true);
    mnuEditAskAlt->setChecked(
        QSettings(settingsPath(), QSettings::IniFormat).value(QStringLiteral("edit/askAlternativeText"), true).toBool());
    // triggered comes from the user's choice and not from setChecked, so only a real choice is
    // written to the settings.
    connect(mnuEditAskAlt, &QAction::triggered, this, [](bool on) {
        QSettings(settingsPath(), QSettings::IniFormat).setValue(QStringLiteral("edit/askAlternativeText"), on);
    });
    // updateEditItems works everything out anew from the editor, so it does not matter that one
    // step can set off more than one of these signals. It may run only from here on, as it needs
    // the items made above.
    const QUndoStack *history = &editor.undoStack();
    connect(history, &QUndoStack::indexChanged, this, &Areamark::updateEditItems);
    connect(history, &QUndoStack::canUndoChanged, this, &Areamark::updateEditItems);
    connect(history, &QUndoStack::canRedoChanged, this, &Areamark::updateEditItems);
    updateEditItems();

    mnuView = menuBar()->addMenu("&View");
    mnuView->setObjectName("mnuView");
    mnuView->setAccessibleName("View");
    mnuViewZoomIn = addItem(mnuView, "mnuViewZoomIn", "Zoom &In", &Areamark::mnuViewZoomIn_Click);
    mnuViewZoomIn->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    mnuViewZoomOut = addItem(mnuView, "mnuViewZoomOut", "Zoom &Out", &Areamark::mnuViewZoomOut_Click,
                             QKeySequence(Qt::CTRL | Qt::Key_Minus));
    mnuViewActualSize = addItem(mnuView, "mnuViewActualSize", "&Actual Size", &Areamark::mnuViewActualSize_Click,
                                QKeySequence(Qt::CTRL | Qt::Key_0));
    mnuViewFit = addItem(mnuView, "mnuViewFit", "&Fit to Window", &Areamark::mnuViewFit_Click,
                         QKeySequence(Qt::CTRL | Qt::Key_9));
    // This runs before the Areas item is added, so only the four zoom items are turned off.
    // showPicture turns them on with the first picture.
    for (QAction *item : mnuView->actions())
        item->setEnabled(false);
    mnuViewDummy1 = mnuView->addSeparator();
    mnuViewDummy1->setObjectName("mnuViewDummy1");
    // The dock supplies this action itself and keeps its mark in step when the panel is closed by
    // its own button.
    mnuViewAreas = dockAreas->toggleViewAction();
    mnuViewAreas->setObjectName("mnuViewAreas");
    // "Actual Size" has the A.
    mnuViewAreas->setText(QStringLiteral("A&reas"));
    mnuView->addAction(mnuViewAreas);
    // Shown from the menu, the list takes the keys, so that it can be used without the mouse.
    connect(mnuViewAreas, &QAction::triggered, this, [this](bool shown) {
        // This runs for a choice in the menu only. A list brought back by restoreState neither
        // widens the window nor takes the keys from the picture.
        if (!shown)
            return;
        growForAreas();
        lstAreaPanel->focusCurrentRow();
    });

    mnuHelp = menuBar()->addMenu("&?");
    mnuHelp->setObjectName("mnuHelp");
    mnuHelp->setAccessibleName("Help");
    mnuHelpInfo = addItem(mnuHelp, "mnuHelpInfo", "&Info", &Areamark::mnuHelpInfo_Click, QKeySequence(Qt::Key_F1));
    mnuHelpAbout = addItem(mnuHelp, "mnuHelpAbout", "&About", &Areamark::mnuHelpAbout_Click);
}

// Sets the state without a picture: saving and drawing are off, and the tip invites a drop. A
// picture from the command line comes last, because showPicture turns on again what is turned off
// here.
void Areamark::Form_Load()
{
    commandLine = toolkit::commandLine();
    setSaveMapEnabled(false);
    mnuEdit->menuAction()->setEnabled(false);
    mnuEditRect_Click();
    // Goes to the editor directly, so that Rectangle keeps the mark it has just been given while
    // no tool is at work. The window's own chooseTool would take the mark away.
    editor.chooseTool(Tool::None);
    setEditEnabled(false);
    picMap->setToolTip(tipDrop);
    loadCommandLinePicture();
}

void Areamark::loadCommandLinePicture()
{
    // The whole text is the path, quotes and all: a quoted path does not end in ".jpg". A path
    // relative to the working folder is made full, as the into-HTML command compares it with the
    // page's folder.
    if (modMisc::namesPicture(commandLine)) {
        const QFileInfo path(commandLine);
        // An absolute path stays exactly as it was typed; only a relative one, such as
        // "pics/a.jpg", gets the working folder in front.
        imagePath = path.isRelative() ? path.absoluteFilePath() : commandLine;
        loadPicture();
    } else if (!commandLine.isEmpty()) {
        QString text = QStringLiteral("The file \"") + commandLine
            + QStringLiteral("\" named on the command line is not opened: from the command line Areamark opens "
                             "GIF, JPEG, PNG and WebP pictures, whose names end in .gif, .jpg, .jpeg, .jpe, .png or "
                             ".webp.");
        if (commandLine.endsWith(QLatin1String(".bmp"), Qt::CaseInsensitive))
            text += QStringLiteral("\rA BMP picture opens with File, Open Image or when it is dropped on the window.");
        showMessage(text);
    }
}

void Areamark::setSaveMapEnabled(bool on)
{
    // The commands themselves too, so that their shortcuts do nothing while Save Map is off.
    mnuFileSave->menuAction()->setEnabled(on);
    mnuFileSaveClipboard->setEnabled(on);
    mnuFileSaveHTML->setEnabled(on);
    // Going back into the page needs a page the map came from. showPicture resets mapSource before
    // it calls this, so the item is off for a picture loaded by itself.
    mnuFileSavePage->setEnabled(on && mapSource);
}

void Areamark::setEditEnabled(bool on)
{
    // Undo, Redo, Delete, Properties and Duplicate are left out on purpose: they depend on the
    // history and the selection, and updateEditItems switches them.
    for (QAction *item : {mnuEditRect, mnuEditCircle, mnuEditPoly, mnuEditSelect, mnuEditCopySvg, mnuEditCheckMap})
        item->setEnabled(on);
}

void Areamark::showMessage(const QString &text)
{
    if (starting)
        startMessages.append(text);
    else
        toolkit::messageBox(text, toolkit::Buttons::Ok, toolkit::Icon::None, title);
}

void Areamark::showWarning(const QString &text)
{
    toolkit::messageBox(text, toolkit::Buttons::Ok, toolkit::Icon::Warning, title);
}

bool Areamark::askYesNo(const QString &text)
{
    return toolkit::messageBox(text, toolkit::Buttons::YesNo, toolkit::Icon::None, title) == toolkit::Answer::Yes;
}

// Reads the file without touching the window or its state, so a failure leaves the picture on
// screen as it is. The problem text is written only when a null image is returned.
QImage Areamark::readPicture(const QString &path, QString &problem)
{
    // Qt's own limit stops at about 5800 x 5800 pixels; photos of today run to 8000 x 6000 and
    // more. The limit stays, to turn away a file that claims a size no screen shows.
    constexpr int pictureMegabytes = 1024;
    // The limit holds for the whole program and counts megabytes; a higher one is left alone. At
    // four bytes a pixel, 8000 x 6000 takes 192,000,000 bytes, about 183 megabytes. In Qt 0 means
    // no limit, and as it is below 1024 it is replaced too.
    if (QImageReader::allocationLimit() < pictureMegabytes)
        QImageReader::setAllocationLimit(pictureMegabytes);
    QImageReader reader(path);
    reader.setAutoTransform(true);   // a photo turned as its Exif data says, as browsers show it
    QImage image = reader.read();
    if (image.isNull())
        problem = reader.errorString();
    return image;
}

// Loads the file named by imagePath, which the caller sets first. The result tells whether the
// picture was replaced.
bool Areamark::loadPicture()
{
    QString problem;
    const QImage image = readPicture(imagePath, problem);
    if (image.isNull()) {
        showMessage(QStringLiteral("The file ") + imagePath + QStringLiteral(" cannot be shown as a picture."));
        // Back to the path of the picture still on screen, so that imagePath does not go on naming
        // a file that could not be read.
        imagePath = shownPath;
        return false;
    }
    showPicture(image);
    return true;
}

// Replaces the picture and begins an empty map for it. The steps build on each other, so keep
// their order: the page and the old texts are forgotten first, then the picture is set, and only
// then are the shapes cleared and the commands turned on.
void Areamark::showPicture(const QImage &image)
{
    shownPath = imagePath;
    picMap->setAccessibleName(QStringLiteral("Picture ") + QFileInfo(shownPath).fileName());
    mapSource.reset();
    pictureAlt.clear();
    setWindowTitle(title);
    picMap->setPicture(image);
    resizeToPicture(image.size());
    for (QAction *item : {mnuViewZoomIn, mnuViewZoomOut, mnuViewActualSize, mnuViewFit})
        item->setEnabled(true);
    // Must be set before the zoom, because zoomChanged builds the window title from it.
    titleBase = title;
    picMapScroll->showInitialZoom(image.size());
    setSaveMapEnabled(true);
    // Comes after setPicture, since it hands the size of the new picture to the editor.
    clearShapes();
    mnuEdit->menuAction()->setEnabled(true);
    setEditEnabled(true);
    // Starts each picture with the rectangle tool, this time in the editor too, unlike in
    // Form_Load.
    mnuEditRect_Click();
    picMap->setToolTip(tipDraw);
    mapName = QStringLiteral("imapa");
    // The keys draw at once, without a click on the picture first.
    picMap->setFocus();
}

void Areamark::resizeToPicture(const QSize &picture)
{
    // This size includes the window frame. Without a screen, the available area is made just as
    // large as the window, so nothing is cut off.
    QSize outer = modMisc::outerWindowSize(picture, toolkit::logicalDpi());
    const QScreen *screen = this->screen();
    const QRect available = screen ? screen->availableGeometry() : QRect(QPoint(0, 0), outer);
    outer = outer.boundedTo(available.size());
    // resize takes the size without the frame: 800 x 600 with a frame of 10 x 40 becomes 790 x
    // 560. Before the window is shown the frame is not known and counts as nothing.
    const QSize frame = isVisible() ? frameGeometry().size() - size() : QSize(0, 0);
    resize(outer - frame);
    // Keep the whole window on the screen.
    const QRect placed = frameGeometry();
    // On a screen from 0 to 1920 a window 800 wide may start anywhere from 0 to 1120, so 1500
    // becomes 1120. The size was cut to the screen above, which keeps the upper bound from falling
    // below the lower one, as std::clamp demands.
    const int x = std::clamp(placed.x(), available.left(), available.left() + available.width() - outer.width());
    const int y = std::clamp(placed.y(), available.top(), available.top() + available.height() - outer.height());
    if (x != placed.x() || y != placed.y())
        move(x, y);
}

void Areamark::clearShapes()
{
    editor.clear();
    // The size has to reach the editor before showPointer asks it for the pointer's place. Without
    // a picture it gets an invalid size.
    editor.setPictureSize(picMap->picture().isNull() ? QSize() : picMap->pictureSize());
    showPointer(false);
    picMap->setSelection(-1);
    updateEditItems();
    picMap->update();
}

// Puts a whole map in place of the present one and passes on the editor's result. updateEditItems
// runs a second time because clearShapes called it before the new areas were there.
int Areamark::setMap(const QList<MapArea> &areas)
{
    clearShapes();
    const int taken = editor.setMap(areas);
    updateEditItems();
    return taken;
}

// Carries out what the editor reports after each input. Display and menus come first, because the
// steps after them can open boxes that wait for the user, and the window should be up to date
// behind them. Those steps come back here: a finished shape leads to askLink, which calls addLink
// and passes its Change to this method again.
void Areamark::showChange(const ShapeEditor::Change &change)
{
    picMap->setSelection(editor.selected());
    if (change.pointer)
        showPointer(change.used);
    if (!change.repaint.isEmpty())
        picMap->updatePicture(change.repaint);
    if (change.items)
        updateEditItems();
    if (!change.refusal.isEmpty())
        showMessage(change.refusal);
    if (change.finished != ShapeKind::None)
        askLink(change.finished);
    if (change.properties)
        mnuEditProperties_Click();
}

void Areamark::chooseTool(Tool newTool)
{
    mnuEditRect->setChecked(newTool == Tool::Rectangle);
    mnuEditCircle->setChecked(newTool == Tool::Circle);
    mnuEditPoly->setChecked(newTool == Tool::Polygon);
    mnuEditSelect->setChecked(newTool == Tool::Select);
    // The pointer moved by keys is for drawing, so it is on for the rectangle, circle and polygon
    // tools only.
    picMap->setKeyPointerOn(newTool != Tool::Select && newTool != Tool::None);
    showChange(editor.chooseTool(newTool));
}

void Areamark::mnuEditRect_Click()
{
    chooseTool(Tool::Rectangle);
}

void Areamark::mnuEditCircle_Click()
{
    chooseTool(Tool::Circle);
}

void Areamark::mnuEditPoly_Click()
{
    chooseTool(Tool::Polygon);
}

void Areamark::mnuEditSelect_Click()
{
    chooseTool(Tool::Select);
}

void Areamark::picMap_MouseDown(int button, int, double x, double y)
{
    if (button == 1)
        picMap->setToolTip(QString());
    showChange(editor.press(button, x, y));
}

void Areamark::picMap_MouseMove(int button, int, double x, double y)
{
    showChange(editor.move(button, x, y));
}

void Areamark::picMap_MouseUp(int button, int, double x, double y)
{
    // Button 2 opens the Edit menu at its release and the editor is not told of it; the press
    // before it did go to the editor.
    if (button == 2)
        toolkit::popupMenu(mnuEdit);
    else
        showChange(editor.release(button, x, y));
}

void Areamark::picMap_DblClick()
{
    showChange(editor.doubleClick());
}

// The result says whether the editor had a use for the key. eventFilter stops the key when it did
// and otherwise lets the picture box have it.
bool Areamark::picMap_KeyDown(int keyCode, int shift)
{
    const ShapeEditor::Change change = editor.key(keyCode, shift);
    showChange(change);
    return change.used;
}

bool Areamark::eventFilter(QObject *watched, QEvent *event)
{
    // Panning gets the first look at each event of the picture, and what it takes does not reach
    // the drawing code. It is also told whether the Select tool is on.
    if (watched == picMap && picMapScroll->panEvent(event, editor.tool() == Tool::Select))
        return true;
    if (watched == picMap && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const Qt::KeyboardModifiers held = key->modifiers();
        // The held keys are packed into one number, Shift 1, Control 2 and Alt 4, so Control with
        // Shift gives 3.
        if (picMap_KeyDown(key->key(), (held & Qt::ShiftModifier ? 1 : 0) | (held & Qt::ControlModifier ? 2 : 0)
                                           | (held & Qt::AltModifier ? 4 : 0)))
            return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// Asks for the link of a shape just drawn and hands the answers to the editor. An empty link is
// passed on as well, since the prompt offers it for an area without a link.
void Areamark::askLink(ShapeKind kind)
{
    QString prompt = linkPrompt;
    // The examples appear with the first prompt only, and the flag is not reset by a new picture.
    if (!examplesShown) {
        examplesShown = true;
        prompt += linkExamples;
    }
    const QString link = toolkit::inputBox(prompt, title);
    // The second question is asked only when there is a link and the option in the Edit menu is
    // on; otherwise the alternative text is empty.
    const QString alt = !link.isEmpty() && mnuEditAskAlt->isChecked() ? toolkit::inputBox(altPrompt, title) : QString();
    showChange(editor.addLink(kind, link, alt));
}

void Areamark::updateEditItems()
{
    // A polygon in progress is not yet a step: Undo takes back its last point, and nothing can
    // be redone over it.
    const QUndoStack &history = editor.undoStack();
    if (editor.store().polyOpen) {
        mnuEditUndo->setText(QStringLiteral("&Undo Place Point"));
        mnuEditUndo->setEnabled(true);
        mnuEditRedo->setText(QStringLiteral("R&edo"));
        mnuEditRedo->setEnabled(false);
    } else {
        const bool undo = history.canUndo(), redo = history.canRedo();
        mnuEditUndo->setText(undo ? QStringLiteral("&Undo ") + history.undoText() : QStringLiteral("&Undo"));
        mnuEditUndo->setEnabled(undo);
        mnuEditRedo->setText(redo ? QStringLiteral("R&edo ") + history.redoText() : QStringLiteral("R&edo"));
        mnuEditRedo->setEnabled(redo);
    }
    mnuEditDelete->setEnabled(editor.selected() >= 0);
    mnuEditProperties->setEnabled(editor.selected() >= 0);
    const std::optional<Shape> selected = editor.selectedShape();
    // An empty text means there is room for one more shape of this kind. Otherwise it gives the
    // reason, which turns Duplicate off and becomes its tip.
    const QString full = selected ? modMisc::roomProblem(editor.store(), selected->kind) : QString();
    mnuEditDuplicate->setEnabled(selected && full.isEmpty());
    mnuEditDuplicate->setToolTip(full.isEmpty() ? modMisc::duplicateTip : full);
    // The list is refreshed here, so that it follows each update of the menu items. It does not
    // report the row set this way, so no call comes back to areaChosen.
    showAreas();
}

void Areamark::showPointer(bool byKeys)
{
    const QPoint at = editor.keyPointer();
    picMap->setKeyPointer(at, byKeys);
    if (byKeys) {
        // Half a pixel is added to aim at the middle: pixel 10, 4 becomes 10.5, 4.5. The view
        // scrolls, with a margin of 20, only for a pointer moved by keys; the mouse does not make
        // it jump.
        const QPointF shown = picMap->toScreen(QPointF(at) + QPointF(0.5, 0.5));
        picMapScroll->ensureVisible(int(shown.x()), int(shown.y()), 20, 20);
    }
    lblPointer->setText(picMap->picture().isNull()
                            ? QString()
                            : QStringLiteral("Pointer: %1, %2 (picture pixels)").arg(at.x()).arg(at.y()));
}

void Areamark::showAreas()
{
    // A hidden list is not kept up to date; the dock's visibilityChanged signal fills it when it
    // appears.
    if (dockAreas->isVisible())
        lstAreaPanel->showAreas(editor.store(), editor.selected());
}

// Selects an area chosen in the picture, in the list or among the faults of the map check. A
// drawing tool gives way to Select first, while -1 clears the selection and leaves the tool alone.
// With no tool at work, as before the first picture, a choice of an area is ignored.
void Areamark::areaChosen(int index)
{
    if (index >= 0 && editor.tool() != Tool::Select) {
        if (editor.tool() == Tool::None)
            return;
        chooseTool(Tool::Select);
    }
    showChange(editor.selectShape(index));
    if (const std::optional<Shape> shape = editor.selectedShape()) {
        // The shape comes into view, as much of it as the view holds.
        picMapScroll->ensurePictureVisible(QRectF(modMisc::shapeRegion(*shape).boundingRect()));
    }
}

void Areamark::growForAreas()
{
    const QScreen *screen = this->screen();
    // A floating list takes no room from the window, and a maximized or full-screen window has
    // none to gain.
    if (dockAreas->isFloating() || !screen || isMaximized() || isFullScreen())
        return;
    const QRect available = screen->availableGeometry();
    const QSize frame = frameGeometry().size() - size();
    // Qt has made the window as wide as both need at least; the picture needs its shown size
    // beside the list, as narrow as the list's buttons allow.
    const QSize list = dockAreas->minimumSizeHint();
    const int separator = style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent, nullptr, this);
    const int bars = menuBar()->sizeHint().height() + statusBar()->sizeHint().height();
    // The widths add up, while the taller of the two sets the height. A picture of 600 x 400
    // beside a list of 250 x 300, with a separator of 6 and bars of 50, needs 856 x 450.
    const QSize wanted(picMap->width() + separator + list.width(), std::max(picMap->height(), list.height()) + bars);
    // First cut to what the screen holds, then raised to the present size, so that opening the
    // list never asks for a smaller window.
    const QSize grown = wanted.boundedTo(available.size() - frame).expandedTo(size());
    resize(grown);
    // Gives the list its least width, so that the rest of the window goes to the picture.
    resizeDocks({dockAreas}, {list.width()}, Qt::Horizontal);
    const QRect placed = frameGeometry();
    // The + 1 is there because right() is the last pixel inside, 1919 on a screen 1920 wide. The
    // window can be wider than the screen: at 2000 the bound would be -80, and std::max lifts it
    // to the left edge, since std::clamp needs an upper bound that is not below the lower one.
    const int x = std::clamp(placed.x(), available.left(), std::max(available.left(), available.right() + 1 - placed.width()));
    const int y = std::clamp(placed.y(), available.top(), std::max(available.top(), available.bottom() + 1 - placed.height()));
    if (x != placed.x() || y != placed.y())
        move(x, y);
}

void Areamark::moveArea(int by)
{
    showChange(editor.moveInList(by));
}

// Writes the state that the constructor restores at the next start, while the dock is still as the
// user left it.
void Areamark::closeEvent(QCloseEvent *event)
{
    QSettings settings(settingsPath(), QSettings::IniFormat);
    settings.setValue(QStringLiteral("window/state"), saveState());
    QMainWindow::closeEvent(event);
}

void Areamark::mnuEditUndo_Click()
{
    showChange(editor.undo());
}

void Areamark::mnuEditRedo_Click()
{
    showChange(editor.redo());
}

void Areamark::mnuEditDelete_Click()
{
    showChange(editor.deleteSelected());
}

void Areamark::mnuEditProperties_Click()
{
    // A drag under way is given up before the shape is read, so that the form shows the shape as
    // it stands afterwards.
    showChange(editor.cancelDrag());
    const std::optional<Shape> shape = editor.selectedShape();
    if (!shape)
        return;
    // The form works on a copy of the shape. Without an answer nothing reaches the editor, so
    // giving up the form leaves the shape as it was.
    const std::optional<toolkit::FormAnswer> answer =
        toolkit::formDialog(title, modMisc::propertyFields(*shape), modMisc::attributeTable(*shape));
    if (answer)
        showChange(editor.setProperties(modMisc::withProperties(*shape, *answer)));
}

void Areamark::mnuEditDuplicate_Click()
{
    showChange(editor.duplicateSelected(picMap->pictureSize()));
}

QString Areamark::mapMarkup() const
{
    return modMisc::mapMarkup(editor.store(), mapName);
}

// Takes the first local file of a drop; web addresses and further files are passed over. The name
// is not checked here, so a file that is no picture ends in the message of loadPicture.
void Areamark::picMap_OLEDragDrop(const QMimeData *data)
{
    if (!data)
        return;
    QStringList files;
    for (const QUrl &url : data->urls()) {
        if (url.isLocalFile())
            files.append(url.toLocalFile());
    }
    if (files.isEmpty())
        return;
    imagePath = files.first();
    // Set after the load, because showPicture has put its own tip there.
    if (loadPicture())
        picMap->setToolTip(tipPopup);
}

void Areamark::mnuFileOpen_Click()
{
    const std::optional<QString> chosen = toolkit::openFileDialog(this, openFilter);
    // Giving up the dialog leaves imagePath and the picture untouched.
    if (!chosen)
        return;
    imagePath = *chosen;
    loadPicture();
}

void Areamark::mnuFileSaveClipboard_Click()
{
    toolkit::clipboardClear();
    toolkit::clipboardSetText(mapMarkup());
}

void Areamark::mnuEditCopySvg_Click()
{
    if (picMap->picture().isNull())
        return;
    toolkit::clipboardClear();
    // The picture is named by its file name alone, without the folder, and taken from shownPath,
    // the path of the picture on screen.
    toolkit::clipboardSetText(
        modMisc::svgMarkup(editor.store(), picMap->pictureSize(), QFileInfo(shownPath).fileName(), pictureAlt));
}

void Areamark::mnuEditCheckMap_Click()
{
    const QList<modMisc::MapFault> faults = modMisc::checkMap(editor.store(), picMap->pictureSize());
    if (faults.isEmpty()) {
        showMessage(QStringLiteral("No problems found."));
        return;
    }
    QStringList lines;
    for (const modMisc::MapFault &fault : faults)
        lines << fault.text;
    const std::optional<int> chosen =
        toolkit::choiceBox(QStringLiteral("Problems of the map; choose one to select its area:"), lines, title);
    // Lines and faults are in the same order, so the place of the chosen line finds its fault,
    // whose index names the area.
    if (chosen && *chosen >= 0 && *chosen < faults.size())
        areaChosen(faults.at(*chosen).index);
}

void Areamark::mnuFileExit_Click()
{
    // Goes through closeEvent, so the places of the panels are saved here as well.
    close();
}

void Areamark::mnuHelpInfo_Click()
{
    showMessage(infoText());
}

void Areamark::mnuHelpAbout_Click()
{
    showMessage(aboutText());
}

double Areamark::zoom() const
{
    return picMapScroll->zoom();
}

void Areamark::zoomAbout(double zoom, const QPointF &viewPoint)
{
    picMapScroll->zoomAbout(zoom, viewPoint);
}

// Keeps the editor's tolerance at about 4 screen pixels, counted in picture pixels: 2 at double
// size, 8 at half size, and 0 once the zoom goes beyond 4. The tiny addition keeps a quotient that
// comes out just below a whole number from being rounded down to the next lower one. The zoom must
// be above zero.
void Areamark::zoomChanged(double zoom)
{
    // Handles and the pick tolerance keep their size on the screen.
    editor.setTolerance(int(std::floor(4 / zoom + 1e-9)));
    // At exactly actual size the title stands alone; otherwise the zoom follows it, as in
    // "Areamark - 200%".
    setWindowTitle(zoom == 1 ? titleBase : titleBase + QStringLiteral(" - ") + zoomText(zoom));
}

// The zoom commands only speak to the view. Title and tolerance follow from its zoomChanged
// signal, connected in the constructor.
void Areamark::mnuViewZoomIn_Click()
{
    picMapScroll->zoomIn();
}

void Areamark::mnuViewZoomOut_Click()
{
    picMapScroll->zoomOut();
}

void Areamark::mnuViewActualSize_Click()
{
    picMapScroll->actualSize();
}

void Areamark::mnuViewFit_Click()
{
    picMapScroll->fit();
}
