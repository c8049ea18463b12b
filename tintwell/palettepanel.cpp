/*
 * Shows palettes as captioned rows of color swatches, edits them with undo, and passes colors in
 * and out by click, drag and drop, import and export. The list entries is the model; captions and
 * lists run parallel to it, so one index names a palette in all three. An edit of swatches goes
 * through push, whose command changes entries, writes the file with save and refreshes the row
 * with showPalette. Adding, renaming or deleting a whole palette bypasses the history and rebuilds
 * the rows with showPalettes. Commands work on the palette at current, so setCurrent has to run
 * before them when another row is meant.
 */
#include "palettepanel.h"

#include "toolkit.h"

#include <QAction>
#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QUndoStack>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

namespace {

const QString programTitle = QStringLiteral("Tintwell");

// Side of a swatch in twips, twentieths of a point: 300 is 15 points.
constexpr int swatchTwips = 300;

void place(QWidget *widget, int left, int top, int width, int height)
{
    widget->setGeometry(toolkit::twipsRect(left, top, width, height));
}

// Clamped first, since QColor takes no alpha outside 0 to 255. 0.5 gives 127.5, which the default
// rounding to even makes 128.
int alphaByte(double alpha)
{
    return int(std::nearbyint(std::clamp(alpha, 0.0, 1.0) * 255));
}

// Serves as tooltip and accessible text, and syncList compares it to find the swatches that
// changed. Whatever the icon shows must therefore show in this text too, or a change of it would
// leave the old icon standing.
QString swatchText(const paletteFile::Swatch &s)
{
    const QString hex = cssColor::print(s.color, cssColor::Notation::hex, s.alpha);
    return s.name.isEmpty() ? hex : hex + u' ' + s.name;
}

QIcon swatchIcon(const paletteFile::Swatch &s, const QSize &size)
{
    QPixmap pixmap(size);
    QPainter painter(&pixmap);
    // The board is four cells high, a cell being at least 2 pixels: a height of 20 gives cells of
    // 5. The cell at x 5, y 0 has (5 + 0) / 5 = 1, odd, and is gray; its neighbor at 5, 5 gives 2
    // and is white.
    const int cell = std::max(2, size.height() / 4);
    for (int y = 0; y < size.height(); y += cell)
        for (int x = 0; x < size.width(); x += cell)
            painter.fillRect(x, y, cell, cell, ((x + y) / cell) % 2 ? QColor(0xCC, 0xCC, 0xCC) : Qt::white);
    // Painted over the board with its alpha, so that a translucent color lets the squares through.
    painter.fillRect(pixmap.rect(), QColor(s.color.red, s.color.green, s.color.blue, alphaByte(s.alpha)));
    painter.setPen(Qt::darkGray);
    // An outline one pixel wide reaches one pixel beyond the rectangle's width and height; without
    // the -1 its right and bottom edges would fall outside the pixmap.
    painter.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
    // The painter has to let go of the pixmap before the icon takes a copy of it.
    painter.end();
    return QIcon(pixmap);
}

// A color dropped: Tintwell's own, a color another program gives, or a text that reads as one.
std::optional<paletteFile::Swatch> droppedColor(const QMimeData *data)
{
    if (!data)
        return std::nullopt;
    if (data->hasColor()) {
        // The color may come in another model, such as HSV; toRgb makes red, green and blue
        // readable as they are. An invalid color falls through to the text.
        const QColor c = qvariant_cast<QColor>(data->colorData()).toRgb();
        if (c.isValid())
            return paletteFile::Swatch{{c.red(), c.green(), c.blue()}, c.alphaF(), QString()};
    }
    if (data->hasText()) {
        const cssColor::Reading r = cssColor::read(data->text().trimmed());
        if (r.ok)
            return paletteFile::Swatch{r.color, r.alpha, QString()};
    }
    return std::nullopt;
}

} // namespace

// An undo step made of two functions. Both may run many times, so they keep what they need by
// value and name palettes and swatches by index. The indexes hold because the history is replayed
// in order, and because it is cleared when palettes are added or deleted.
class PalettePanel::Command : public QUndoCommand
{
public:
    Command(const QString &text, std::function<void()> redo, std::function<void()> undo)
        : QUndoCommand(text), doIt(std::move(redo)), undoIt(std::move(undo))
    {
    }
    void redo() override { doIt(); }
    void undo() override { undoIt(); }

private:
    std::function<void()> doIt;
    std::function<void()> undoIt;
};

