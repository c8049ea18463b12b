#pragma once

// "My palettes": a panel below the main window's controls with the user's named palettes, one
// GIMP palette file each. A click on a swatch hands its color to the window; adding, renaming,
// moving and removing swatches can be undone while the panel has the focus.

#include "palettestore.h"

#include <QList>
#include <QWidget>
#include <functional>

class QAction;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QScrollArea;
class QToolButton;
class QUndoStack;

class PalettePanel : public QWidget
{
    Q_OBJECT
public:
    // The palettes of folder, or of paletteStore::folder() when it is empty.
    explicit PalettePanel(const QFont &font, const QString &folder = QString(), QWidget *parent = nullptr);
    ~PalettePanel() override;

    // In 1/1440 inch: the row of commands, the swatches under it and a line for messages.
    static constexpr int heightTwips = 2340;

    QLabel *lblPalette = nullptr;
    QPushButton *cmdAddToPalette = nullptr;
    QToolButton *cmdPaletteMore = nullptr;
    QScrollArea *scrPalettes = nullptr;
    // The row of the palette the commands work on.
    QListWidget *lstPalette = nullptr;
    QLabel *lblPaletteMessage = nullptr;

    QAction *mnuPaletteAdd = nullptr;
    QAction *mnuPaletteNew = nullptr;
    QAction *mnuPaletteRename = nullptr;
    QAction *mnuPaletteDelete = nullptr;
    QAction *mnuPaletteImport = nullptr;
    QAction *mnuPaletteExport = nullptr;
    QAction *mnuPaletteUndo = nullptr;
    QAction *mnuPaletteRedo = nullptr;

    // The notation of exported style sheets; hex when not set.
    std::function<cssColor::Notation()> exportNotation;

    const QList<paletteStore::Entry> &palettes() const { return entries; }
    int currentPalette() const;
    QListWidget *swatchList(int palette) const;
    // The buttons, then each palette's row, in the order Tab takes them.
    QList<QWidget *> tabChain() const;

    // The swatch added at the end of the palette shown, and saved.
    void addSwatch(const paletteFile::Swatch &swatch);
    void removeSwatch(int index);
    void moveSwatch(int index, int by);
    void renameSwatch(int index);
    void chooseSwatch(int index);
    void newPalette();
    // Adds the palette as a new one of the list, written at once and shown.
    void addPalette(const paletteFile::Palette &palette);
    void renamePalette();
    void deletePalette();
    void importPalette();
    void exportPalette();

    // A press and a move on one of these starts a drag of its color into the panel; colorAt
    // gives the color number of the control's place in the list, or -1.
    void takeDragsFrom(const QList<QToolButton *> &sources, std::function<int(int)> colorAt);

signals:
    // The current color asked for: "Add to Palette" or Ctrl+D.
    void addRequested();
    // A swatch made the current color.
    void colorChosen(int colorNumber, double alpha);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class Command;
    QListWidget *makeList(int palette);
    void setCurrent(int palette);
    void showPalettes();
    void syncList(int palette);
    void showPalette(int palette);
    void showMessage();
    // The palette's file written; on failure it stays marked and the message says so.
    void save(int palette);
    void retrySaves();
    // False, with a message box, when the palette is a file that could not be read.
    bool writable(int palette);
    void push(const QString &text, std::function<void()> redo, std::function<void()> undo);
    void dropColor(const paletteFile::Swatch &swatch);

    QString folder;
    QList<paletteStore::Entry> entries;
    int current = 0;
    QWidget *rows = nullptr;
    QList<QLabel *> captions;
    QList<QListWidget *> lists;
    QString writeProblem;
    QUndoStack *undoStack = nullptr;
    std::function<int(int)> dragColorAt;
    QList<QToolButton *> dragSources;
    QPoint pressAt;
};
