/*
 * Gives a Qt program its modal boxes and dialogs, popup menus, clipboard, beep and icons, creates
 * its application object with or without a display, and converts twips and colour numbers. When
 * the test double is on, the functions that would face the user log a Shown entry in the shared
 * DoubleState and take their answer from a queue filled beforehand, so no window opens. The
 * dialogs hold a ModalWindow while they run, which may leave a short-lived event filter behind to
 * deal with a mouse press that arrives late. The console flag, set while the application object is
 * created if no display answers, turns message boxes into lines on stderr. A ClipboardKeeper forks
 * a process that builds its own application object, so it has to be constructed before the program
 * creates one.
 */
#include "toolkit.h"
#include "testdouble.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QCursor>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QGridLayout>
#include <QPushButton>
#include <QGuiApplication>
#include <QImageReader>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>
#include <QRegularExpression>
#include <QStringList>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace toolkit {

namespace {

// While true, and with the test double off, messageBox writes to stderr and answers by itself
// instead of opening a window.
bool consoleOn = false;

// Dynamic property that pressStartsDrag sets on a control and StalePress reads back, so both must
// use this one name.
const char *const startsDragProperty = "kitPressStartsDrag";

// Takes the press that a modal window outlived, once; see pressStartsDrag.
class StalePress : public QObject
{
public:
    // Calling this again while the filter is still installed does not make it run twice: Qt moves
    // an already installed filter to the front.
    void watch()
    {
        // A filter on the application object sees an event before its receiver does, so the press
        // is caught without knowing which widget it will hit.
        qApp->installEventFilter(this);
        // The stale press comes in the same delivery as the window; once the event loop runs
        // again, a press is the user's next one.
        QTimer::singleShot(0, this, [this] { qApp->removeEventFilter(this); });
    }

protected:
    // Returning true stops an event here, false lets it go on to its receiver.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Qt hands a mouse press to the native window object first and then to a widget. The
        // window's copy passes by here, so that the filter is not used up before the widget is
        // known.
        if (event->type() != QEvent::MouseButtonPress || !watched->isWidgetType())
            return false;
        // Removed at the first widget press, so that a second press is treated as an ordinary one.
        qApp->removeEventFilter(this);
        // A control marked by pressStartsDrag gets neither the press nor a made-up release.
        if (watched->property(startsDragProperty).toBool())
            return true;
        // The rest of the click, so that a slider steps once and a button is pressed.
        const auto *press = static_cast<QMouseEvent *>(event);
        // Posted rather than sent, so that the release arrives after the press, which is still on
        // its way to the widget. The event queue owns the new event and deletes it.
        QCoreApplication::postEvent(watched, new QMouseEvent(QEvent::MouseButtonRelease, press->position(),
                                                             press->scenePosition(), press->globalPosition(),
                                                             press->button(), Qt::NoButton, press->modifiers()));
        return false;
    }
};

// Held while a modal window is open: a press on its way when the window opened is taken once
// the window has closed.
class ModalWindow
{
public:
    // Remembers whether Qt counted a mouse button as held just before the window opened; if not,
    // the destructor has nothing to do.
    ModalWindow() : pressed(QGuiApplication::mouseButtons() != Qt::NoButton) {}
    // The dialog functions declare their ModalWindow first, so this runs last, after the dialog
    // object itself has been destroyed.
    ~ModalWindow()
    {
        // Without a QApplication there are no widgets whose press could need care, as when
        // messageBoxApplication made a plain QCoreApplication.
        if (!pressed || !qobject_cast<QApplication *>(QCoreApplication::instance()))
            return;
        // Made on first need, shared by later windows and never deleted, so no destructor of it
        // runs after the application object has gone.
        static StalePress *stale = new StalePress;
        stale->watch();
    }
    // A copy would have a destructor of its own and start the watch a second time.
    ModalWindow(const ModalWindow &) = delete;
    ModalWindow &operator=(const ModalWindow &) = delete;

private:
    bool pressed;
};

// The test double's whole memory: a log of what was shown and one queue of answers for each kind
// of box. Answers leave a queue in the order they were put in, and an empty queue makes the asking
// function use its fallback.
struct DoubleState
{
    // reset() leaves this flag alone while it empties the rest; enable() and disable() set it.
    bool on = false;
    QList<testDouble::Shown> shown;
    std::deque<Answer> messages;
    std::deque<QString> inputs;          // a null text stands for Cancel
    // An empty optional stands for Cancel, which is also what an empty queue gives.
    std::deque<std::optional<int>> choices;
    std::deque<ColorResult> colors;
    std::deque<bool> swatches;
    std::deque<QString> files;           // a null text stands for Cancel
    // Object names of the menu items to pick; an empty name closes the menu without a choice.
    std::deque<QString> popups;
    struct FormReply
    {
        bool ok = false;   // false stands for Cancel
        QStringList texts;
        // Left empty, it means that the user did not touch the table, so the rows the caller
        // passed in are used.
        std::optional<QList<QStringList>> rows;
    };
    std::deque<FormReply> forms;
    // Takes the place of the system clipboard while the double is on.
    QString clipboard;
};

// The static is built on the first call, so the order in which static objects are initialised does
// not matter to callers.
DoubleState &state()
{
    static DoubleState s;
    return s;
}

// Uses up one answer per call. With Yes and No queued, three calls give Yes, No and then the
// fallback; an empty queue is left as it is.
template <typename T>
T takeFront(std::deque<T> &queue, T fallback)
{
    if (queue.empty())
        return fallback;
    // Moved out before pop_front, which destroys the element and would leave a reference dangling.
    T front = std::move(queue.front());
    queue.pop_front();
    return front;
}

// Entries are kept in the order of the calls, so a test can check the sequence of boxes as well as
// their contents.
void record(testDouble::Shown shown)
{
    state().shown.append(std::move(shown));
}

