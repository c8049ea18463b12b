#include "areamark.h"

#include "maker.h"
#include "picturebox.h"
#include "toolkit.h"

#include <QAction>
#include <QFileInfo>
#include <QIcon>
#include <QImageReader>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QRegion>
#include <QScreen>
#include <QScrollArea>
#include <QUrl>

#include <algorithm>

namespace {

const QString title = QStringLiteral("Areamark");
const QString linkPrompt = QStringLiteral("Enter a link or leave empty to declare shape as no-link area");
const QString linkExamples = QStringLiteral("\rExamples:\r       folder/file.html\r       #anchor");
const QString openFilter =
    QStringLiteral("Supported Files|*.gif;*.jpg;*.bmp|All Files|*.*|JPEG|*.jpg|GIF|*.gif|BMP|*.bmp|");

const QString tipDrop = QStringLiteral("The place to drag & drop a picture");
const QString tipDraw = QStringLiteral("The place to draw a shape");
const QString tipPopup = QStringLiteral("The place where right-click opens the Edit popup menu");

// Sizes in 1/1440 inch.
constexpr double startWidth = 3672;
constexpr double startHeight = 3156;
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

Areamark::Areamark(QWidget *parent) : QMainWindow(parent)
{
    setObjectName("Areamark");
    setWindowTitle(title);
    setWindowIcon(toolkit::windowIcon(QStringLiteral(":/icons/areamark-%1.png")));

    picMap = new PictureBox;
    picMap->setObjectName("picMap");
    picMap->setAccessibleName("Picture");
    picMap->setAccessibleDescription("The picture on which the shapes of the map are drawn");
    picMap->setFixedSize(toolkit::twipsToPixels(picMapWidth), toolkit::twipsToPixels(picMapHeight));
    picMap->setShapeStore(this);

    // A picture larger than the screen scrolls; picMap keeps the picture's own coordinates.
    picMapScroll = new QScrollArea(this);
    picMapScroll->setObjectName("picMapScroll");
    picMapScroll->setFrameShape(QFrame::NoFrame);
    picMapScroll->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    picMapScroll->setWidgetResizable(false);
    picMapScroll->setWidget(picMap);
    // The empty area before the first picture has nothing to scroll to.
    picMapScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    picMapScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setCentralWidget(picMapScroll);

    connect(picMap, &PictureBox::mouseDown, this, &Areamark::picMap_MouseDown);
    connect(picMap, &PictureBox::mouseMove, this, &Areamark::picMap_MouseMove);
    connect(picMap, &PictureBox::mouseUp, this, &Areamark::picMap_MouseUp);
    connect(picMap, &PictureBox::dblClick, this, &Areamark::picMap_DblClick);
    connect(picMap, &PictureBox::dragDrop, this, &Areamark::picMap_OLEDragDrop);
    // Arrow keys go to the picture area; unused ones scroll it.
    picMap->setFocusPolicy(Qt::StrongFocus);
    picMapScroll->setFocusPolicy(Qt::NoFocus);
    picMap->installEventFilter(this);

    createMenus();

    resize(toolkit::twipsToPixels(startWidth), toolkit::twipsToPixels(startHeight));
    if (const QScreen *screen = this->screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }

    Form_Load();
}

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
    connect(&undoStack, &QUndoStack::indexChanged, this, &Areamark::updateEditItems);
    connect(&undoStack, &QUndoStack::canUndoChanged, this, &Areamark::updateEditItems);
    connect(&undoStack, &QUndoStack::canRedoChanged, this, &Areamark::updateEditItems);
    updateEditItems();

    mnuHelp = menuBar()->addMenu("&?");
    mnuHelp->setObjectName("mnuHelp");
    mnuHelp->setAccessibleName("Help");
    mnuHelpInfo = addItem(mnuHelp, "mnuHelpInfo", "&Info", &Areamark::mnuHelpInfo_Click, QKeySequence(Qt::Key_F1));
    mnuHelpAbout = addItem(mnuHelp, "mnuHelpAbout", "&About", &Areamark::mnuHelpAbout_Click);
}

void Areamark::Form_Load()
{
    commandLine = toolkit::commandLine();
    setSaveMapEnabled(false);
    mnuEdit->menuAction()->setEnabled(false);
    mnuEditRect_Click();
    tool = 0;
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
        imagePath = path.isRelative() ? path.absoluteFilePath() : commandLine;
        loadPicture();
    }
}

void Areamark::setSaveMapEnabled(bool on)
{
    // The commands themselves too, so that their shortcuts do nothing while Save Map is off.
    mnuFileSave->menuAction()->setEnabled(on);
    mnuFileSaveClipboard->setEnabled(on);
    mnuFileSaveHTML->setEnabled(on);
    mnuFileSavePage->setEnabled(on && mapSource);
}

