/*
 * Builds the panel that lists the areas and turns clicks and keys on it into signals. It changes
 * no area itself: showAreas writes the rows from the store, while reordering, deleting and editing
 * are only asked for by signal. updateButtons derives the buttons from the current row, and
 * eventFilter relies on their state, so that a key does nothing its button would refuse.
 */
#include "arealist.h"

#include "arearow.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

AreaList::AreaList(QWidget *parent) : QWidget(parent)
{
    rows = new QTreeWidget;
    rows->setObjectName("lstAreas");
    rows->setAccessibleName("Areas");
    rows->setColumnCount(4);
    rows->setHeaderLabels({QStringLiteral("Area"), QStringLiteral("Link"), QStringLiteral("Alternative text"),
                           QStringLiteral("Title")});
    rows->setRootIsDecorated(false);
    rows->setUniformRowHeights(true);
    rows->setAllColumnsShowFocus(true);
    rows->setSelectionMode(QAbstractItemView::SingleSelection);
    rows->header()->setStretchLastSection(true);
    // The tree has the keyboard focus, not this panel, so its keys are caught by a filter, which
    // sees them before the tree does.
    rows->installEventFilter(this);

    const auto button = [](const char *name, const QString &caption) {
        auto *made = new QPushButton(caption);
        made->setObjectName(name);
        made->setAutoDefault(false);
        return made;
    };
    upButton = button("cmdAreaUp", QStringLiteral("Move &Up"));
    downButton = button("cmdAreaDown", QStringLiteral("Move &Down"));
    deleteButton = button("cmdAreaDelete", QStringLiteral("De&lete"));
    propertiesButton = button("cmdAreaProperties", QStringLiteral("P&roperties..."));
    connect(upButton, &QPushButton::clicked, this, &AreaList::moveUp);
    connect(downButton, &QPushButton::clicked, this, &AreaList::moveDown);
    connect(deleteButton, &QPushButton::clicked, this, &AreaList::deleteArea);
    connect(propertiesButton, &QPushButton::clicked, this, &AreaList::properties);
    // The current row also changes while showAreas rewrites the rows. The filling flag then keeps
    // rowChosen quiet, so that a selection set by the owner does not come back to it as a choice
    // of the user.
    connect(rows, &QTreeWidget::currentItemChanged, this, [this] {
        updateButtons();
        if (!filling)
            emit rowChosen(rows->currentItem() ? rows->indexOfTopLevelItem(rows->currentItem()) : -1);
    });
    connect(rows, &QTreeWidget::itemActivated, this, [this] { emit properties(); });

    auto *buttons = new QHBoxLayout;
    for (QPushButton *each : {upButton, downButton, deleteButton, propertiesButton})
        buttons->addWidget(each);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(rows);
    layout->addLayout(buttons);
    setFocusProxy(rows);
    updateButtons();
}

void AreaList::showAreas(const ShapeStore &store, int selected)
{
    filling = true;
    const QList<Shape> shapes = modMisc::allShapes(store);
    // Rows are written again in place, so that the list keeps its scroll position.
    while (rows->topLevelItemCount() > shapes.size())
        delete rows->takeTopLevelItem(rows->topLevelItemCount() - 1);
    // By now there are no more rows than shapes. Going from 2 rows to 3 shapes, indexes 0 and 1
    // reuse their rows and index 2 gets a new one at the end.
    for (qsizetype i = 0; i < shapes.size(); ++i) {
        const QStringList texts = modMisc::areaRow(shapes.at(i));
        QTreeWidgetItem *row = i < rows->topLevelItemCount() ? rows->topLevelItem(int(i)) : nullptr;
        if (!row) {
            row = new QTreeWidgetItem(rows);
        }
        for (int column = 0; column < texts.size(); ++column) {
            if (row->text(column) != texts.at(column))
                row->setText(column, texts.at(column));
        }
    }
    QTreeWidgetItem *current = selected >= 0 && selected < rows->topLevelItemCount() ? rows->topLevelItem(selected) : nullptr;
    // Qt keeps current and selected apart: a row can be current without being selected, and is
    // then set again to select it.
    if (current != rows->currentItem() || (current && !current->isSelected())) {
        rows->setCurrentItem(current);
        if (!current)
            rows->clearSelection();
    }
    if (current)
        rows->scrollToItem(current);
    filling = false;
    // Needed even when the current row stayed: a row added below the last one turns Move Down on
    // without a change of the current row.
    updateButtons();
}

void AreaList::focusCurrentRow()
{
    // A screen reader announces the row that has the focus. With none chosen the list (named
    // "Areas") has it, and the first arrow or Home chooses a row.
    if (QTreeWidgetItem *current = rows->currentItem())
        rows->scrollToItem(current);
    rows->setFocus(Qt::OtherFocusReason);
}

void AreaList::updateButtons()
{
    const int count = rows->topLevelItemCount();
    // A current row that is not selected counts as none. With 3 rows, row 0 can only go down, row
    // 2 only up (2 + 1 is not below 3), and -1 turns all four buttons off.
    const int at = rows->currentItem() && rows->currentItem()->isSelected() ? rows->indexOfTopLevelItem(rows->currentItem()) : -1;
    upButton->setEnabled(at > 0);
    downButton->setEnabled(at >= 0 && at + 1 < count);
    deleteButton->setEnabled(at >= 0);
    propertiesButton->setEnabled(at >= 0);
}

bool AreaList::eventFilter(QObject *watched, QEvent *event)
{
    // Keys of the list: Delete removes the area, Alt+Up and Alt+Down move it; the arrows choose
    // rows and Return opens its properties, as in any list.
    if (watched == rows && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Returning true ends the key here; while the button is off, the key goes on to the tree.
        if (key->key() == Qt::Key_Delete && deleteButton->isEnabled()) {
            emit deleteArea();
            return true;
        }
        if (key->modifiers() & Qt::AltModifier) {
            if (key->key() == Qt::Key_Up && upButton->isEnabled()) {
                emit moveUp();
                return true;
            }
            if (key->key() == Qt::Key_Down && downButton->isEnabled()) {
                emit moveDown();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}