PalettePanel::PalettePanel(const QFont &font, const QString &paletteFolder, QWidget *parent)
    : QWidget(parent), folder(paletteFolder.isEmpty() ? paletteStore::folder() : paletteFolder)
{
    setObjectName("palettePanel");
    setFont(font);
    undoStack = new QUndoStack(this);

    lblPalette = new QLabel(QStringLiteral("My palettes"), this);
    lblPalette->setObjectName("lblPalette");
    place(lblPalette, 120, 30, 2400, 285);

    cmdAddToPalette = new QPushButton(QStringLiteral("Add to Palette"), this);
    cmdAddToPalette->setObjectName("cmdAddToPalette");
    cmdAddToPalette->setAccessibleName(cmdAddToPalette->text());
    place(cmdAddToPalette, 2580, 0, 1260, 330);

    cmdPaletteMore = new QToolButton(this);
    cmdPaletteMore->setObjectName("cmdPaletteMore");
    cmdPaletteMore->setText(QStringLiteral("Palettes..."));
    cmdPaletteMore->setAccessibleName(cmdPaletteMore->text());
    cmdPaletteMore->setAccessibleDescription(QStringLiteral("New, rename, delete, import and export palettes"));
    // A click opens the menu at once; the button has no action of its own.
    cmdPaletteMore->setPopupMode(QToolButton::InstantPopup);
    // A tool button takes the focus by Tab alone unless told otherwise; this adds the click.
    cmdPaletteMore->setFocusPolicy(Qt::StrongFocus);
    place(cmdPaletteMore, 3900, 0, 1104, 330);

    // One row of swatches a palette, under its name; as many as there are, scrolled.
    scrPalettes = new QScrollArea(this);
    scrPalettes->setObjectName("scrPalettes");
    scrPalettes->setAccessibleName(QStringLiteral("Palettes"));
    scrPalettes->setWidgetResizable(true);
    scrPalettes->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The lists inside take the focus themselves; the area would be an extra stop in the tab
    // order.
    scrPalettes->setFocusPolicy(Qt::NoFocus);
    // Made without a parent: setWidget below hands it to the scroll area, which then owns it. The
    // layout is set before that call, as QScrollArea requires.
    rows = new QWidget;
    rows->setObjectName("palettesRows");
    auto *layout = new QVBoxLayout(rows);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    scrPalettes->setWidget(rows);
    place(scrPalettes, 120, 390, 4884, 1620);

    lblPaletteMessage = new QLabel(this);
    lblPaletteMessage->setObjectName("lblPaletteMessage");
    lblPaletteMessage->setTextFormat(Qt::PlainText);
    // One line only; what does not fit can be read in the tooltip that showMessage sets.
    lblPaletteMessage->setWordWrap(false);
    lblPaletteMessage->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    place(lblPaletteMessage, 120, 2040, 4884, 300);

    auto *menu = new QMenu(this);
    menu->setObjectName("mnuPalette");
    const auto item = [&](const char *name, const QString &caption) {
        QAction *action = menu->addAction(caption);
        action->setObjectName(name);
        return action;
    };
    mnuPaletteNew = item("mnuPaletteNew", QStringLiteral("New Palette..."));
    mnuPaletteRename = item("mnuPaletteRename", QStringLiteral("Rename Palette..."));
    mnuPaletteDelete = item("mnuPaletteDelete", QStringLiteral("Delete Palette"));
    menu->addSeparator();
    mnuPaletteImport = item("mnuPaletteImport", QStringLiteral("Import..."));
    mnuPaletteExport = item("mnuPaletteExport", QStringLiteral("Export..."));
    cmdPaletteMore->setMenu(menu);

    mnuPaletteAdd = new QAction(cmdAddToPalette->text(), this);
    mnuPaletteAdd->setObjectName("mnuPaletteAdd");
    mnuPaletteAdd->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    // Works wherever the focus is in the window, unlike undo and redo below. The action is in no
    // menu, so addAction on the panel is what makes its shortcut live.
    mnuPaletteAdd->setShortcutContext(Qt::WindowShortcut);
    addAction(mnuPaletteAdd);
    cmdAddToPalette->setToolTip(QStringLiteral("Add to Palette (%1)")
                                    .arg(mnuPaletteAdd->shortcut().toString(QKeySequence::NativeText)));

    // Undo belongs to the panel: elsewhere in the window Ctrl+Z is the fields' own.
    mnuPaletteUndo = undoStack->createUndoAction(this, QStringLiteral("Undo"));
    mnuPaletteUndo->setObjectName("mnuPaletteUndo");
    mnuPaletteUndo->setShortcut(QKeySequence::Undo);
    mnuPaletteUndo->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(mnuPaletteUndo);
    mnuPaletteRedo = undoStack->createRedoAction(this, QStringLiteral("Redo"));
    mnuPaletteRedo->setObjectName("mnuPaletteRedo");
    mnuPaletteRedo->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    mnuPaletteRedo->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(mnuPaletteRedo);

    setTabOrder(cmdAddToPalette, cmdPaletteMore);

    // Button and shortcut lead to the same addRequested; no color is added here.
    connect(cmdAddToPalette, &QPushButton::clicked, this, &PalettePanel::addRequested);
    connect(mnuPaletteAdd, &QAction::triggered, this, &PalettePanel::addRequested);
    connect(mnuPaletteNew, &QAction::triggered, this, &PalettePanel::newPalette);
    connect(mnuPaletteRename, &QAction::triggered, this, &PalettePanel::renamePalette);
    connect(mnuPaletteDelete, &QAction::triggered, this, &PalettePanel::deletePalette);
    connect(mnuPaletteImport, &QAction::triggered, this, &PalettePanel::importPalette);
    connect(mnuPaletteExport, &QAction::triggered, this, &PalettePanel::exportPalette);

    setFixedSize(toolkit::twipsToPixels(5124), toolkit::twipsToPixels(heightTwips));
    // Loaded last: showPalettes needs the scroll area, the message label and the menu button to
    // exist.
    entries = paletteStore::load(folder);
    showPalettes();
}