// Boxes show CR LF, a lone CR and a lone LF as one line break each.
QString displayText(QString text)
{
    // The pair has to go first. Were the lone CR replaced before it, "a\r\nb" would end up with
    // two line breaks instead of one.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// Null when no window of the program is active; the dialog then opens without a parent.
QWidget *dialogParent()
{
    return QApplication::activeWindow();
}

// Common path of openFileDialog and saveFileDialog. An empty optional means that the user
// cancelled.
std::optional<QString> fileDialog(QWidget *parent, const QString &filter, const QString &startFolder,
                                  bool save, const QString &title = QString())
{
    const ModalWindow modal;
    if (testDouble::enabled()) {
        testDouble::Shown s(save ? testDouble::Kind::SaveFile : testDouble::Kind::OpenFile, title);
        s.filter = filter;
        s.folder = startFolder;
        record(s);
        const QString path = takeFront(state().files, QString());
        // Tests for null, not for empty: answerFile queues an empty path as a non-null text, which
        // is handed back as a path, while null stands for Cancel or an empty queue.
        if (path.isNull())
            return std::nullopt;
        return path;
    }
    const QString qtFilter = qtFileFilter(filter);
    // The save dialog does not ask before an existing file is chosen, so a caller that wants the
    // question must put it itself. The title is used for opening but not for saving.
    const QString path = save
        ? QFileDialog::getSaveFileName(parent, QString(), startFolder, qtFilter, nullptr,
                                       QFileDialog::DontConfirmOverwrite)
        : QFileDialog::getOpenFileName(parent, title, startFolder, qtFilter);
    // Qt's static functions return a null string on Cancel, which counts as empty.
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

// The item of that name in the menu or in one of its submenus.
QAction *findItem(const QMenu *menu, const QString &name)
{
    // Searches depth first in menu order, so if a name occurs twice the first one met is returned.
    for (QAction *action : menu->actions()) {
        if (action->objectName() == name)
            return action;
        // A disabled submenu is not searched, since a user could not open it. A disabled item can
        // still be returned; popupMenu tests for that.
        if (action->menu() && action->menu()->isEnabled()) {
            if (QAction *inner = findItem(action->menu(), name))
                return inner;
        }
    }
    return nullptr;
}

} // namespace

// Tries the test double, then console mode, then a real box, in that order, so a test gets its
// queued answers even when the console flag is set.
Answer messageBox(const QString &text, Buttons buttons, Icon icon, const QString &title)
{
    const ModalWindow modal;
    if (testDouble::enabled()) {
        testDouble::Shown s(testDouble::Kind::MessageBox, title, text, buttons, icon);
        record(s);
        // With nothing queued, a Yes/No question is answered No, so a test has to queue a Yes to
        // reach the confirmed path.
        const Answer fallback = buttons == Buttons::Ok ? Answer::Ok : Answer::No;
        return takeFront(state().messages, fallback);
    }
    // Nobody can be asked here, so a Yes/No question counts as answered Yes, unlike the test
    // double's default of No. Callers must expect their question to be confirmed unseen.
    if (consoleOn) {
        const QByteArray line = (title + QLatin1String(": ") + text + QLatin1Char('\n')).toLocal8Bit();
        std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
        std::fflush(stderr);
        return buttons == Buttons::Ok ? Answer::Ok : Answer::Yes;
    }
    QMessageBox box(icon == Icon::Warning ? QMessageBox::Warning : QMessageBox::NoIcon, title,
                    displayText(text),
                    buttons == Buttons::Ok ? QMessageBox::Ok : (QMessageBox::Yes | QMessageBox::No),
                    dialogParent());
    // Otherwise Qt would guess the format, and a text holding something like "<b>" could be shown
    // as markup instead of as written.
    box.setTextFormat(Qt::PlainText);
    // Makes Esc and the window's close button answer No.
    if (buttons == Buttons::YesNo)
        box.setEscapeButton(QMessageBox::No);
    const int pressed = box.exec();
    // Such a box has one possible answer, however it was closed.
    if (buttons == Buttons::Ok)
        return Answer::Ok;
    return pressed == QMessageBox::Yes ? Answer::Yes : Answer::No;
}

// Cancel gives a null QString.
QString inputBox(const QString &prompt, const QString &title)
{
    const ModalWindow modal;
    if (testDouble::enabled()) {
        record(testDouble::Shown(testDouble::Kind::InputBox, title, prompt));
        // With no input queued, the box counts as cancelled.
        return takeFront(state().inputs, QString());
    }
    QInputDialog dialog(dialogParent());
    dialog.setWindowTitle(title);
    dialog.setLabelText(displayText(prompt));
    dialog.setTextValue(QString());
    dialog.setInputMode(QInputDialog::TextInput);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.textValue();
}

// Returns the chosen row counted from 0, or an empty optional on Cancel or when there is no row to
// choose.
std::optional<int> choiceBox(const QString &prompt, const QStringList &items, const QString &title)
{
    const ModalWindow modal;
    if (testDouble::enabled()) {
        testDouble::Shown s(testDouble::Kind::ChoiceBox, title, prompt);
        s.items = items;
        record(s);
        return takeFront(state().choices, std::optional<int>());
    }
    QDialog dialog(dialogParent());
    dialog.setWindowTitle(title);
    // The widgets made below have no parent at first; adding them to this layout makes the dialog
    // their owner, and it deletes them when the function returns.
    auto *layout = new QVBoxLayout(&dialog);
    auto *label = new QLabel(displayText(prompt));
    label->setWordWrap(true);
    auto *list = new QListWidget;
    list->addItems(items);
    // OK pressed straight away therefore gives row 0. With an empty list the current row stays at
    // -1.
    list->setCurrentRow(0);
    // Wide enough for the longest item, up to the width of the screen the box opens on.
    const int wanted = list->sizeHintForColumn(0) + 2 * list->frameWidth()
        + list->verticalScrollBar()->sizeHint().width();
    const QScreen *screen = dialog.screen();
    const int margins = layout->contentsMargins().left() + layout->contentsMargins().right();
    // The fixed 900 serves when Qt reports no screen for the dialog.
    const int widest = screen ? screen->availableGeometry().width() - margins - 32 : 900;
    // Example: a 1920 pixel screen and margins of 22 give a widest of 1866, so a wanted width of
    // 150 becomes 320 and one of 2500 becomes 1866. The inner max keeps the upper bound from
    // falling under 320 on a tiny screen, which std::clamp does not allow.
    list->setMinimumWidth(std::clamp(wanted, 320, std::max(320, widest)));
    // A list takes no name from its label's buddy: it carries the label's text itself.
    label->setBuddy(list);
    list->setAccessibleName(label->text());
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // Activating an item, for instance by a double click, counts as OK.
    QObject::connect(list, &QListWidget::itemActivated, &dialog, &QDialog::accept);
    layout->addWidget(label);
    layout->addWidget(list);
    layout->addWidget(buttons);
    // Lets the arrow keys move through the items at once.
    list->setFocus();
    // The second test covers an empty list, where OK can be pressed although no row is current.
    if (dialog.exec() != QDialog::Accepted || list->currentRow() < 0)
        return std::nullopt;
    return list->currentRow();
}

// Returns the texts in the order of the fields, or an empty optional on Cancel. This overload uses
// a field's label and text; its check and choices play no part.
std::optional<QStringList> formDialog(const QString &title, const QList<FormField> &fields)
{
    const ModalWindow modal;
    if (testDouble::enabled()) {
        testDouble::Shown s(testDouble::Kind::FormDialog, title);
        s.fields = fields;
        record(s);
        // An empty queue gives a default FormReply, whose ok is false, and so counts as Cancel.
        const DoubleState::FormReply reply = takeFront(state().forms, DoubleState::FormReply());
        if (!reply.ok)
            return std::nullopt;
        // Handed back as queued; the number of texts is not compared with the number of fields.
        return reply.texts;
    }
    QDialog dialog(dialogParent());
    dialog.setWindowTitle(title);
    auto *layout = new QFormLayout(&dialog);
    // Keeps the edits in field order, so that they can be read back once the dialog has closed.
    QList<QLineEdit *> edits;
    for (const FormField &field : fields) {
        auto *edit = new QLineEdit(field.text);
        edit->setMinimumWidth(320);
        // The label is the field's buddy, so a screen reader names the field by its visible label.
        auto *label = new QLabel(field.label);
        label->setBuddy(edit);
        layout->addRow(label, edit);
        edits.append(edit);
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addRow(buttons);
    if (!edits.isEmpty()) {
        // With the old text selected, typing replaces it.
        edits.first()->selectAll();
        edits.first()->setFocus();
    }
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // The edits can still be read here, because the dialog owns them and lives until the function
    // returns.
    QStringList texts;
    for (const QLineEdit *edit : edits)
        texts.append(edit->text());
    return texts;
}

namespace {

// The rows the table gives: those with some text, every row as wide as the headings.
QList<QStringList> filledRows(const QList<QStringList> &rows, qsizetype columns)
{
    // Example with three columns: a row holding just "a" becomes "a", "", "" and is kept, while a
    // row of two empty cells is padded and then dropped. A row longer than the headings keeps its
    // extra cells.
    QList<QStringList> filled;
    // Takes a copy of the row, so the padding does not change the caller's table.
    for (QStringList row : rows) {
        while (row.size() < columns)
            row.append(QString());
        // Blanks count as text: a row with a single space in one cell is kept.
        if (std::any_of(row.cbegin(), row.cend(), [](const QString &cell) { return !cell.isEmpty(); }))
            filled.append(row);
    }
    return filled;
}

// The reasons the checks give, one a field and the table's last; empty ones where all is well.
QStringList refusalsOf(const QList<FormField> &fields, const QStringList &texts, const FormTable &table,
                       const QList<QStringList> &rows)
{
    // The result holds exactly one entry more than there are fields. The dialog relies on this
    // when it pairs reasons with inputs by index and takes the last for the table.
    QStringList reasons;
    // A field without a check, or one for which a test queued no text, still adds an empty reason;
    // leaving it out would shift the reasons after it to the wrong fields.
    for (qsizetype i = 0; i < fields.size(); ++i)
        reasons.append(fields[i].check && i < texts.size() ? fields[i].check(texts[i]) : QString());
    reasons.append(table.check ? table.check(rows) : QString());
    return reasons;
}

bool allTaken(const QStringList &reasons)
{
    return std::all_of(reasons.cbegin(), reasons.cend(), [](const QString &reason) { return reason.isEmpty(); });
}

} // namespace

// Stays open until the checks give no reason against the texts and rows, or until Cancel, which
// returns an empty optional. The rows reach the table's check, and later the caller, padded and
// without empty ones.
std::optional<FormAnswer> formDialog(const QString &title, const QList<FormField> &fields, const FormTable &table)
{
    const ModalWindow modal;
    const qsizetype columns = table.headings.size();
    if (testDouble::enabled()) {
        testDouble::Shown s(testDouble::Kind::FormDialog, title);
        s.fields = fields;
        s.table = table;
        std::optional<FormAnswer> answer;
        // One queued reply plays one press of OK. A refused reply adds its reasons to the log
        // entry and the next one is tried; an accepted one or a Cancel ends the loop. If the queue
        // runs out first, the answer stays empty as for Cancel.
        while (!state().forms.empty()) {
            const DoubleState::FormReply reply = takeFront(state().forms, DoubleState::FormReply());
            if (!reply.ok)
                break;
            const QList<QStringList> rows = filledRows(reply.rows.value_or(table.rows), columns);
            const QStringList reasons = refusalsOf(fields, reply.texts, table, rows);
            if (allTaken(reasons)) {
                answer = FormAnswer{reply.texts, rows};
                break;
            }
            for (const QString &reason : reasons) {
                if (!reason.isEmpty())
                    s.refusals.append(reason);
            }
        }
        // Recorded after the loop, so the single entry carries the refusals of the whole run.
        record(s);
        return answer;
    }
    QDialog dialog(dialogParent());
    dialog.setWindowTitle(title);
    auto *layout = new QFormLayout(&dialog);
    // Runs parallel to reasonLabels, which has one entry more at its end, for the table.
    QList<QWidget *> inputs;
    QList<QLabel *> reasonLabels;
    // The reason stands beside its field, and a screen reader hears it with the field.
    auto withReason = [&](QWidget *input) {
        auto *row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(input, 1);
        auto *reason = new QLabel;
        reason->setObjectName(QStringLiteral("txtReason"));
        reason->setWordWrap(true);
        reason->setMinimumWidth(200);
        reason->setMaximumWidth(300);
        // Shown once a check has refused the input beside it.
        reason->hide();
        row->addWidget(reason);
        // The position must match the list refusalsOf returns, so withReason has to be called for
        // the fields in order and for the table after them.
        reasonLabels.append(reason);
        return row;
    };
    for (const FormField &field : fields) {
        QWidget *input = nullptr;
        // A field with choices becomes a box that also accepts a text of the user's own; one
        // without becomes a plain edit.
        if (field.choices.isEmpty()) {
            input = new QLineEdit(field.text);
        } else {
            auto *box = new QComboBox;
            box->setEditable(true);
            box->addItems(field.choices);
            // Return in the box must not add the typed text to its choices.
            box->setInsertPolicy(QComboBox::NoInsert);
            // Comes after addItems, which makes the first choice current in an empty box. As the
            // box is editable, the text need not be among the choices.
            box->setCurrentText(field.text);
            input = box;
        }
        input->setMinimumWidth(320);
        auto *label = new QLabel(field.label);
        label->setBuddy(input);
        // Drops the mnemonic mark and a closing colon for the screen reader: "&Name:" is read as
        // "Name".
        input->setAccessibleName(QString(field.label).remove(QLatin1Char('&')).remove(QRegularExpression(":$")));
        layout->addRow(label, withReason(input));
        inputs.append(input);
    }
    auto *grid = new QTableWidget(int(table.rows.size()), int(columns));
    grid->setHorizontalHeaderLabels(table.headings);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->verticalHeader()->hide();
    grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setTabKeyNavigation(false);   // Tab leaves the table for its buttons
    // Typing, F2 or a double click edits a cell; the arrow keys move between cells.
    grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                          | QAbstractItemView::AnyKeyPressed);
    grid->setMinimumHeight(120);
    for (qsizetype r = 0; r < table.rows.size(); ++r) {
        // A row shorter than the headings gets empty cells; cells beyond the last heading are not
        // shown.
        for (qsizetype c = 0; c < columns; ++c)
            grid->setItem(int(r), int(c), new QTableWidgetItem(c < table.rows[r].size() ? table.rows[r][c] : QString()));
    }
    auto *tableLabel = new QLabel(table.label);
    tableLabel->setBuddy(grid);
    grid->setAccessibleName(QString(table.label).remove(QLatin1Char('&')).remove(QRegularExpression(":$")));
    auto *addButton = new QPushButton(table.addCaption);
    auto *removeButton = new QPushButton(table.removeCaption);
    // Push buttons in a dialog are auto-default, so without this Return in a field could press Add
    // or Remove instead of OK.
    addButton->setAutoDefault(false);
    removeButton->setAutoDefault(false);
    QObject::connect(addButton, &QPushButton::clicked, grid, [grid, columns] {
        const int row = grid->rowCount();
        grid->insertRow(row);
        // The items have to exist before the row is edited: editItem below needs one to open its
        // editor on.
        for (int c = 0; c < columns; ++c)
            grid->setItem(row, c, new QTableWidgetItem);
        grid->setFocus();
        grid->setCurrentCell(row, 0);
        grid->editItem(grid->item(row, 0));
    });
    QObject::connect(removeButton, &QPushButton::clicked, grid, [grid] {
        // currentRow is -1 when no cell is current, and then nothing is removed.
        if (grid->currentRow() >= 0)
            grid->removeRow(grid->currentRow());
        grid->setFocus();
    });
    auto *tableButtons = new QVBoxLayout;
    tableButtons->addWidget(addButton);
    tableButtons->addWidget(removeButton);
    tableButtons->addStretch();
    auto *tableRow = new QHBoxLayout;
    tableRow->addLayout(withReason(grid), 1);
    tableRow->addLayout(tableButtons);
    layout->addRow(tableLabel, tableRow);

    // The cast needs no test, because the fields above put either a QLineEdit or a QComboBox into
    // inputs.
    auto textOf = [](QWidget *input) {
        if (auto *edit = qobject_cast<QLineEdit *>(input))
            return edit->text();
        return static_cast<QComboBox *>(input)->currentText();
    };
    // Used for the check on OK and again for the final answer, so both see the rows filtered in
    // the same way. A cell without an item reads as empty text.
    auto rowsOf = [grid, columns] {
        QList<QStringList> rows;
        for (int r = 0; r < grid->rowCount(); ++r) {
            QStringList row;
            for (int c = 0; c < columns; ++c)
                row.append(grid->item(r, c) ? grid->item(r, c)->text() : QString());
            rows.append(row);
        }
        return filledRows(rows, columns);
    };
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
        // Return in a cell being edited ends the editing, which gives its text a moment later;
        // it does not press OK.
        if (QWidget *focus = QApplication::focusWidget(); focus && grid->viewport()->isAncestorOf(focus))
            return;
        // Collected anew at each press of OK, in field order, so that the checks see what stands
        // in the window now.
        QStringList texts;
        for (QWidget *input : inputs)
            texts.append(textOf(input));
        const QStringList reasons = refusalsOf(fields, texts, table, rowsOf());
        QWidget *first = nullptr;
        for (qsizetype i = 0; i < reasons.size(); ++i) {
            // The index after the last field belongs to the table.
            QWidget *input = i < inputs.size() ? inputs[i] : grid;
            // Set for accepted inputs too, so that a reason from an earlier OK disappears once its
            // field has been put right.
            reasonLabels[i]->setText(reasons[i]);
            reasonLabels[i]->setVisible(!reasons[i].isEmpty());
            input->setAccessibleDescription(reasons[i]);
            // Focus goes to the topmost refused input, where the screen reader then reads the
            // reason as its description.
            if (!first && !reasons[i].isEmpty())
                first = input;
        }
        if (first)
            first->setFocus();
        else
            dialog.accept();
    });
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addRow(buttons);
    if (!inputs.isEmpty()) {
        if (auto *edit = qobject_cast<QLineEdit *>(inputs.first()))
            edit->selectAll();
        inputs.first()->setFocus();
    }
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // Reads the widgets once more after the window has closed; the dialog object still owns them.
    FormAnswer answer;
    for (QWidget *input : inputs)
        answer.texts.append(textOf(input));
    answer.rows = rowsOf();
    return answer;
}

