#pragma once

#include "modmap.h"
#include "modmisc.h"

#include <QKeySequence>
#include <QMainWindow>
#include <QRegion>
#include <QString>
#include <QUndoStack>

#include <optional>

class PictureBox;
class QAction;
class QMenu;
class QMimeData;
class QScrollArea;

// The editor window. The shape store (rects, circles, polys, shapes and their counts) is part of
// the form's state, so its members are the form's own.
class Areamark : public QMainWindow, public ShapeStore
{
    Q_OBJECT
public:
    explicit Areamark(QWidget *parent = nullptr);

    QString imagePath;          // the current picture, set before loadPicture
    QString commandLine;        // the whole command-line text of this run
    int tool = 0;               // 0 none yet, 1 rectangle, 2 circle, 3 polygon, 4 select
    bool examplesShown = false; // the link prompt has shown its examples in this run
    QString mapName;            // "imapa" after every picture load
    // The page the current map was opened from; none once another picture is loaded.
    std::optional<modMap::MapSource> mapSource;
    QUndoStack undoStack;       // the changes to the shapes; emptied with the store
    int selected = -1;          // the selected shape's place in the shape list, or -1

    // Shows the picture at imagePath and starts an empty map. When the file cannot be read as a
    // picture a message names it, imagePath goes back to the shown picture and false is returned.
    bool loadPicture();
    // Empties the shape store and its history.
    void clearShapes();
    // The areas become the current map in their order, replacing every shape (a polygon in
    // progress too) and starting an empty history. Areas that do not fit the store are left
    // out; returns how many were taken.
    int setMap(const QList<MapArea> &areas);
    void askLink(int kind);
    void closePolygon();
    void redrawShapes();
    QString mapMarkup() const;
    // Opens the picture that commandLine names, if it names one.
    void loadCommandLinePicture();

    void Form_Load();
    void mnuEditRect_Click();
    void mnuEditCircle_Click();
    void mnuEditPoly_Click();
    void mnuEditSelect_Click();
    void mnuEditUndo_Click();
    void mnuEditRedo_Click();
    void mnuEditDelete_Click();
    void mnuEditProperties_Click();
    // A key pressed on the picture area; true when it was used.
    bool picMap_KeyDown(int keyCode, int shift);
    void picMap_MouseDown(int button, int shift, double x, double y);
    void picMap_MouseMove(int button, int shift, double x, double y);
    void picMap_MouseUp(int button, int shift, double x, double y);
    void picMap_DblClick();
    void picMap_OLEDragDrop(const QMimeData *data);
    void mnuFileOpen_Click();
    void mnuFileOpenMap_Click();
    void mnuFileSaveClipboard_Click();
    void mnuFileSaveHTML_Click();
    void mnuFileSavePage_Click();
    void mnuFileExit_Click();
    void mnuHelpInfo_Click();
    void mnuHelpAbout_Click();

    // One step of the history, done or undone: the shape at index is put in (no from), taken
    // out (no to) or changed.
    void applyChange(int index, const std::optional<Shape> &from, const std::optional<Shape> &to);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createMenus();
    QAction *addItem(QMenu *menu, const char *name, const QString &caption,
                     void (Areamark::*handler)(), const QKeySequence &shortcut = {});
    void chooseTool(int newTool);
    void setSaveMapEnabled(bool on);
    void setEditEnabled(bool on);
    void resizeToPicture(const QSize &picture);
    bool roomFor(int kind);
    void showMessage(const QString &text);
    // Open Map from Page, once the page is read: the picture and its map become the current ones.
    void openPageMap(const QString &pagePath, const modMap::PictureMap &picture);
    // Shows the picture at the size its page gives it, the window's title saying so.
    void showAtPageSize(const QSize &size);

    void pushChange(const QString &step, int index, const std::optional<Shape> &before,
                    const std::optional<Shape> &after, bool done, bool nudge = false);
    void updateEditItems();
    void selectShape(int index);
    QRegion selectionRegion() const;
    void moveSelected(int dx, int dy);
    void shapeDragTo(const QPoint &to);
    void cancelShapeDrag();
    void selectDown(const QPoint &at);
    void selectUp(const QPoint &at);
    void abandonPolygon();
    void undoPoint();

    PictureBox *picMap = nullptr;
    QScrollArea *picMapScroll = nullptr;
    QMenu *mnuFile = nullptr;
    QAction *mnuFileOpen = nullptr;
    QMenu *mnuFileSave = nullptr;
    QAction *mnuFileSaveClipboard = nullptr;
    QAction *mnuFileSaveHTML = nullptr;
    QAction *mnuFileSavePage = nullptr;
    QAction *mnuDummy = nullptr;
    QAction *mnuFileExit = nullptr;
    QAction *mnuDummy2 = nullptr;
    QAction *mnuFileOpenMap = nullptr;
    QMenu *mnuEdit = nullptr;
    QAction *mnuEditRect = nullptr;
    QAction *mnuEditCircle = nullptr;
    QAction *mnuEditPoly = nullptr;
    QAction *mnuEditSelect = nullptr;
    QAction *mnuEditDummy1 = nullptr;
    QAction *mnuEditUndo = nullptr;
    QAction *mnuEditRedo = nullptr;
    QAction *mnuEditDummy2 = nullptr;
    QAction *mnuEditDelete = nullptr;
    QAction *mnuEditProperties = nullptr;
    QMenu *mnuHelp = nullptr;
    QAction *mnuHelpInfo = nullptr;
    QAction *mnuHelpAbout = nullptr;

    QString shownPath;                // the picture on the screen, kept when a load fails
    int dragKind = 0;                 // the rectangle or circle a left press has started
    bool releaseAfterDblClick = false; // the release that ends a double click places nothing
    QRegion lastLive;                 // where the shapes in progress were at the last redraw
    int shapeDrag = 0;                // select tool: 1 pressed on a shape, 2 dragging it
    int dragHandle = -1;              // the handle being dragged, -1 when the whole shape moves
    Shape dragStart;                  // the dragged shape as it was at the press
    QPoint dragAnchor;                // where the press was
};