// What could not be written yet gets one more try as the window goes.
PalettePanel::~PalettePanel()
{
    for (const paletteStore::Entry &e : entries) {
        // The reason is dropped, as no label is left to show it.
        QString reason;
        if (e.unsaved)
            paletteStore::save(e, reason);
    }
}

int PalettePanel::currentPalette() const
{
    return current;
}

// The same order that the constructor and showPalettes give to setTabOrder; change them together.
// The list pointers go stale at the next showPalettes, which deletes the rows and makes new ones.
QList<QWidget *> PalettePanel::tabChain() const
{
    QList<QWidget *> chain{cmdAddToPalette, cmdPaletteMore};
    for (QListWidget *list : lists)
        chain.append(list);
    return chain;
}

// Null when there is no such palette. The pointer is good until showPalettes next rebuilds the
// rows.
QListWidget *PalettePanel::swatchList(int palette) const
{
    return lists.value(palette);
}

// The palette the commands work on: the one whose row had the focus last.
void PalettePanel::setCurrent(int palette)
{
    // Brings an index past the end back to the last palette: with the last of three deleted, 2
    // becomes 1. The upper bound is the size less one, so entries must hold at least one palette
    // here.
    current = std::clamp(palette, 0, int(entries.size()) - 1);
    lstPalette = lists.value(current);
    for (qsizetype k = 0; k < captions.size(); ++k) {
        QFont f = captions.at(k)->font();
        // The bold caption marks the palette that the commands will work on.
        f.setBold(k == current);
        captions.at(k)->setFont(f);
    }
    if (lstPalette)
        scrPalettes->ensureWidgetVisible(lstPalette, 0, 0);
    showMessage();
}

// Makes an empty row for one palette; syncList fills it. The signal handlers find the palette by
// the list's place in lists, so the list has to be appended there before the user can reach it.
QListWidget *PalettePanel::makeList(int palette)
{
    auto *list = new QListWidget(rows);
    list->setObjectName(QStringLiteral("lstPalette%1").arg(palette));
    list->setViewMode(QListView::IconMode);
    list->setFlow(QListView::LeftToRight);
    list->setWrapping(false);
    list->setMovement(QListView::Static);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setIconSize(toolkit::twipsRect(0, 0, swatchTwips, swatchTwips).size());
    list->setSpacing(2);
    // Icon, spacing above and below, some slack, the frame, and room for the scroll bar whether or
    // not it shows, so that a row keeps its height as it fills. An icon of 20, a frame of 1 and a
    // bar of 16 give 20 + 4 + 8 + 2 + 16 = 50.
    list->setFixedHeight(list->iconSize().height() + 2 * 2 + 8 + 2 * list->frameWidth()
                         + list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list));
    list->setAcceptDrops(true);
    list->viewport()->setAcceptDrops(true);
    // Focus and keys arrive at the list, drags and drops at its viewport, so eventFilter has to
    // watch both.
    list->installEventFilter(this);
    list->viewport()->installEventFilter(this);
    // setCurrent goes first, because chooseSwatch and renameSwatch take their palette from current
    // and get only the row.
    connect(list, &QListWidget::itemClicked, this, [this, list](QListWidgetItem *i) {
        setCurrent(int(lists.indexOf(list)));
        chooseSwatch(list->row(i));
    });
    connect(list, &QListWidget::itemActivated, this, [this, list](QListWidgetItem *i) {
        setCurrent(int(lists.indexOf(list)));
        chooseSwatch(list->row(i));
    });
    connect(list, &QListWidget::itemDoubleClicked, this, [this, list](QListWidgetItem *i) {
        setCurrent(int(lists.indexOf(list)));
        renameSwatch(list->row(i));
    });
    return list;
}