namespace {

// The frame has no parent until a layout takes it in. A screen reader cannot tell a colour, so the
// name has to say what the swatch stands for.
QFrame *swatch(int color, const QString &name)
{
    auto *frame = new QFrame;
    frame->setFrameStyle(QFrame::Box | QFrame::Plain);
    frame->setFixedSize(32, 20);
    // Without this the frame would not paint the Window colour set in its palette below.
    frame->setAutoFillBackground(true);
    QPalette palette = frame->palette();
    palette.setColor(QPalette::Window, colorFromNumber(color));
    frame->setPalette(palette);
    frame->setAccessibleName(name);
    return frame;
}

} // namespace

// Returns true for OK and false for Cancel or a closed window.
bool swatchBox(const QString &text, const QString &beforeHeading, const QString &afterHeading,
               const QList<SwatchRow> &rows, const QString &title)
{
    const ModalWindow modal;
    if (testDouble::enabled()) {
        testDouble::Shown s(testDouble::Kind::SwatchBox, title, text);
        // The log entry keeps the two headings as its items, before first and after second.
        s.items = QStringList{beforeHeading, afterHeading};
        s.swatches = rows;
        record(s);
        return takeFront(state().swatches, false);
    }
    QDialog dialog(dialogParent());
    dialog.setWindowTitle(title);
    auto *layout = new QVBoxLayout(&dialog);
    auto *label = new QLabel(displayText(text));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    layout->addWidget(label);
    auto *grid = new QGridLayout;
    // Column 0 holds the row labels, 1 and 2 the old swatch with its text, 3 and 4 the new ones,
    // so each heading spans two columns.
    grid->addWidget(new QLabel(beforeHeading), 0, 1, 1, 2);
    grid->addWidget(new QLabel(afterHeading), 0, 3, 1, 2);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const SwatchRow &row = rows.at(i);
        // Grid row 0 is taken by the headings, so the entry at index 0 goes to row 1.
        const int line = int(i) + 1;
        grid->addWidget(new QLabel(row.label), line, 0);
        // A row labelled "Title" under the heading "Before" gets the accessible name "Title,
        // Before".
        grid->addWidget(swatch(row.before, row.label + QLatin1String(", ") + beforeHeading), line, 1);
        grid->addWidget(new QLabel(row.beforeText), line, 2);
        grid->addWidget(swatch(row.after, row.label + QLatin1String(", ") + afterHeading), line, 3);
        grid->addWidget(new QLabel(row.afterText), line, 4);
    }
    grid->setHorizontalSpacing(8);
    grid->setColumnMinimumWidth(2, 8);
    layout->addLayout(grid);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    buttons->button(QDialogButtonBox::Ok)->setFocus();
    return dialog.exec() == QDialog::Accepted;
}