void Areamark::setEditEnabled(bool on)
{
    for (QAction *item : {mnuEditRect, mnuEditCircle, mnuEditPoly, mnuEditSelect})
        item->setEnabled(on);
}

void Areamark::showMessage(const QString &text)
{
    toolkit::messageBox(text, toolkit::Buttons::Ok, toolkit::Icon::None, title);
}

bool Areamark::loadPicture()
{
    QImageReader reader(imagePath);
    reader.setAutoTransform(true);   // a photo turned as its Exif data says, as browsers show it
    const QImage image = reader.read();
    if (image.isNull()) {
        showMessage(QStringLiteral("The file ") + imagePath + QStringLiteral(" cannot be shown as a picture."));
        imagePath = shownPath;
        return false;
    }
    shownPath = imagePath;
    mapSource.reset();
    setWindowTitle(title);
    picMap->setPicture(image);
    picMapScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    picMapScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    resizeToPicture(image.size());
    setSaveMapEnabled(true);
    clearShapes();
    mnuEdit->menuAction()->setEnabled(true);
    setEditEnabled(true);
    mnuEditRect_Click();
    picMap->setToolTip(tipDraw);
    mapName = QStringLiteral("imapa");
    return true;
}

void Areamark::resizeToPicture(const QSize &picture)
{
    QSize outer = modMisc::outerWindowSize(picture, toolkit::logicalDpi());
    const QScreen *screen = this->screen();
    const QRect available = screen ? screen->availableGeometry() : QRect(QPoint(0, 0), outer);
    outer = outer.boundedTo(available.size());
    const QSize frame = isVisible() ? frameGeometry().size() - size() : QSize(0, 0);
    resize(outer - frame);
    // Keep the whole window on the screen.
    const QRect placed = frameGeometry();
    const int x = std::clamp(placed.x(), available.left(), available.left() + available.width() - outer.width());
    const int y = std::clamp(placed.y(), available.top(), available.top() + available.height() - outer.height());
    if (x != placed.x() || y != placed.y())
        move(x, y);
}

void Areamark::clearShapes()
{
    static_cast<ShapeStore &>(*this) = ShapeStore{};
    dragKind = 0;
    releaseAfterDblClick = false;
    lastLive = QRegion();
    shapeDrag = 0;
    selected = -1;
    picMap->setSelection(-1);
    undoStack.clear();
    updateEditItems();
    picMap->update();
}

int Areamark::setMap(const QList<MapArea> &areas)
{
    clearShapes();
    return modMisc::appendAreas(*this, areas);
}

void Areamark::chooseTool(int newTool)
{
    mnuEditRect->setChecked(newTool == 1);
    mnuEditCircle->setChecked(newTool == 2);
    mnuEditPoly->setChecked(newTool == 3);
    mnuEditSelect->setChecked(newTool == 4);
    if (newTool != 4) {
        cancelShapeDrag();
        selectShape(-1);
    }
    tool = newTool;
}

void Areamark::mnuEditRect_Click()
{
    chooseTool(1);
}

void Areamark::mnuEditCircle_Click()
{
    chooseTool(2);
}

void Areamark::mnuEditPoly_Click()
{
    chooseTool(3);
}

void Areamark::mnuEditSelect_Click()
{
    chooseTool(4);
}

bool Areamark::roomFor(int kind)
{
    // An open polygon already holds a place in the shape list.
    const int pending = kind != 3 && polyOpen ? 1 : 0;
    QString full;
    if (shapeCount + pending >= shapeSlots)
        full = QStringLiteral("No more shapes: a map holds at most 301 shapes.");
    else if (kind == 1 && rectCount >= rectSlots)
        full = QStringLiteral("No more rectangles: a picture holds at most 101 rectangles.");
    else if (kind == 2 && circleCount >= circleSlots)
        full = QStringLiteral("No more circles: a picture holds at most 101 circles.");
    else if (kind == 3 && polyCount >= polySlots)
        full = QStringLiteral("No more polygons: a picture holds at most 101 polygons.");
    if (full.isEmpty())
        return true;
    showMessage(full);
    return false;
}

void Areamark::picMap_MouseDown(int button, int, double x, double y)
{
    if (button != 1)
        return;
    picMap->setToolTip(QString());
    releaseAfterDblClick = false;
    dragKind = 0;
    const qint16 px = modMisc::toCoordinate(x);
    const qint16 py = modMisc::toCoordinate(y);
    if (tool == 4) {
        selectDown(QPoint(px, py));
    } else if (tool == 1) {
        if (!roomFor(1))
            return;
        // Both corners start at the press, so a paint before the first move shows no stale corner.
        rects[size_t(rectCount)] = RectShape{px, py, px, py, true};
        dragKind = 1;
    } else if (tool == 2) {
        if (!roomFor(2))
            return;
        circles[size_t(circleCount)] = CircleShape{px, py, 0, true};
        dragKind = 2;
    }
}

