#pragma once

// The scripted double of the toolkit layer, for tests only. Once enabled, no box, dialog or
// pop-up menu is shown: each call is recorded as it was passed and answered from a queue that
// the test fills. An empty queue answers as Escape would (Ok for an OK box, No for a question,
// Cancel for input and dialogs, nothing for a pop-up menu).

#include "toolkit.h"

#include <QList>
#include <QString>
#include <optional>

namespace toolkit::testDouble {

enum class Kind { MessageBox, InputBox, ColorDialog, OpenFile, SaveFile, PopupMenu, Beep, Clipboard, FormDialog,
                  ChoiceBox, SwatchBox };

struct Shown
{
    explicit Shown(Kind kind, const QString &title = QString(), const QString &text = QString(),
                   Buttons buttons = Buttons::Ok, Icon icon = Icon::None)
        : kind(kind), title(title), text(text), buttons(buttons), icon(icon)
    {
    }

    Kind kind;
    QString title;       // box title
    QString text;        // box text, input prompt, clipboard text (empty after a clear)
    Buttons buttons;
    Icon icon;
    std::optional<QPoint> at;   // pop-up menus: the point asked for, none for the pointer
    QString filter;      // file dialogs: the filter as passed
    QString folder;      // file dialogs: the start folder
    QString menu;        // pop-up menus: the menu's object name
    QList<FormField> fields; // form dialogs: the fields as passed
    std::optional<FormTable> table; // form dialogs with a table: the table as passed
    QStringList refusals; // form dialogs: the reasons shown, answer after answer, until one was taken
    QStringList items;   // choice boxes: the items offered; swatch boxes: the two headings
    QList<SwatchRow> swatches; // swatch boxes: the rows as passed
};

void enable();           // also clears everything recorded and queued
void disable();
bool enabled();
void reset();            // clears the record and the queues

const QList<Shown> &shown();
QList<Shown> shown(Kind kind);
// The texts of the message boxes shown so far, in order.
QStringList messages();
// The clipboard as the programs left it through the toolkit.
QString clipboard();

void answerMessage(Answer answer);
void answerInput(const QString &text);
void answerInputCancel();
// The index a choice box returns; none stands for Cancel.
void answerChoice(std::optional<int> index);
void answerColor(const ColorResult &result);
// True for OK in the next swatch box, false for Cancel.
void answerSwatch(bool ok);
void answerFile(const std::optional<QString> &path);
// The object name of the menu item to choose, in the menu or in a submenu; an empty name
// chooses nothing.
void answerPopup(const QString &actionName);
// The texts a form dialog gives on OK, or nothing for Cancel. A form dialog with a table runs
// the checks of its fields and table on the answer as OK would; an answer they refuse leaves the dialog open,
// and the next answer is typed into it (none left stands for Cancel).
void answerForm(const std::optional<QStringList> &texts);
// The same with the table's rows; answerForm alone leaves the rows as the dialog shows them.
void answerForm(const QStringList &texts, const QList<QStringList> &rows);

} // namespace toolkit::testDouble