// Tells three outcomes apart: cancelled, failed with a message, and chosen with a colour number.
ColorResult colorDialog(QWidget *parent)
{
    const ModalWindow modal;
    if (testDouble::enabled()) {
        record(testDouble::Shown(testDouble::Kind::ColorDialog));
        return takeFront(state().colors, ColorResult::cancelled());
    }
    // Qt's own dialog always shows the custom colours; the native one may not.
    QColorDialog dialog(parent);
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted)
        return ColorResult::cancelled();
    const QColor chosen = dialog.selectedColor();
    // Reported as a failure rather than as Cancel, because the user did press OK.
    if (!chosen.isValid())
        return ColorResult::failed(1, QStringLiteral("The dialog gave no valid color."));
    return ColorResult::chosen(colorNumber(chosen));
}

std::optional<QString> openFileDialog(QWidget *parent, const QString &filter, const QString &startFolder,
                                      const QString &title)
{
    return fileDialog(parent, filter, startFolder, false, title);
}

std::optional<QString> saveFileDialog(QWidget *parent, const QString &filter, const QString &startFolder)
{
    return fileDialog(parent, filter, startFolder, true);
}

// Turns pairs of description and patterns, parted by bars, into Qt's form. Example:
// "Text|*.txt;*.log|All|*.*" becomes "Text (*.txt *.log);;All (*)".
QString qtFileFilter(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    // Steps through whole pairs, so a last part without a partner is dropped: "A|*.a|B" gives the
    // entry for A alone. An empty filter gives an empty result.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString &description = parts.at(i);
        // Skips a pair with nothing in it, which would otherwise become an entry " ()".
        if (description.isEmpty() && parts.at(i + 1).isEmpty())
            continue;
        QStringList globs;
        for (const QString &glob : parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString g = glob.trimmed();
            // "*.*" means every file; Qt's "*.*" would leave out names without a dot.
            globs.append(g == QLatin1String("*.*") ? QStringLiteral("*") : g);
        }
        entries.append(description + QLatin1String(" (") + globs.join(QLatin1Char(' ')) + QLatin1Char(')'));
    }
    return entries.join(QLatin1String(";;"));
}