void Areamark::picMap_MouseMove(int button, int, double x, double y)
{
    const qint16 px = modMisc::toCoordinate(x);
    const qint16 py = modMisc::toCoordinate(y);
    if (tool == 4) {
        if (button == 1 && shapeDrag)
            shapeDragTo(QPoint(px, py));
    } else if (button == 1 && tool == 1 && dragKind == 1) {
        RectShape &r = rects[size_t(rectCount)];
        r.x2 = px;
        r.y2 = py;
        redrawShapes();
    } else if (button == 1 && tool == 2 && dragKind == 2) {
        CircleShape &c = circles[size_t(circleCount)];
        c.r = modMisc::maxDistance(c.x, c.y, px, py);
        redrawShapes();
    } else if (polyOpen && tool == 3 && button != 1 && button != 2) {
        PolyPoint &band = polys[size_t(polyCount)][size_t(pointIndex + 1)];
        band.x = px;
        band.y = py;
        redrawShapes();
    }
}

void Areamark::picMap_MouseUp(int button, int, double x, double y)
{
    if (button == 2) {
        toolkit::popupMenu(mnuEdit);
        return;
    }
    if (button != 1)
        return;
    if (releaseAfterDblClick) {
        releaseAfterDblClick = false;
        return;
    }
    const int started = dragKind;
    dragKind = 0;
    const qint16 px = modMisc::toCoordinate(x);
    const qint16 py = modMisc::toCoordinate(y);
    if (tool == 4) {
        selectUp(QPoint(px, py));
    } else if (tool == 1 && started == 1) {
        RectShape &r = rects[size_t(rectCount)];
        r.x2 = px;
        r.y2 = py;
        redrawShapes();
        ++rectCount;
        askLink(1);
    } else if (tool == 2 && started == 2) {
        CircleShape &c = circles[size_t(circleCount)];
        c.r = modMisc::maxDistance(c.x, c.y, px, py);
        redrawShapes();
        ++circleCount;
        askLink(2);
    } else if (tool == 3) {
        PolyShape &points = polys[size_t(polyCount)];
        if (!polyOpen) {
            if (!roomFor(3))
                return;
            points[size_t(pointIndex)] = PolyPoint{px, py, true};
            points[size_t(pointIndex + 1)] = PolyPoint{px, py, false};
            polyOpen = true;
            updateEditItems();
            return;
        }
        if (modMisc::isNear(4, px, py, points[0].x, points[0].y)) {
            closePolygon();
            return;
        }
        if (pointIndex + 1 >= pointSlots - 1) {
            showMessage(QStringLiteral("No more points: a polygon holds at most 40 points."));
            return;
        }
        points[size_t(pointIndex + 1)] = PolyPoint{px, py, true};
        redrawShapes();
        ++pointIndex;
        // The new rubber-band point starts where the mouse is.
        points[size_t(pointIndex + 1)] = PolyPoint{px, py, false};
    }
}

void Areamark::picMap_DblClick()
{
    releaseAfterDblClick = true;
    if (tool == 3 && polyOpen)
        closePolygon();
    else if (tool == 4 && selected >= 0)
        mnuEditProperties_Click();
}

void Areamark::closePolygon()
{
    pointIndex = 0;
    redrawShapes();
    ++polyCount;
    askLink(tool);
    polyOpen = false;
    updateEditItems();
}

void Areamark::askLink(int kind)
{
    if (shapeCount >= shapeSlots)
        return;
    ShapeEntry &entry = shapes[size_t(shapeCount)];
    entry.kind = kind;
    QString prompt = linkPrompt;
    if (!examplesShown) {
        examplesShown = true;
        prompt += linkExamples;
    }
    entry.link = toolkit::inputBox(prompt, title);
    ++shapeCount;
    const int index = shapeCount - 1;
    pushChange(QStringLiteral("Draw"), index, std::nullopt, modMisc::shapeAt(*this, index), true);
}

void Areamark::redrawShapes()
{
    // The picture area paints the picture and every shape of the store over it. Between two
    // emptyings of the store only the shapes in progress change, so only their old and new
    // places need painting.
    const QRegion live = modMisc::liveRegion(*this);
    picMap->update(live + lastLive);
    lastLive = live;
}

QString Areamark::mapMarkup() const
{
    return modMisc::mapMarkup(*this, mapName);
}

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
    if (loadPicture())
        picMap->setToolTip(tipPopup);
}

void Areamark::mnuFileOpen_Click()
{
    const std::optional<QString> chosen = toolkit::openFileDialog(this, openFilter);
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

void Areamark::mnuFileExit_Click()
{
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