// Throws away the rows and builds them again from entries. It deletes the lists, so it must not
// run from a list's own signal or key event; the swatch commands, which do, go through showPalette
// instead.
void PalettePanel::showPalettes()
{
    // Kept aside and given to setCurrent at the end, which brings it back into range if palettes
    // have gone.
    const int keep = current;
    auto *layout = static_cast<QVBoxLayout *>(rows->layout());
    // Emptied before the rows go: a row losing the focus must not find itself listed.
    const QList<QLabel *> oldCaptions = std::exchange(captions, {});
    const QList<QListWidget *> oldLists = std::exchange(lists, {});
    lstPalette = nullptr;
    qDeleteAll(oldCaptions);
    qDeleteAll(oldLists);
    // The deleted widgets have taken their layout items with them; what is left is the stretch
    // added at the end of the last build.
    while (QLayoutItem *item = layout->takeAt(0))
        delete item;
    for (qsizetype k = 0; k < entries.size(); ++k) {
        const paletteStore::Entry &e = entries.at(k);
        auto *caption = new QLabel(e.error.isEmpty() ? e.palette.name : e.palette.name + QStringLiteral(" (cannot be read)"),
                                   rows);
        caption->setObjectName(QStringLiteral("lblPalette%1").arg(k));
        caption->setTextFormat(Qt::PlainText);
        QListWidget *list = makeList(int(k));
        list->setAccessibleName(caption->text());
        caption->setBuddy(list);
        layout->addWidget(caption);
        layout->addWidget(list);
        captions.append(caption);
        lists.append(list);
        // Needs the list to be in lists already, since syncList looks it up by index.
        syncList(int(k));
        caption->show();
        list->show();
    }
    // Takes up the spare height, so that a few rows stay together at the top.
    layout->addStretch(1);
    // The lists are new, so their tab order is chained again from the menu button on.
    QWidget *before = cmdPaletteMore;
    for (QListWidget *list : lists) {
        setTabOrder(before, list);
        before = list;
    }
    setCurrent(keep);
}

// Only the swatches that changed are made again: between the same beginning and the same end
// of the list as shown and the palette as it is now.
void PalettePanel::syncList(int p)
{
    QListWidget *list = lists.value(p);
    if (!list)
        return;
    const QList<paletteFile::Swatch> none;
    const QList<paletteFile::Swatch> &now = p >= 0 && p < entries.size() ? entries.at(p).palette.swatches : none;
    QStringList texts;
    texts.reserve(now.size());
    for (const paletteFile::Swatch &s : now)
        texts << swatchText(s);
    const int shown = list->count();
    const int wanted = int(texts.size());
    // Shown A B C and now A X B C: head stops at 1, tail at 2, so nothing is removed and only X is
    // made, at row 1.
    int head = 0;
    while (head < shown && head < wanted && list->item(head)->toolTip() == texts.at(head))
        ++head;
    int tail = 0;
    // The tail may not run into the head, or equal swatches would count twice. Going from A A to A
    // A A, head is 2 and leaves no shown item for the tail, so one A is inserted at row 2.
    while (tail < shown - head && tail < wanted - head
           && list->item(shown - 1 - tail)->toolTip() == texts.at(wanted - 1 - tail))
        ++tail;
    // From the end down, so that the rows still to go keep their numbers. takeItem gives up
    // ownership, hence the delete.
    for (int k = shown - tail - 1; k >= head; --k)
        delete list->takeItem(k);
    for (int k = head; k < wanted - tail; ++k) {
        auto *item = new QListWidgetItem(swatchIcon(now.at(k), list->iconSize()), QString());
        item->setToolTip(texts.at(k));
        item->setData(Qt::AccessibleTextRole, texts.at(k));
        list->insertItem(k, item);
    }
    // Gives the keys a swatch to work on when a list gets its first colors.
    if (list->count() > 0 && list->currentRow() < 0)
        list->setCurrentRow(0);
}

