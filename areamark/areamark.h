#pragma once

#include "modmap.h"
#include "shapeeditor.h"

#include <QKeySequence>
#include <QMainWindow>
#include <QString>

#include <optional>

class AreaList;
class PictureBox;
class PictureView;
class QDockWidget;
class QLabel;
class QImage;
class QAction;
class QMenu;
class QMimeData;

// The editor window. Its shape editor holds the shapes, the tool, the selection and the history;
// the handlers pass the mouse, the keys and the commands to it and show what it changed.
class Areamark : public QMainWindow
{
    Q_OBJECT
public:
    explicit Areamark(QWidget *parent = nullptr);

    QString imagePath;          // the current picture, set before loadPicture
    QString commandLine;        // the whole command-line text of this run
    ShapeEditor editor;         // the shape store and everything that changes it
    bool examplesShown = false; // the link prompt has shown its examples in this run
    QString mapName;            // "imapa" after every picture load
    // The page the current map was opened from; none once another picture is loaded.
    std::optional<modMap::MapSource> mapSource;
    // The alternative text of the page's img the picture came from; empty for a picture opened.
    QString pictureAlt;

    // Shows the picture at imagePath and starts an empty map. When the file cannot be read as a
    // picture a message names it, imagePath goes back to the shown picture and false is returned.
    bool loadPicture();
    // Empties the shape store and its history.
    void clearShapes();
    // The areas become the current map in their order, replacing every shape (a polygon in
    // progress too) and starting an empty history. Areas that do not fit the store are left
    // out; returns how many were taken.
    int setMap(const QList<MapArea> &areas);
    void askLink(ShapeKind kind);
    QString mapMarkup() const;
    // Opens the picture that commandLine names; a command line naming no picture Areamark opens
    // so gives a message that says why.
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
    void mnuEditDuplicate_Click();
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
    void mnuEditCopySvg_Click();
    void mnuEditCheckMap_Click();
    void mnuViewZoomIn_Click();
    void mnuViewZoomOut_Click();
    void mnuViewActualSize_Click();
    void mnuViewFit_Click();

    // The screen pixels a picture pixel takes; 1 at 100%.
    double zoom() const;
    // Shows the picture at the zoom, keeping the picture point under the given point of the
    // picture area's view where it is.
    void zoomAbout(double zoom, const QPointF &viewPoint);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createMenus();
    QAction *addItem(QMenu *menu, const char *name, const QString &caption,
                     void (Areamark::*handler)(), const QKeySequence &shortcut = {});
    void chooseTool(Tool newTool);
    // Shows what the editor changed and asks what it needs: a link, a limit's message, properties.
    void showChange(const ShapeEditor::Change &change);
    void setSaveMapEnabled(bool on);
    void setEditEnabled(bool on);
    void resizeToPicture(const QSize &picture);
    // The boxes of the form, titled with the program's name.
    void showMessage(const QString &text);
    void showWarning(const QString &text);
    bool askYesNo(const QString &text);
    // The picture at the path as it is shown, turned as its Exif data says; a null image when it
    // cannot be read, and then problem says why.
    static QImage readPicture(const QString &path, QString &problem);
    // The picture read from imagePath becomes the one shown, with an empty map.
    void showPicture(const QImage &image);
    // Open Map from Page, once the page is read: the picture and its map become the current ones.
    void openPageMap(const QString &pagePath, const modMap::PictureMap &picture);
    // Shows the picture at the size its page gives it, the window's title saying so.
    void showAtPageSize(const QSize &size);

    void updateEditItems();
    // The keyboard pointer on the picture and in the status bar.
    void showPointer(bool byKeys);
    // The picture is shown at another zoom: the tolerance and the title follow.
    void zoomChanged(double zoom);
    // The list of areas shows the store as it is now.
    void showAreas();
    void areaChosen(int index);
    // Widens the window by the list of areas, where the screen has room, so that the picture
    // keeps its room.
    void growForAreas();
    void moveArea(int by);

    PictureBox *picMap = nullptr;
    PictureView *picMapScroll = nullptr;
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
    QAction *mnuEditDuplicate = nullptr;
    QAction *mnuEditDummy3 = nullptr;
    QAction *mnuEditCopySvg = nullptr;
    QAction *mnuEditCheckMap = nullptr;
    QAction *mnuEditAskAlt = nullptr;
    QMenu *mnuView = nullptr;
    QAction *mnuViewZoomIn = nullptr;
    QAction *mnuViewZoomOut = nullptr;
    QAction *mnuViewActualSize = nullptr;
    QAction *mnuViewFit = nullptr;
    QAction *mnuViewDummy1 = nullptr;
    QAction *mnuViewAreas = nullptr;
    QDockWidget *dockAreas = nullptr;
    AreaList *lstAreaPanel = nullptr;
    QLabel *lblPointer = nullptr;
    QMenu *mnuHelp = nullptr;
    QAction *mnuHelpInfo = nullptr;
    QAction *mnuHelpAbout = nullptr;

    QString shownPath;                // the picture on the screen, kept when a load fails
    bool starting = false;            // the window is being built: messages wait for it to show
    QStringList startMessages;
    QString titleBase;                // the window's title at 100%; other zooms follow it
};