void clipboardClear()
{
    if (testDouble::enabled()) {
        // Clearing is logged too, as a Clipboard entry without text.
        state().clipboard.clear();
        record(testDouble::Shown(testDouble::Kind::Clipboard));
        return;
    }
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->clear();
}

void clipboardSetText(const QString &text)
{
    if (testDouble::enabled()) {
        state().clipboard = text;
        record(testDouble::Shown(testDouble::Kind::Clipboard, QString(), text));
        return;
    }
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

namespace {

// A pipe may take fewer bytes than offered, so this goes on from where the last write ended. It
// returns false on an error, such as a reader that has gone; empty input gives true without a
// write.
bool writeAll(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        // A signal broke off the call before anything was written; the same bytes are tried again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// Reads until the end of the pipe, which comes once no process holds its write end open any more.
// On an error it returns what has arrived so far.
QByteArray readAll(int fd)
{
    QByteArray bytes;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return bytes;
        bytes.append(buffer, n);
    }
}

// The keeper's life: wait for the text, own the clipboard, say so, and live until another
// program owns it. It never returns.
[[noreturn]] void keepClipboard(int argc, char **argv, int textFd, int readyFd)
{
    // Nothing of the caller's terminal or pipes stays open in the background.
    const int null = ::open("/dev/null", O_RDWR);
    if (null >= 0) {
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::close(null);
    }
    ::setsid();
    // Waits here until the parent has sent the text and closed its end. If the parent ends or
    // dismisses the keeper first, the text is empty and the process stops without having connected
    // to the display.
    const QByteArray text = readAll(textFd);
    ::close(textFd);
    if (text.isEmpty())
        std::_Exit(0);
    // QGuiApplication keeps a reference to its argument count, so it needs a variable that lives
    // as long as app does.
    int count = argc;
    QGuiApplication app(count, argv);
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->setText(QString::fromUtf8(text));
    // Only X11 says who owns the clipboard.
    const bool x11 = QGuiApplication::platformName() == QLatin1String("xcb");
    // On X11 a '0' reports that the clipboard could not be taken; on other platforms setting the
    // text is taken as success.
    const char ready = !x11 || clipboard->ownsClipboard() ? '1' : '0';
    // This one byte is the whole reply that keep() waits for.
    writeAll(readyFd, QByteArray(1, ready));
    ::close(readyFd);
    // A platform without a shared clipboard (offscreen) has nobody to keep it for.
    const QString platform = QGuiApplication::platformName();
    // On these two platforms the parent has already been told '1' and the process simply ends;
    // with a '0' it ends with exit code 1.
    if (ready == '0' || platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        std::_Exit(ready == '0' ? 1 : 0);
    // Another program copying something takes the ownership away, which ends the event loop and
    // the process. Changes of the mouse selection are ignored.
    QObject::connect(clipboard, &QClipboard::changed, &app, [clipboard](QClipboard::Mode mode) {
        if (mode == QClipboard::Clipboard && !clipboard->ownsClipboard())
            QCoreApplication::quit();
    });
    app.exec();
    // Skips the exit handlers and the buffered output that the fork copied from the parent, which
    // would otherwise run or be written twice.
    std::_Exit(0);
}

} // namespace

// Forks at once, although the text comes later, because the child creates its own QGuiApplication
// and must not inherit one from the parent. Without a display, or with the test double on, no
// process is started.
ClipboardKeeper::ClipboardKeeper(int argc, char **argv)
{
    if (!displayAvailable() || testDouble::enabled())
        return;
    int text[2];
    int ready[2];
    // O_CLOEXEC keeps the pipe ends out of programs the parent starts later. A copy of the write
    // end held there would keep the keeper from seeing the end of the text.
    if (::pipe2(text, O_CLOEXEC) != 0)
        return;
    if (::pipe2(ready, O_CLOEXEC) != 0) {
        ::close(text[0]);
        ::close(text[1]);
        return;
    }
    const pid_t pid = ::fork();
    // The child gives up the ends it does not use. If it kept the write end of the text pipe, its
    // own readAll would never reach the end. keepClipboard does not return, so the child never
    // runs the parent's code below.
    if (pid == 0) {
        ::close(text[1]);
        ::close(ready[0]);
        keepClipboard(argc, argv, text[0], ready[1]);
    }
    ::close(text[0]);
    ::close(ready[1]);
    // No process was started, so the remaining two ends are closed as well.
    if (pid < 0) {
        ::close(text[1]);
        ::close(ready[0]);
        return;
    }
    // The parent has closed its copy of the write end of readyPipe, so a keeper that dies without
    // an answer shows up as the end of that pipe instead of a long wait.
    textPipe = text[1];
    readyPipe = ready[0];
    // A keeper that went away early must not end the program with SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
}

// Closing the text pipe lets a keeper still waiting for its text read an empty one and end.
ClipboardKeeper::~ClipboardKeeper()
{
    dismiss();
}

// Works once per object: the pipe is closed after the text, and a second call returns false. An
// empty text returns false too, as the keeper ends on it without an answer. The call may block for
// up to ten seconds.
bool ClipboardKeeper::keep(const QString &text)
{
    if (testDouble::enabled()) {
        clipboardSetText(text);
        return true;
    }
    if (textPipe < 0)
        return false;
    const bool sent = writeAll(textPipe, text.toUtf8());
    ::close(textPipe);
    // Marks the end as closed, so that dismiss() does not close the same number again after it may
    // have been given to another file.
    textPipe = -1;
    bool kept = false;
    if (sent) {
        // The keeper starts its own connection to the display: a few tenths of a second.
        pollfd wait{readyPipe, POLLIN, 0};
        // poll also returns 1 when the keeper has gone away; the read then gives 0 bytes and kept
        // stays false, as it does after a timeout.
        if (::poll(&wait, 1, 10000) == 1) {
            char answer = 0;
            kept = ::read(readyPipe, &answer, 1) == 1 && answer == '1';
        }
    }
    // Closes the reply pipe; a keeper that has taken over the clipboard lives on without it.
    dismiss();
    return kept;
}

// Can be called repeatedly, since a closed end is set to -1 and skipped the next time.
void ClipboardKeeper::dismiss()
{
    if (textPipe >= 0)
        ::close(textPipe);
    if (readyPipe >= 0)
        ::close(readyPipe);
    textPipe = -1;
    readyPipe = -1;
}

// Meant for a control where a press left over from before a modal window must be dropped, rather
// than completed to a click by StalePress.
void pressStartsDrag(QWidget *control)
{
    control->setProperty(startsDragProperty, true);
}

// Returns the chosen action, or null if the menu was closed without a choice.
QAction *popupMenu(QMenu *menu, std::optional<QPoint> at)
{
    if (testDouble::enabled()) {
        testDouble::Shown s(testDouble::Kind::PopupMenu);
        s.menu = menu->objectName();
        s.at = at;
        record(s);
        const QString name = takeFront(state().popups, QString());
        if (name.isEmpty())
            return nullptr;
        QAction *action = findItem(menu, name);
        // A disabled item cannot be chosen, as in a real menu: it is not triggered and the result
        // is null.
        if (action && action->isEnabled())
            action->trigger();
        return action && action->isEnabled() ? action : nullptr;
    }
    // Without a given position the menu opens at the mouse pointer.
    return menu->exec(at.value_or(QCursor::pos()));
}

void beep()
{
    if (testDouble::enabled()) {
        record(testDouble::Shown(testDouble::Kind::Beep));
        return;
    }
    QApplication::beep();
}

void addPicture(QIcon &icon, const QString &path, const QSize &size, QIcon::State state)
{
    icon.addFile(path, size, QIcon::Normal, state);
    const qsizetype dot = path.lastIndexOf(u'.');
    const QString twice = path.left(dot) + QStringLiteral("@2x") + path.mid(dot);
    if (QFileInfo::exists(twice))
        icon.addFile(twice, size * 2, QIcon::Normal, state);
}

QPixmap picture(const QString &path, qreal ratio)
{
    // Asks for the picture's dimensions, which for common formats come from the file's header
    // without decoding the image.
    const QSize size = QImageReader(path).size();
    QIcon icon;
    addPicture(icon, path, size);
    // The size is in logical pixels; a ratio of 2 lets the icon choose the double-sized file.
    return icon.pixmap(size, ratio);
}

// The pattern holds a %1 for the size: "app%1.png" adds app16.png, app32.png and app64.png to the
// icon passed in.
QIcon windowIcon(const QString &pattern, QIcon icon)
{
    for (int size : {16, 32, 64})
        icon.addFile(pattern.arg(size), QSize(size, size));
    return icon;
}

QString programFolder()
{
    return QCoreApplication::applicationDirPath();
}

// Leaves out the program name and joins the rest with spaces, so the borders of an argument that
// itself contains a space are lost.
QString commandLine()
{
    return QCoreApplication::arguments().mid(1).join(QLatin1Char(' '));
}

void setConsoleMode(bool on)
{
    consoleOn = on;
}

bool consoleMode()
{
    return consoleOn;
}

// Looks at the environment without trying to connect, so it works before an application object
// exists. A true result does not promise that the display answers.
bool displayAvailable()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

namespace {

// Message handler that drops what Qt reports, installed just while an application object is being
// created.
void quiet(QtMsgType, const QMessageLogContext &, const QString &)
{
}

} // namespace

// Returns a QApplication where a display is named and a plain QCoreApplication where none is. Qt
// keeps the reference to argc, so the caller's variable has to outlive the result.
std::unique_ptr<QCoreApplication> messageBoxApplication(int &argc, char **argv)
{
    if (!displayAvailable()) {
        setConsoleMode(true);
        return std::make_unique<QCoreApplication>(argc, argv);
    }
    // Qt tries the platforms in turn; the last one always starts, and tells that no display
    // answered. Qt's warnings about the ones that failed are not shown: nothing is logged.
    const bool fallback = qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
    // A platform chosen in the environment is left as it is. Otherwise a list is built: with both
    // display variables set it reads "xcb;wayland;offscreen".
    if (fallback) {
        QByteArray platforms;
        if (!qEnvironmentVariableIsEmpty("DISPLAY"))
            platforms += "xcb;";
        if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
            platforms += "wayland;";
        qputenv("QT_QPA_PLATFORM", platforms + "offscreen");
    }
    const QtMessageHandler previous = qInstallMessageHandler(quiet);
    auto app = std::make_unique<QApplication>(argc, argv);
    // Restored at once, so that later messages from Qt go where they went before.
    qInstallMessageHandler(previous);
    if (fallback) {
        // Taken back once the platform is loaded, so that programs started from this one do not
        // inherit the list.
        qunsetenv("QT_QPA_PLATFORM");
        // Ending up on the last platform of the list means that the displays before it did not
        // answer.
        if (QGuiApplication::platformName() == QLatin1String("offscreen"))
            setConsoleMode(true);
    }
    return app;
}

// Returns null, after a line on stderr naming the program and the cause, when no display can be
// opened; the caller has to test for it.
std::unique_ptr<QApplication> windowApplication(int &argc, char **argv, const char *program)
{
    const QByteArray asked = qgetenv("QT_QPA_PLATFORM");
    bool onDisplay = true;
    // Stays true if the entries are empty, xcb or start with wayland; options after a colon are
    // cut off first. "xcb;wayland-egl" passes, "xcb;offscreen" does not. An unset variable gives
    // one empty entry and passes.
    for (const QByteArray &platform : asked.split(';')) {
        const qsizetype options = platform.indexOf(':');
        const QByteArray name = options < 0 ? platform : platform.first(options);
        onDisplay = onDisplay && (name.isEmpty() || name == "xcb" || name.startsWith("wayland"));
    }
    // Somebody asked for a platform without a display, such as offscreen, so that is no failure
    // and the application is returned unchecked.
    if (!onDisplay)
        return std::make_unique<QApplication>(argc, argv);
    // Collects the variables that are set, parted by a space, for the error message below.
    QByteArray named;
    for (const char *variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        if (!qEnvironmentVariableIsEmpty(variable))
            named += QByteArray(named.isEmpty() ? "" : " ") + variable + '=' + qgetenv(variable);
    }
    std::unique_ptr<QApplication> app;
    // With no display named and no platform asked for there is nothing to try, and the code goes
    // straight to the message.
    if (!named.isEmpty() || !asked.isEmpty()) {
        // As for message boxes: the last platform always starts, and tells that none answered.
        QByteArray platforms = asked;
        if (platforms.isEmpty()) {
            if (!qEnvironmentVariableIsEmpty("DISPLAY"))
                platforms += "xcb;";
            if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
                platforms += "wayland;";
        } else {
            // Puts the fallback behind the requested platforms: "xcb" is tried as "xcb;offscreen".
            platforms += ';';
        }
        qputenv("QT_QPA_PLATFORM", platforms + "offscreen");
        const QtMessageHandler previous = qInstallMessageHandler(quiet);
        app = std::make_unique<QApplication>(argc, argv);
        qInstallMessageHandler(previous);
        // Puts the variable back as it was found, unset or with its old value, for programs
        // started later.
        if (asked.isEmpty())
            qunsetenv("QT_QPA_PLATFORM");
        else
            qputenv("QT_QPA_PLATFORM", asked);
        if (QGuiApplication::platformName() != QLatin1String("offscreen"))
            return app;
        // The offscreen application must not be handed out as if it had a window to show; from
        // here on the result is null.
        app.reset();
    }
    const QByteArray why = named.isEmpty() ? QByteArray("neither DISPLAY nor WAYLAND_DISPLAY is set")
                                           : "no display answers (" + named + ")";
    std::fprintf(stderr, "%s: cannot open the window: %s\n", program, why.constData());
    return app;
}

// Falls back to 96 when there is no GUI application or no screen, so console programs can convert
// sizes too.
double logicalDpi()
{
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            return screen->logicalDotsPerInch();
    }
    return 96.0;
}

namespace {
// A twip is 1/1440 of an inch and a himetric unit 0.01 mm, which makes 2540 to the inch.
constexpr double twipsPerInch = 1440.0;
constexpr double himetricPerInch = 2540.0;
} // namespace

// Rounds to the nearest pixel, halves away from zero. At 96 dpi, 1440 twips give 96 pixels, 100
// give 7 (from 6.67) and -100 give -7.
int twipsToPixels(double twips, double dpi)
{
    return int(std::lround(twips * dpi / twipsPerInch));
}

// Position and size are rounded separately, so the right edge can be a pixel off the rounded sum.
// At 96 dpi a left of 10 and a width of 10 become 1 and 1, while 20 twips alone round to 1.
QRect twipsRect(int left, int top, int width, int height, double dpi)
{
    return QRect(twipsToPixels(left, dpi), twipsToPixels(top, dpi), twipsToPixels(width, dpi),
                 twipsToPixels(height, dpi));
}

// Not rounded: 96 pixels at 96 dpi give 2540. The dpi must not be zero.
double pixelsToHimetric(int pixels, double dpi)
{
    return pixels * himetricPerInch / dpi;
}

// The alpha channel is lost; the number carries red, green and blue.
int colorNumber(const QColor &color)
{
    return colorNumber(color.red(), color.green(), color.blue());
}

// Red is in the lowest byte: 0xFF8000 gives red 0, green 128 and blue 255. Bits above the third
// byte are ignored.
QColor colorFromNumber(int number)
{
    return QColor(number & 0xFF, (number >> 8) & 0xFF, (number >> 16) & 0xFF);
}

namespace testDouble {

// Starts with an empty log and empty queues, so answers have to be queued after this call.
void enable()
{
    reset();
    state().on = true;
}

// Also throws away the log, so a test must look at shown() before it switches the double off.
void disable()
{
    reset();
    state().on = false;
}

bool enabled()
{
    return state().on;
}

// Leaves the on flag as it is, so a test can start afresh between steps without leaving the
// double.
void reset()
{
    DoubleState &s = state();
    s.shown.clear();
    s.messages.clear();
    s.inputs.clear();
    s.choices.clear();
    s.colors.clear();
    s.swatches.clear();
    s.files.clear();
    s.popups.clear();
    s.forms.clear();
    s.clipboard.clear();
}

// A reference to the live log: later boxes add to it and reset() empties it. Copy it to keep a
// snapshot.
const QList<Shown> &shown()
{
    return state().shown;
}

// Returns copies in the order shown, which later calls do not change.
QList<Shown> shown(Kind kind)
{
    QList<Shown> result;
    for (const Shown &s : state().shown) {
        if (s.kind == kind)
            result.append(s);
    }
    return result;
}

// The texts are as the program passed them, before displayText changes their line breaks.
QStringList messages()
{
    QStringList result;
    for (const Shown &s : shown(Kind::MessageBox))
        result.append(s.text);
    return result;
}

QString clipboard()
{
    return state().clipboard;
}

void answerMessage(Answer answer)
{
    state().messages.push_back(answer);
}

// A null text is turned into an empty one, since null in this queue would be read as Cancel.
void answerInput(const QString &text)
{
    state().inputs.push_back(text.isNull() ? QString(QLatin1String("")) : text);
}

void answerInputCancel()
{
    state().inputs.push_back(QString());
}

// The index is handed back unchecked, so it has to fit the items the program will offer.
void answerChoice(std::optional<int> index)
{
    state().choices.push_back(index);
}

void answerColor(const ColorResult &result)
{
    state().colors.push_back(result);
}

void answerSwatch(bool ok)
{
    state().swatches.push_back(ok);
}

// No path means Cancel; a path that is a null string is turned into an empty one to keep the two
// apart.
void answerFile(const std::optional<QString> &path)
{
    if (path)
        state().files.push_back(path->isNull() ? QString(QLatin1String("")) : *path);
    else
        state().files.push_back(QString());
}

void answerPopup(const QString &actionName)
{
    state().popups.push_back(actionName);
}

// No texts means Cancel. The reply carries no rows, so a form with a table is answered with the
// rows it was given.
void answerForm(const std::optional<QStringList> &texts)
{
    state().forms.push_back({texts.has_value(), texts.value_or(QStringList()), std::nullopt});
}

// Stands for OK with the table edited to these rows. The form's checks still run and may refuse
// it, so queue another reply after one that is meant to fail.
void answerForm(const QStringList &texts, const QList<QStringList> &rows)
{
    state().forms.push_back({true, texts, rows});
}

} // namespace testDouble

} // namespace toolkit