// The palette a command changed, shown as it is now.
void PalettePanel::showPalette(int palette)
{
    // Changes items within the existing list, so it can run from that list's own events.
    // Afterwards palette is the current one, and the commands rely on lstPalette being its list.
    syncList(palette);
    if (palette != current)
        setCurrent(palette);
}

// A palette that could not be read speaks before a failed save, and only while it is the current
// one; a failed save shows whichever other palette is current.
void PalettePanel::showMessage()
{
    QString text;
    const int p = currentPalette();
    if (p >= 0 && p < entries.size() && !entries.at(p).error.isEmpty()) {
        // The folder is known; its name would push the reason out of the line.
        QString error = entries.at(p).error;
        // With the folder /p, an error "/p/a.gpl: reason" is cut to "a.gpl: reason"; the 1 is for
        // the slash.
        if (error.startsWith(folder + u'/'))
            error.remove(0, folder.size() + 1);
        text = error + QStringLiteral(" (shown as read, never written)");
    } else if (!writeProblem.isEmpty()) {
        text = writeProblem;
    }
    if (lblPaletteMessage->text() != text) {
        lblPaletteMessage->setText(text);
        lblPaletteMessage->setToolTip(text);
    }
}

// Writes one palette after a change. When that fails the change stays in entries, marked unsaved,
// and the reason goes to the message line.
void PalettePanel::save(int palette)
{
    paletteStore::Entry &e = entries[palette];
    QString reason;
    e.unsaved = !paletteStore::save(e, reason);
    if (e.unsaved)
        writeProblem = QStringLiteral("\"%1\" is not saved: %2. Its colors stay here until it can be.")
                           .arg(e.palette.name, reason);
    else
        retrySaves();
    // The message stays until no palette is left unsaved, even when this one was written.
    if (!std::any_of(entries.begin(), entries.end(), [](const paletteStore::Entry &x) { return x.unsaved; }))
        writeProblem.clear();
    showMessage();
}

void PalettePanel::retrySaves()
{
    for (paletteStore::Entry &e : entries) {
        QString reason;
        if (e.unsaved)
            e.unsaved = !paletteStore::save(e, reason);
    }
}

// The gate that commands pass before changing a palette. It tells the user about one that could
// not be read, but is silent about an index out of range, so call it only in answer to a user's
// action.
bool PalettePanel::writable(int palette)
{
    if (palette < 0 || palette >= entries.size())
        return false;
    if (entries.at(palette).error.isEmpty())
        return true;
    toolkit::messageBox(QStringLiteral("The palette \"%1\" could not be read, and Tintwell does not change it:\r\n%2")
                            .arg(entries.at(palette).palette.name, entries.at(palette).error),
                        toolkit::Buttons::Ok, toolkit::Icon::None, programTitle);
    return false;
}

// Each command works on the palette it was made in, which it shows again.
void PalettePanel::push(const QString &text, std::function<void()> redo, std::function<void()> undo)
{
    // QUndoStack::push runs redo at once. The commands below therefore make their change only
    // inside the redo function; doing it before the push as well would do it twice.
    undoStack->push(new Command(text, std::move(redo), std::move(undo)));
}

void PalettePanel::addSwatch(const paletteFile::Swatch &swatch)
{
    const int p = currentPalette();
    if (!writable(p))
        return;
    // The index is fixed now, at the end of the palette: with 3 colors it is 3, and undo removes 3
    // and selects 2. Undoing the first color gives row -1, which show skips.
    const int at = int(entries.at(p).palette.swatches.size());
    const auto show = [this, p](int row) {
        showPalette(p);
        if (row >= 0 && row < lstPalette->count())
            lstPalette->setCurrentRow(row);
    };
    push(QStringLiteral("Add to Palette"),
         [=, this] {
             entries[p].palette.swatches.insert(at, swatch);
             save(p);
             show(at);
         },
         [=, this] {
             entries[p].palette.swatches.removeAt(at);
             save(p);
             show(at - 1);
         });
}

void PalettePanel::removeSwatch(int index)
{
    const int p = currentPalette();
    if (!writable(p) || index < 0 || index >= entries.at(p).palette.swatches.size())
        return;
    // Copied before the push, since redo takes it out of the palette and undo has to put the same
    // color and name back.
    const paletteFile::Swatch swatch = entries.at(p).palette.swatches.at(index);
    push(QStringLiteral("Delete"),
         [=, this] {
             entries[p].palette.swatches.removeAt(index);
             save(p);
             showPalette(p);
             if (lstPalette->count() > 0)
                 lstPalette->setCurrentRow(std::min(index, lstPalette->count() - 1));
         },
         [=, this] {
             entries[p].palette.swatches.insert(index, swatch);
             save(p);
             showPalette(p);
             lstPalette->setCurrentRow(index);
         });
}

// Moves a swatch by so many places, and does nothing at either end or without a selected row.
// Index 2 by -1 goes to 1; undo is the same move with the ends swapped, 1 to 2.
void PalettePanel::moveSwatch(int index, int by)
{
    const int p = currentPalette();
    if (!writable(p))
        return;
    const int to = index + by;
    if (index < 0 || to < 0 || to >= entries.at(p).palette.swatches.size())
        return;
    const auto moveFromTo = [this, p](int from, int target) {
        entries[p].palette.swatches.move(from, target);
        save(p);
        showPalette(p);
        lstPalette->setCurrentRow(target);
    };
    push(QStringLiteral("Move"), [=] { moveFromTo(index, to); }, [=] { moveFromTo(to, index); });
}

void PalettePanel::renameSwatch(int index)
{
    const int p = currentPalette();
    if (!writable(p) || index < 0 || index >= entries.at(p).palette.swatches.size())
        return;
    const QString before = entries.at(p).palette.swatches.at(index).name;
    const std::optional<QStringList> answer = toolkit::formDialog(
        QStringLiteral("Rename Color"), {{QStringLiteral("&Name:"), before}});
    if (!answer || answer->isEmpty())
        return;
    const QString after = answer->front().trimmed();
    // An unchanged name leaves no step in the history. An empty one is accepted and takes the
    // color's name away.
    if (after == before)
        return;
    const auto setName = [this, p, index](const QString &name) {
        entries[p].palette.swatches[index].name = name;
        save(p);
        showPalette(p);
        lstPalette->setCurrentRow(index);
    };
    push(QStringLiteral("Rename"), [=] { setName(after); }, [=] { setName(before); });
}

// Does not ask writable: the colors of a palette that could not be read in full may still be used,
// just not changed.
void PalettePanel::chooseSwatch(int index)
{
    const int p = currentPalette();
    if (p < 0 || p >= entries.size() || index < 0 || index >= entries.at(p).palette.swatches.size())
        return;
    const paletteFile::Swatch &s = entries.at(p).palette.swatches.at(index);
    emit colorChosen(toolkit::colorNumber(s.color.red, s.color.green, s.color.blue), s.alpha);
}

void PalettePanel::newPalette()
{
    const std::optional<QStringList> answer =
        toolkit::formDialog(QStringLiteral("New Palette"), {{QStringLiteral("&Name:"), QString()}});
    if (!answer || answer->isEmpty() || answer->front().trimmed().isEmpty())
        return;
    paletteFile::Palette palette;
    palette.name = answer->front().trimmed();
    addPalette(palette);
}

void PalettePanel::addPalette(const paletteFile::Palette &palette)
{
    paletteStore::Entry e;
    e.palette = palette;
    // The file name is chosen before the entry is appended, so that the palette is not among those
    // its own name is compared with.
    e.path = folder + u'/' + paletteStore::fileNameFor(e.palette.name, entries);
    entries.append(e);
    // Palettes come and go outside the undo history, which speaks of places in them.
    undoStack->clear();
    save(int(entries.size()) - 1);
    // Set before the rebuild, since showPalettes keeps current: the new palette becomes the one
    // the commands work on.
    current = int(entries.size()) - 1;
    showPalettes();
}

void PalettePanel::renamePalette()
{
    const int p = currentPalette();
    if (!writable(p))
        return;
    const std::optional<QStringList> answer = toolkit::formDialog(
        QStringLiteral("Rename Palette"), {{QStringLiteral("&Name:"), entries.at(p).palette.name}});
    if (!answer || answer->isEmpty() || answer->front().trimmed().isEmpty())
        return;
    const QString name = answer->front().trimmed();
    if (name == entries.at(p).palette.name)
        return;
    paletteStore::Entry old = entries.at(p);
    // The palette itself is left out, so that its present file does not count as another palette's
    // when the new name is chosen.
    QList<paletteStore::Entry> others = entries;
    others.removeAt(p);
    entries[p].palette.name = name;
    entries[p].path = folder + u'/' + paletteStore::fileNameFor(name, others);
    save(p);
    // The old file goes only once the new one is written.
    QString reason;
    // When the new name leads to the same path, save has already written over the old file, and
    // removing it would delete the palette just written.
    if (!entries.at(p).unsaved && old.path != entries.at(p).path)
        paletteStore::remove(old, reason);
    // The history is not cleared here: the palette keeps its index and its swatches, so earlier
    // steps still fit.
    showPalettes();
}

void PalettePanel::deletePalette()
{
    const int p = currentPalette();
    if (p < 0 || p >= entries.size())
        return;
    const paletteStore::Entry &e = entries.at(p);
    // An empty palette that was read without error goes without a question, as there are no colors
    // to lose.
    if (!e.palette.swatches.isEmpty() || !e.error.isEmpty()) {
        const QString what = e.error.isEmpty() ? QStringLiteral("with its %1 colors").arg(e.palette.swatches.size())
                                               : QStringLiteral("and its file that could not be read");
        if (toolkit::messageBox(QStringLiteral("Delete the palette \"%1\" %2?").arg(e.palette.name, what),
                                toolkit::Buttons::YesNo, toolkit::Icon::Warning, programTitle)
            != toolkit::Answer::Yes)
            return;
    }
    QString reason;
    // The file goes first. If that fails the entry stays, so the panel does not hide a palette
    // that would be back at the next load.
    if (!paletteStore::remove(e, reason)) {
        toolkit::messageBox(QStringLiteral("The palette \"%1\" cannot be deleted: %2").arg(e.palette.name, reason),
                            toolkit::Buttons::Ok, toolkit::Icon::None, programTitle);
        return;
    }
    entries.removeAt(p);
    // Later palettes move down by one, so steps that hold an index would hit the wrong palette:
    // after deleting 1, the former 2 is 1.
    undoStack->clear();
    // With none left, the folder is loaded again as at the start.
    if (entries.isEmpty())
        entries = paletteStore::load(folder);
    showPalettes();
}

// Reads a file into a new palette stored in the panel's own folder; the imported file is not
// changed. Lines that could not be read do not stop the import as long as one color was found.
void PalettePanel::importPalette()
{
    const std::optional<QString> path = toolkit::openFileDialog(
        this, QStringLiteral("Palettes|*.gpl;*.css;*.json|GIMP Palettes|*.gpl|Style Sheets|*.css|Design Tokens|*.json|"
                             "All Files|*.*|"));
    if (!path)
        return;
    const paletteFile::Reading r = paletteFile::readFile(*path);
    QStringList problems;
    for (const paletteFile::Problem &problem : r.problems)
        problems << paletteStore::problemText(*path, problem);
    if (r.palette.swatches.isEmpty()) {
        toolkit::messageBox(QStringLiteral("No color could be read from %1.").arg(*path)
                                + (problems.isEmpty() ? QString() : "\r\n" + problems.join(QStringLiteral("\r\n"))),
                            toolkit::Buttons::Ok, toolkit::Icon::None, programTitle);
        return;
    }
    paletteFile::Palette palette = r.palette;
    if (palette.name.trimmed().isEmpty())
        palette.name = QFileInfo(*path).completeBaseName();
    // Added before the message, so that the new row is in place while the user reads which lines
    // were left out.
    addPalette(palette);
    if (!problems.isEmpty())
        toolkit::messageBox(QStringLiteral("%1 colors imported; these lines could not be read:\r\n").arg(r.palette.swatches.size())
                                + problems.join(QStringLiteral("\r\n")),
                            toolkit::Buttons::Ok, toolkit::Icon::None, programTitle);
}

// Does not ask writable, as the palette is only read: one that could not be read in full can still
// be exported with the colors it has.
void PalettePanel::exportPalette()
{
    const int p = currentPalette();
    if (p < 0 || p >= entries.size())
        return;
    std::optional<QString> path = toolkit::saveFileDialog(
        this, QStringLiteral("GIMP Palette|*.gpl|Style Sheet|*.css|Design Tokens|*.json|"));
    if (!path)
        return;
    // The extension alone settles the format, not the filter picked in the dialog, so a bare name
    // needs one: "sea" becomes "sea.gpl" and is written as a GIMP palette.
    if (QFileInfo(*path).suffix().isEmpty())
        *path += QStringLiteral(".gpl");
    const paletteFile::Format format = paletteFile::formatOf(*path, {});
    const QByteArray bytes = paletteFile::write(entries.at(p).palette, format,
                                                exportNotation ? exportNotation() : cssColor::Notation::hex);
    QString reason;
    if (!paletteStore::writeBytes(*path, bytes, reason))
        toolkit::messageBox(QStringLiteral("%1 cannot be written: %2").arg(*path, reason), toolkit::Buttons::Ok,
                            toolkit::Icon::None, programTitle);
}

// Makes colors draggable from buttons outside the panel's rows. colorAt gets a button's place in
// sources and returns its color number, or a negative one for nothing to drag. A second call
// replaces the sources; buttons left out are still watched but ignored.
void PalettePanel::takeDragsFrom(const QList<QToolButton *> &sources, std::function<int(int)> colorAt)
{
    dragSources = sources;
    dragColorAt = std::move(colorAt);
    for (QToolButton *source : sources)
        source->installEventFilter(this);
}

void PalettePanel::dropColor(const paletteFile::Swatch &swatch)
{
    addSwatch(swatch);
}

// Watches three kinds of object: lists for focus and keys, their viewports for drops, and the drag
// sources for the start of a drag. Returning true keeps an event from the widget; the focus event
// is passed on, since the list needs it too.
bool PalettePanel::eventFilter(QObject *watched, QEvent *event)
{
    auto *list = qobject_cast<QListWidget *>(watched);
    if (list && lists.contains(list) && event->type() == QEvent::FocusIn)
        setCurrent(int(lists.indexOf(list)));
    if (list && list == lstPalette && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Is -1 in an empty list; the three commands turn that away by their range checks. The key
        // is used up all the same.
        const int row = lstPalette->currentRow();
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
            removeSwatch(row);
            return true;
        }
        if ((key->key() == Qt::Key_Left || key->key() == Qt::Key_Right) && key->modifiers() == Qt::AltModifier) {
            moveSwatch(row, key->key() == Qt::Key_Left ? -1 : 1);
            return true;
        }
        if (key->key() == Qt::Key_F2 && key->modifiers() == Qt::NoModifier) {
            renameSwatch(row);
            return true;
        }
    }
    const auto row = std::find_if(lists.begin(), lists.end(), [watched](QListWidget *l) { return l->viewport() == watched; });
    if (row != lists.end()) {
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
            // Enter and move are answered alike, as Qt asks again while the drag moves; the enter
            // event derives from the move event, so one cast does for both. A drag without a color
            // is left to the list.
            auto *drag = static_cast<QDragMoveEvent *>(event);
            if (droppedColor(drag->mimeData())) {
                drag->acceptProposedAction();
                return true;
            }
        } else if (event->type() == QEvent::Drop) {
            auto *drop = static_cast<QDropEvent *>(event);
            if (const std::optional<paletteFile::Swatch> s = droppedColor(drop->mimeData())) {
                drop->acceptProposedAction();
                // The palette dropped on has to be current first, because addSwatch adds to that
                // one. The color goes to the end of the row, wherever in it the drop fell.
                setCurrent(int(row - lists.begin()));
                dropColor(*s);
                return true;
            }
        }
    }
    auto *source = qobject_cast<QToolButton *>(watched);
    if (source && dragSources.contains(source)) {
        if (event->type() == QEvent::MouseButtonPress) {
            // In the button's own coordinates, as are the moves compared with it.
            pressAt = static_cast<QMouseEvent *>(event)->position().toPoint();
        } else if (event->type() == QEvent::MouseMove) {
            auto *move = static_cast<QMouseEvent *>(event);
            if ((move->buttons() & Qt::LeftButton)
                && (move->position().toPoint() - pressAt).manhattanLength() >= QApplication::startDragDistance()) {
                const int color = dragColorAt ? dragColorAt(int(dragSources.indexOf(source))) : -1;
                if (color >= 0) {
                    auto *data = new QMimeData;
                    data->setColorData(toolkit::colorFromNumber(color));
                    // Red is in the lowest byte: 33023, or 0x0080FF, gives red 255, green 128,
                    // blue 0. The text is for targets that take no color data.
                    data->setText(cssColor::print({color & 255, (color >> 8) & 255, (color >> 16) & 255},
                                                  cssColor::Notation::hex));
                    auto *drag = new QDrag(source);
                    drag->setMimeData(data);
                    drag->setPixmap(source->icon().pixmap(source->iconSize()));
                    // The drag takes over the mouse, so the button does not see the release and
                    // would stay pressed.
                    source->setDown(false);
                    // Does not return until the drop or the cancel. Qt deletes the drag object
                    // afterwards, and the drag owns its data.
                    drag->exec(Qt::CopyAction);
                    return true;
                }
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}
