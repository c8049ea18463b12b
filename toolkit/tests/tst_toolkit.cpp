/*
 * Tests the functions of toolkit.h in two ways. With the scripted double enabled, a test queues
 * answers, calls the boxes and dialogs and compares what was recorded. To reach a real dialog, a
 * test disables the double, queues a zero timer and then makes the blocking call: the timer fires
 * in the dialog's own event loop, reads its widgets and presses its keys, and the results are
 * compared after the call returns. Conversions, capHtmlDepth, pictures and icons are tested
 * directly, by tables of rows or by files the test makes.
 */
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "testdouble.h"
#include "htmldepth.h"
#include "toolkit.h"

using namespace toolkit;

class tst_Toolkit : public QObject
{
    Q_OBJECT
private slots:
    // Runs before every test and every data row. Enabling also clears the record and the queues,
    // so no answer left over from one row reaches the next.
    void init() { testDouble::enable(); }
    void cleanup() { testDouble::disable(); }

    void fileFilter_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("expected");
        // The filter is pairs of a label and its globs, all split by bars; globs are split by
        // semicolons. "*.*" has to become "*", because as a Qt glob it would leave out names
        // without a dot. The bar at the end must not give an empty extra choice.
        QTest::newRow("two choices, several globs") << "HTML|*.htm;*.html|All Files|*.*|"
                                                    << "HTML (*.htm *.html);;All Files (*)";
        QTest::newRow("five choices in order")
            << "Supported Files|*.gif;*.jpg;*.bmp|All Files|*.*|JPEG|*.jpg|GIF|*.gif|BMP|*.bmp|"
            << "Supported Files (*.gif *.jpg *.bmp);;All Files (*);;JPEG (*.jpg);;GIF (*.gif);;BMP (*.bmp)";
        QTest::newRow("no trailing bar") << "Text|*.txt" << "Text (*.txt)";
        QTest::newRow("empty filter") << "" << "";
    }
    void fileFilter()
    {
        QFETCH(QString, filter);
        QFETCH(QString, expected);
        QCOMPARE(qtFileFilter(filter), expected);
    }

    void units_data()
    {
        // An inch has 1440 twips, so a pixel has 15 at 96 dpi and 7.5 at 192.
        QTest::addColumn<double>("dpi");
        QTest::addColumn<double>("twips");
        QTest::addColumn<int>("pixels");
        QTest::newRow("15 twips a pixel at 96 dpi") << 96.0 << 15.0 << 1;
        QTest::newRow("window width at 96 dpi") << 96.0 << 5124.0 << 342;
        // 5124 / 7.5 is 683.2 and gives 683. Doubling the 342 of the row above would give 684, so
        // the rounding must come after the scaling.
        QTest::newRow("high dpi doubles") << 192.0 << 5124.0 << 683;
        // 22 / 15 is about 1.47, which goes down to 1.
        QTest::newRow("rounds to nearest") << 96.0 << 22.0 << 1;
        QTest::newRow("negative") << 96.0 << -30.0 << -2;
    }
    void units()
    {
        QFETCH(double, dpi);
        QFETCH(double, twips);
        QFETCH(int, pixels);
        QCOMPARE(twipsToPixels(twips, dpi), pixels);
    }

    void himetric()
    {
        // 2540 hundredths of a millimetre make one inch.
        QCOMPARE(pixelsToHimetric(96, 96), 2540.0);
        QCOMPARE(pixelsToHimetric(120, 120), 2540.0);
        // 201 * 2540 / 96 is 5318.125: the result keeps its fraction and is not rounded to a whole
        // number.
        QCOMPARE(pixelsToHimetric(201, 96), 5318.125);
    }

    void colorNumbers_data()
    {
        QTest::addColumn<int>("red");
        QTest::addColumn<int>("green");
        QTest::addColumn<int>("blue");
        QTest::addColumn<int>("number");
        QTest::newRow("black") << 0 << 0 << 0 << 0;
        QTest::newRow("red in the low byte") << 255 << 0 << 0 << 255;
        QTest::newRow("green in the middle byte") << 0 << 255 << 0 << 65280;
        QTest::newRow("blue in the high byte") << 0 << 0 << 255 << 16711680;
        // The number is red + 256 * green + 65536 * blue: 128 + 65536 * 255 = 16711808. Red stands
        // in the low byte, the reverse of QRgb, so the two must not be mixed.
        QTest::newRow("mixed") << 128 << 0 << 255 << 16711808;
        QTest::newRow("white") << 255 << 255 << 255 << 16777215;
    }
    void colorNumbers()
    {
        QFETCH(int, red);
        QFETCH(int, green);
        QFETCH(int, blue);
        QFETCH(int, number);
        QCOMPARE(colorNumber(red, green, blue), number);
        // Both overloads and the way back are checked on the same row, so the three cannot drift
        // apart in their byte order.
        QCOMPARE(colorNumber(QColor(red, green, blue)), number);
        QCOMPARE(colorFromNumber(number), QColor(red, green, blue));
    }

    void doubleRecordsBoxesAsPassed()
    {
        // One answer for three boxes: the first takes it, and the others get what Escape would
        // give, No for a question and Ok for an OK box.
        testDouble::answerMessage(Answer::Yes);
        QCOMPARE(messageBox("a\rb", Buttons::YesNo, Icon::Warning, "Title"), Answer::Yes);
        QCOMPARE(messageBox("second", Buttons::YesNo, Icon::None, "T"), Answer::No);
        QCOMPARE(messageBox("third", Buttons::Ok, Icon::None, "T"), Answer::Ok);
        const auto boxes = testDouble::shown(testDouble::Kind::MessageBox);
        QCOMPARE(boxes.size(), 3);
        // The text is kept with its bare carriage return, as the caller passed it. Tests can so
        // check the caller's own text, not the form a real box would show.
        QCOMPARE(boxes[0].text, QString("a\rb"));
        QCOMPARE(boxes[0].title, QString("Title"));
        QCOMPARE(boxes[0].buttons, Buttons::YesNo);
        QCOMPARE(boxes[0].icon, Icon::Warning);
        QCOMPARE(testDouble::messages(), QStringList({"a\rb", "second", "third"}));
    }

    void doubleAnswersInputAndDialogs()
    {
        testDouble::answerInput("page.html");
        testDouble::answerInputCancel();
        QCOMPARE(inputBox("Link?", "Areamark"), QString("page.html"));
        // This call takes the queued Cancel and the next finds the queue empty; both give the
        // same. QString compares a null string equal to an empty one, so the check does not tell
        // the two apart.
        QCOMPARE(inputBox("Link?", "Areamark"), QString());
        QCOMPARE(inputBox("Link?", "Areamark"), QString());
        QCOMPARE(testDouble::shown(testDouble::Kind::InputBox).size(), 3);
        // The record without a kind holds the calls of all kinds in the order they were made, so
        // its first entry is the first input box.
        QCOMPARE(testDouble::shown().first().text, QString("Link?"));

        // Three calls for two answers: a color, then a failure with its number, then Cancelled
        // from the empty queue.
        testDouble::answerColor(ColorResult::chosen(255));
        testDouble::answerColor(ColorResult::failed(7, "broken"));
        QCOMPARE(colorDialog(nullptr).color, 255);
        const ColorResult failed = colorDialog(nullptr);
        QCOMPARE(failed.outcome, ColorResult::Failed);
        QCOMPARE(failed.errorNumber, 7);
        QCOMPARE(colorDialog(nullptr).outcome, ColorResult::Cancelled);

        testDouble::answerFile(QString("/tmp/a.htm"));
        // Takes the only path queued, so the open dialog after it is cancelled. Each of the two is
        // recorded under its own kind.
        QCOMPARE(saveFileDialog(nullptr, "HTML|*.htm|", "/tmp"), std::optional<QString>("/tmp/a.htm"));
        QCOMPARE(openFileDialog(nullptr, "All|*.*|"), std::nullopt);
        const auto saves = testDouble::shown(testDouble::Kind::SaveFile);
        QCOMPARE(saves.size(), 1);
        QCOMPARE(saves[0].filter, QString("HTML|*.htm|"));
        QCOMPARE(saves[0].folder, QString("/tmp"));
    }

    void doubleAnswersChoices()
    {
        testDouble::answerChoice(1);
        testDouble::answerChoice(std::nullopt);
        const QStringList items{"a.gif (#one)", "b.gif (#two)"};
        QCOMPARE(choiceBox("Which?", items, "Areamark"), std::optional<int>(1));
        // nullopt comes from the queued Cancel here and from the empty queue in the next call.
        QCOMPARE(choiceBox("Which?", items, "Areamark"), std::nullopt);
        QCOMPARE(choiceBox("Which?", items, "Areamark"), std::nullopt);
        const auto boxes = testDouble::shown(testDouble::Kind::ChoiceBox);
        QCOMPARE(boxes.size(), 3);
        QCOMPARE(boxes[0].text, QString("Which?"));
        QCOMPARE(boxes[0].title, QString("Areamark"));
        QCOMPARE(boxes[0].items, items);
    }

    void doubleAnswersSwatchBoxes()
    {
        // A row holds its label, then the number and text of the color now, then those of the one
        // suggested. As red is the low byte, 0xE6 is #E60000.
        const QList<SwatchRow> rows{{"Link", 0xE6, "#E60000", 0xC0, "#C00000"}};
        testDouble::answerSwatch(true);
        QVERIFY(swatchBox("Nearer colors:", "Now", "Suggested", rows, "Tintwell"));
        QVERIFY(!swatchBox("Nearer colors:", "Now", "Suggested", rows, "Tintwell"));
        const auto boxes = testDouble::shown(testDouble::Kind::SwatchBox);
        QCOMPARE(boxes.size(), 2);
        QCOMPARE(boxes[0].title, QString("Tintwell"));
        QCOMPARE(boxes[0].text, QString("Nearer colors:"));
        QCOMPARE(boxes[0].items, (QStringList{"Now", "Suggested"}));
        QCOMPARE(boxes[0].swatches.size(), 1);
        QCOMPARE(boxes[0].swatches[0].after, 0xC0);
        QCOMPARE(boxes[0].swatches[0].afterText, QString("#C00000"));
    }

    void swatchBoxKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("ok");
        QTest::newRow("Return presses OK") << int(Qt::Key_Return) << int(Qt::NoModifier) << true;
        QTest::newRow("Escape cancels") << int(Qt::Key_Escape) << int(Qt::NoModifier) << false;
        // The row for Tab presses Space as a second key, in the test below.
        QTest::newRow("Tab to Cancel and Space") << int(Qt::Key_Tab) << int(Qt::NoModifier) << false;
    }
    void swatchBoxKeys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, ok);
        // The real box is wanted here, so the double has to step aside until the box has closed.
        testDouble::disable();
        QStringList texts;
        QColor after;
        // swatchBox blocks until the box is closed, so the keys must be queued before the call.
        // The timer fires once the box runs its event loop.
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            for (const QLabel *label : dialog->findChildren<QLabel *>())
                texts.append(label->text());
            // QLabel derives from QFrame, so the box's labels turn up here as well. The accessible
            // name, made of the row's label and the column's heading, picks out the one swatch
            // whose color is wanted.
            for (const QFrame *frame : dialog->findChildren<QFrame *>()) {
                if (frame->accessibleName() == "Link, Suggested")
                    after = frame->palette().color(QPalette::Window);
            }
            QWidget *focus = dialog->focusWidget();
            QVERIFY(focus);
            // Sent to the widget that has the focus when the box opens, with no click first, since
            // the test is about what the keyboard alone reaches. After Tab the focus is asked for
            // anew, because the key has moved it.
            QTest::keyClick(focus, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
            if (key == Qt::Key_Tab)
                QTest::keyClick(dialog->focusWidget(), Qt::Key_Space);
        });
        const bool result = swatchBox("Nearer colors:\r\nor none", "Now", "Suggested",
                                      {{"Link", 0xE6, "#E60000", 0xC0, "#C00000"}}, "Tintwell");
        testDouble::enable();
        QCOMPARE(result, ok);
        // The "\r\n" passed in must be shown as a single line break.
        QVERIFY(texts.contains("Nearer colors:\nor none"));
        QVERIFY(texts.contains("#C00000"));
        QCOMPARE(after, QColor(0xC0, 0, 0));
    }

    void doublePopupRunsTheChosenItem()
    {
        QMenu menu;
        menu.setObjectName("mnuEdit");
        QAction *copy = menu.addAction("Copy");
        copy->setObjectName("mnuEditCopy");
        QAction *off = menu.addAction("Off");
        off->setObjectName("mnuEditOff");
        off->setEnabled(false);
        int copies = 0;
        connect(copy, &QAction::triggered, this, [&copies] { ++copies; });

        // The second answer names a disabled item. It is used up without choosing anything, as a
        // user could not pick that item; the third call finds no answer. All three are recorded.
        testDouble::answerPopup("mnuEditCopy");
        testDouble::answerPopup("mnuEditOff");
        QCOMPARE(popupMenu(&menu), copy);
        QCOMPARE(popupMenu(&menu), nullptr);
        QCOMPARE(popupMenu(&menu), nullptr);
        // The chosen action is really triggered, so handlers connected to it run, and just once.
        QCOMPARE(copies, 1);
        const auto popups = testDouble::shown(testDouble::Kind::PopupMenu);
        QCOMPARE(popups.size(), 3);
        QCOMPARE(popups[0].menu, QString("mnuEdit"));
    }

    void doublePopupReachesSubmenus()
    {
        QMenu menu;
        QMenu *sub = menu.addMenu("Simulate");
        QAction *item = sub->addAction("Protanopia");
        item->setObjectName("mnuEditSimulateProtanopia");
        int chosen = 0;
        connect(item, &QAction::triggered, this, [&chosen] { ++chosen; });
        testDouble::answerPopup("mnuEditSimulateProtanopia");
        QCOMPARE(popupMenu(&menu), item);
        QCOMPARE(chosen, 1);
        // With its submenu disabled the item cannot be reached, though the item itself was never
        // disabled. The count must stay at 1.
        sub->setEnabled(false);
        testDouble::answerPopup("mnuEditSimulateProtanopia");
        QCOMPARE(popupMenu(&menu), nullptr);
        QCOMPARE(chosen, 1);
    }

    void doubleAnswersFormDialogs()
    {
        const QList<FormField> fields = {{"&Link:", "a.html"}, {"&Alternative text:", ""}};
        // Two answers for three dialogs: the texts, then a Cancel, then the empty queue, which
        // also stands for Cancel.
        testDouble::answerForm(QStringList({"b.html", "Shop"}));
        testDouble::answerForm(std::nullopt);
        QCOMPARE(formDialog("Areamark", fields), std::optional<QStringList>({"b.html", "Shop"}));
        QCOMPARE(formDialog("Areamark", fields), std::nullopt);
        QCOMPARE(formDialog("Areamark", fields), std::nullopt);
        const auto forms = testDouble::shown(testDouble::Kind::FormDialog);
        QCOMPARE(forms.size(), 3);
        QCOMPARE(forms[0].title, QString("Areamark"));
        QCOMPARE(forms[0].fields.size(), 2);
        QCOMPARE(forms[0].fields[0].label, QString("&Link:"));
        QCOMPARE(forms[0].fields[0].text, QString("a.html"));
        QCOMPARE(forms[0].fields[1].label, QString("&Alternative text:"));
    }

    // The checks run on the double's answers as on OK: a refused answer leaves the dialog open
    // for the next one, and no answer left is Cancel.
    void doubleChecksFormAnswers()
    {
        // A check returns the reason for its refusal, and an empty string where the text is fine.
        // The table's check below keeps to the same rule for all rows at once.
        const FormCheck even = [](const QString &text) {
            return text.toInt() % 2 == 0 ? QString() : QStringLiteral("Not even.");
        };
        const QList<FormField> fields = {{"&Number:", "2", {}, even}, {"&Where:", "_top", {"_blank", "_top"}}};
        FormTable table;
        table.label = "&Rows:";
        table.headings = QStringList({"Name", "Value"});
        table.rows = {{"a", "1"}};
        table.check = [](const QList<QStringList> &rows) {
            return rows.size() > 2 ? QStringLiteral("Two rows at most.") : QString();
        };
        // The first dialog uses three answers: "3" is not even; "4" passes but brings three rows
        // even without the empty one, and two is the most; "6" with one filled row is taken. The
        // fourth, "5", goes to the second dialog, is refused, and with none left that dialog is
        // cancelled.
        testDouble::answerForm(QStringList({"3", "_blank"}));
        testDouble::answerForm({"4", "_blank"}, {{"a", "1"}, {"", ""}, {"b", ""}, {"c", "3"}});
        testDouble::answerForm({"6", "_self"}, {{"b", "2"}, {"", ""}});
        testDouble::answerForm(QStringList({"5", ""}));
        const std::optional<FormAnswer> first = formDialog("Areamark", fields, table);
        QVERIFY(first);
        // "_self" is not among the choices offered and is taken all the same: choices are
        // suggestions for a field, not a limit on it.
        QCOMPARE(first->texts, QStringList({"6", "_self"}));
        // The row with both cells empty is dropped from the answer.
        QCOMPARE(first->rows, QList<QStringList>({{"b", "2"}}));
        QCOMPARE(formDialog("Areamark", fields, table), std::nullopt);
        testDouble::answerForm(QStringList({"8", "_top"}));
        const std::optional<FormAnswer> unchanged = formDialog("Areamark", fields, table);
        QVERIFY(unchanged);
        // An answer without rows leaves the table as it was passed in.
        QCOMPARE(unchanged->rows, table.rows);
        const auto forms = testDouble::shown(testDouble::Kind::FormDialog);
        QCOMPARE(forms.size(), 3);
        // The reasons are kept for each dialog in the order they came up, also where a later
        // answer was taken.
        QCOMPARE(forms[0].refusals, QStringList({"Not even.", "Two rows at most."}));
        QCOMPARE(forms[1].refusals, QStringList({"Not even."}));
        QVERIFY(forms[0].table);
        QCOMPARE(forms[0].table->rows, table.rows);
        QCOMPARE(forms[0].fields[1].choices, QStringList({"_blank", "_top"}));
    }

    // The real dialog with a table, by keyboard alone: a refused text keeps it open with the
    // reason beside the field, which a screen reader hears with it.
    void formTableByKeyboard()
    {
        testDouble::disable();
        QString reason, spokenReason;
        bool stayedOpen = false, beside = false;
        QStringList spoken;
        // formDialog blocks until the dialog closes, so the whole run by keyboard is queued first
        // and happens inside the dialog's event loop. The lambda only notes what it sees in the
        // variables above; most of it is compared after the call.
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            // A failed check here must not leave the dialog waiting.
            auto closeAnyway = qScopeGuard([dialog] { dialog->reject(); });
            // Key events follow the focus, and QApplication has a focus widget only while one of
            // its windows is active.
            QVERIFY(QTest::qWaitForWindowActive(dialog));
            auto *number = dialog->findChild<QLineEdit *>();
            auto *where = dialog->findChild<QComboBox *>();
            auto *grid = dialog->findChild<QTableWidget *>();
            QVERIFY(number && where && grid);
            for (QWidget *input : {static_cast<QWidget *>(number), static_cast<QWidget *>(where), static_cast<QWidget *>(grid)})
                spoken << QAccessible::queryAccessibleInterface(input)->text(QAccessible::Name);
            QCOMPARE(dialog->focusWidget(), number);
            QTest::keyClicks(number, "7");
            QTest::keyClick(number, Qt::Key_Return);
            stayedOpen = dialog->isVisible();
            // There can be several labels of this name, so the one that is visible tells which
            // reason is shown.
            for (QLabel *label : dialog->findChildren<QLabel *>("txtReason")) {
                if (label->isVisible()) {
                    reason = label->text();
                    // Beside means starting at or right of the field's right edge and above its
                    // bottom. Both geometries are relative to the parent, so the comparison needs
                    // the label and the field to have the same one.
                    beside = label->geometry().left() >= number->geometry().right()
                        && label->geometry().top() < number->geometry().bottom();
                }
            }
            // The reason is also the field's accessible description, so it is read out with the
            // field and not only seen.
            spokenReason = QAccessible::queryAccessibleInterface(number)->text(QAccessible::Description);
            QCOMPARE(QApplication::focusWidget(), number);
            // The refused "7" has to go first, or the field would read "78", which is even and
            // would be taken.
            number->selectAll();
            QTest::keyClicks(number, "8");
            // The target's list by its access key, then a row added by the Add button's.
            QTest::keyClick(dialog, Qt::Key_G, Qt::AltModifier);
            QCOMPARE(QApplication::focusWidget(), where->lineEdit() ? static_cast<QWidget *>(where) : where);
            // The offered targets, one after the other by the arrow keys.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            // Down twice goes to "_blank" and "_top", and Up back to "_blank", the text expected
            // at the end.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
            // A button's access key clicks it a moment later, as a mouse click would look.
            QTest::keyClick(dialog, Qt::Key_D, Qt::AltModifier);
            // The click comes a moment later, so the row count is waited for instead of read once.
            QTRY_COMPARE(grid->rowCount(), 2);
            // The new row's name is being edited; a key typed on the next cell edits that one.
            const auto cellEditor = [grid] {
                // The editor of a cell is a child of the grid's viewport. The parent tells it from
                // the number field and from the line edit in the list of targets, which can have
                // the focus too.
                auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
                return editor && editor->parentWidget() == grid->viewport() ? editor : nullptr;
            };
            QTRY_VERIFY(cellEditor());
            QTest::keyClicks(cellEditor(), "data-x");
            // Return must end only the edit of the cell. Had it pressed OK as well, the dialog
            // would close before the second cell is filled.
            QTest::keyClick(cellEditor(), Qt::Key_Return);
            QTRY_COMPARE(QApplication::focusWidget(), grid);
            QTest::keyClick(grid, Qt::Key_Right);
            // No editor is open on this cell yet: the key itself opens one and must be its first
            // character.
            QTest::keyClicks(grid, "5");
            QTRY_VERIFY(cellEditor());
            QTest::keyClick(cellEditor(), Qt::Key_Return);
            QTRY_COMPARE(grid->item(1, 1)->text(), QString("5"));
            // The first row goes by the Remove button's access key.
            QTest::keyClick(grid, Qt::Key_Up);
            // Up has moved from the new row 1 to row 0, so the row removed is the one passed in,
            // and only "data-x" and "5" are left.
            QTest::keyClick(dialog, Qt::Key_M, Qt::AltModifier);
            QTRY_COMPARE(grid->rowCount(), 1);
            // The focus leaves the grid first, so that this Return goes to the dialog's field, as
            // the refused one did earlier.
            number->setFocus();
            QTest::keyClick(number, Qt::Key_Return);
            // Only a dialog that was accepted drops the guard. If the last Return was refused too,
            // the guard rejects the dialog, the call returns nothing, and the check of the answer
            // fails instead of the test hanging.
            if (dialog->result() == QDialog::Accepted)
                closeAnyway.dismiss();
        });
        const FormCheck even = [](const QString &text) {
            return text.toInt() % 2 == 0 ? QString() : QStringLiteral("Not even.");
        };
        FormTable table;
        table.label = "&Rows:";
        table.headings = QStringList({"Name", "Value"});
        table.rows = {{"a", "1"}};
        // The letters after "&" here and in the field labels below are the ones pressed with Alt
        // above: D adds, M removes, G goes to the target. Change a caption and its key there
        // together.
        table.addCaption = "A&dd";
        table.removeCaption = "Re&move";
        const std::optional<FormAnswer> answer =
            formDialog("Areamark", {{"&Number:", "", {}, even}, {"Tar&get:", "", {"_blank", "_top"}}}, table);
        testDouble::enable();
        QVERIFY(stayedOpen);
        QCOMPARE(reason, QString("Not even."));
        QVERIFY(beside);
        QCOMPARE(spokenReason, QString("Not even."));
        // The accessible names come without the "&" and without the colon at the end.
        QCOMPARE(spoken, QStringList({"Number", "Target", "Rows"}));
        QVERIFY(answer);
        QCOMPARE(answer->texts, QStringList({"8", "_blank"}));
        QCOMPARE(answer->rows, QList<QStringList>({{"data-x", "5"}}));
    }

    void formDialogOkAndCancel_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("Return gives the edited texts") << int(Qt::Key_Return) << true;
        QTest::newRow("Escape gives nothing") << int(Qt::Key_Escape) << false;
    }
    void formDialogOkAndCancel()
    {
        // The real dialog, typed into while it runs.
        QFETCH(int, key);
        QFETCH(bool, accepted);
        testDouble::disable();
        QStringList labels, names, spoken;
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            // Notes for each label the class of its buddy, the widget its access key leads to, or
            // "none" where a label has no buddy.
            for (QLabel *label : dialog->findChildren<QLabel *>()) {
                labels << label->text();
                names << QString(label->buddy() ? label->buddy()->metaObject()->className() : "none");
            }
            const QList<QLineEdit *> edits = dialog->findChildren<QLineEdit *>();
            QCOMPARE(dialog->focusWidget(), edits.at(0));
            // A screen reader names each field by its visible label.
            for (QLineEdit *edit : edits)
                spoken << QAccessible::queryAccessibleInterface(edit)->text(QAccessible::Name);
            // The field starts with "old.html" and the result is "new.html", so its text must be
            // selected on opening and typing must replace it.
            QTest::keyClicks(edits.at(0), "new.html");
            QWidget *second = edits.at(1);
            second->setFocus();
            // End drops a selection and puts the cursor after "Alt", so the "!" is added to the
            // text: "Alt!".
            QTest::keyClick(second, Qt::Key_End);
            QTest::keyClicks(second, "!");
            QTest::keyClick(second, Qt::Key(key));
        });
        const std::optional<QStringList> result =
            formDialog("Areamark", {{"&Link:", "old.html"}, {"&Alternative text:", "Alt"}});
        testDouble::enable();
        // The lists are compared whole, so a form without checks or a table may hold no further
        // label. Here the spoken names keep their colon and lose only the "&".
        QCOMPARE(labels, QStringList({"&Link:", "&Alternative text:"}));
        QCOMPARE(names, QStringList({"QLineEdit", "QLineEdit"}));
        QCOMPARE(spoken, QStringList({"Link:", "Alternative text:"}));
        if (accepted)
            QCOMPARE(result, std::optional<QStringList>({"new.html", "Alt!"}));
        else
            QCOMPARE(result, std::nullopt);
    }

    void popupAtAPoint()
    {
        QMenu menu;
        popupMenu(&menu);
        popupMenu(&menu, QPoint(40, 30));
        const auto popups = testDouble::shown(testDouble::Kind::PopupMenu);
        QCOMPARE(popups.size(), 2);
        // No point stands for the pointer's place. It is recorded as none, not as a position, so
        // that the two calls can be told apart.
        QCOMPARE(popups[0].at, std::nullopt);
        QCOMPARE(popups[1].at, std::optional<QPoint>(QPoint(40, 30)));
    }

    void pressOutlivedByAModalWindow_data()
    {
        QTest::addColumn<QString>("opens");
        QTest::addColumn<bool>("dragged");
        QTest::newRow("message box, a button gets its click") << "message" << false;
        QTest::newRow("input box, a button gets its click") << "input" << false;
        QTest::newRow("file dialog, a button gets its click") << "file" << false;
        QTest::newRow("colour dialog, a button gets its click") << "color" << false;
        QTest::newRow("form dialog, a button gets its click") << "form" << false;
        QTest::newRow("choice box, a button gets its click") << "choice" << false;
        QTest::newRow("swatch box, a button gets its click") << "swatch" << false;
        // A press on a control that starts a drag must not be finished as a click, since it may
        // have been the start of a drag.
        QTest::newRow("message box, a drag source gets nothing") << "message" << true;
    }
    void pressOutlivedByAModalWindow()
    {
        // A field that shows a window on losing the focus: a press on another control moves
        // the focus first, so the window opens while the press is on its way.
        QFETCH(QString, opens);
        QFETCH(bool, dragged);
        QWidget window;
        auto *field = new QLineEdit(&window);
        auto *target = new QPushButton("target", &window);
        target->move(0, 40);
        // Marks the target as a drag source, which is what makes this row expect no press and no
        // click.
        if (dragged)
            pressStartsDrag(target);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        field->setFocus();
        // Stands for a program's own handler: it opens the window of the row while the focus is
        // leaving the field, in the middle of the press on the button.
        struct Opener : QObject
        {
            QString opens;
            bool eventFilter(QObject *, QEvent *event) override
            {
                // Returning false, here and after the window, lets the event go on to the field,
                // which handles its loss of focus as usual.
                if (event->type() != QEvent::FocusOut)
                    return false;
                if (opens == "message")
                    messageBox("Out of range", Buttons::Ok, Icon::None, "Title");
                else if (opens == "input")
                    inputBox("Prompt", "Title");
                else if (opens == "file")
                    openFileDialog(nullptr, "All|*.*|");
                else if (opens == "color")
                    colorDialog(nullptr);
                else if (opens == "form")
                    formDialog("Title", {{"&Link:", ""}});
                else if (opens == "swatch")
                    swatchBox("Text", "Now", "Suggested", {}, "Title");
                else
                    choiceBox("Prompt", {"a"}, "Title");
                return false;
            }
        } opener;
        opener.opens = opens;
        field->installEventFilter(&opener);
        int presses = 0;
        QSignalSpy pressed(target, &QPushButton::pressed);
        QSignalSpy clicked(target, &QPushButton::clicked);
        // The release of this press went to the window, which the double stands for.
        QTest::mousePress(target, Qt::LeftButton, {}, QPoint(5, 5));
        // No release is sent by the test, yet the button has to end up clicked and not held down.
        // The click may come after the press, so the events are run before anything is counted.
        QCoreApplication::processEvents();
        presses = int(pressed.count());
        // One loss of focus opens one window; a second here would mean the press was played again
        // with the focus still moving.
        QCOMPARE(testDouble::shown().size(), 1);
        QCOMPARE(presses, dragged ? 0 : 1);
        QCOMPARE(clicked.count(), dragged ? 0 : 1);
        QVERIFY(!target->isDown());
        // The next press is the user's own again.
        field->removeEventFilter(&opener);
        // With the filter gone no window comes between, so this press reaches the button in both
        // kinds of row, drag source or not, and holds it down until the release below.
        QTest::mousePress(target, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(pressed.count(), presses + 1);
        QVERIFY(target->isDown());
        QTest::mouseRelease(target, Qt::LeftButton, {}, QPoint(5, 5));
    }

    void pressThatOpensAModalWindowStaysItsOwn()
    {
        // A window opened by the press's own handler comes after the press: the next press,
        // once the events have run, is a press like any other.
        QWidget window;
        auto *target = new QPushButton("target", &window);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Connected for a single shot, so only the first press opens the box. The second press
        // below would otherwise open it again and prove nothing.
        connect(target, &QPushButton::pressed, target, [] { messageBox("Full", Buttons::Ok, Icon::None, "Title"); },
                Qt::SingleShotConnection);
        QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(testDouble::messages(), QStringList("Full"));
        // Lets the toolkit forget the box before the next press; the test is about a press after
        // the events have run.
        QCoreApplication::processEvents();
        QSignalSpy clicked(target, &QPushButton::clicked);
        QTest::mousePress(target, Qt::LeftButton, {}, QPoint(5, 5));
        QCoreApplication::processEvents();
        // Events have run since the press, and still the button is down and unclicked. The click
        // belongs to the user's own release, which follows.
        QVERIFY(target->isDown());
        QCOMPARE(clicked.count(), 0);
        QTest::mouseRelease(target, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(clicked.count(), 1);
    }

    void choiceBoxKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<std::optional<int>>("chosen");
        QTest::newRow("Down and Return give the second item") << int(Qt::Key_Return) << std::optional<int>(1);
        QTest::newRow("Escape gives nothing") << int(Qt::Key_Escape) << std::optional<int>();
    }
    void choiceBoxKeys()
    {
        // The real box, keyed while it runs.
        QFETCH(int, key);
        QFETCH(std::optional<int>, chosen);
        testDouble::disable();
        QString spoken, shown;
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            // The list must have the focus on opening, so the arrow keys work without a click or
            // Tab first.
            QWidget *list = dialog->focusWidget();
            QVERIFY(list);
            shown = dialog->findChild<QLabel *>()->text();
            // A screen reader hears the prompt as the list's name.
            spoken = QAccessible::queryAccessibleInterface(list)->text(QAccessible::Name);
            // The first item is the current one at the start, so one Down makes it the second,
            // index 1. With Escape the same move must give nothing.
            QTest::keyClick(list, Qt::Key_Down);
            QTest::keyClick(list, Qt::Key(key));
        });
        const std::optional<int> result = choiceBox("Which map?\rPick one.", {"a.gif", "b.gif", "c.gif"}, "Areamark");
        testDouble::enable();
        // The bare carriage return in the prompt is shown as a line break, and the list's spoken
        // name is that same text.
        QCOMPARE(shown, QString("Which map?\nPick one."));
        QCOMPARE(spoken, shown);
        QCOMPARE(result, chosen);
    }

    // Pages nested less deeply than browsers nest come back as they are, not even copied,
    // however many elements HTML closes without an end tag.
    void capHtmlDepthLeavesPages_data()
    {
        QTest::addColumn<QByteArray>("page");
        auto times = [](const QByteArray &piece, int n) {
            QByteArray text;
            for (int i = 0; i < n; ++i)
                text += piece;
            return text;
        };
        // 510 divs and the paragraph in them are 511 nested elements, just within the limit of
        // 512. The paragraph has no end tag; the first "</div>" closes it.
        QTest::newRow("nested as deep as the limit")
            << times("<div>", htmlDepthLimit - 2) + "<p>x" + times("</div>", htmlDepthLimit - 2);
        // A paragraph's start tag closes the paragraph before it, so these 3000 are siblings.
        // Counting start tags alone would take them for 3000 levels.
        QTest::newRow("paragraphs without end tags") << "<body>" + times("<p>text\n", 3000);
        // A list item, a term, a description and an option each end where the next of their kind
        // starts. The inner list's end tag closes its item "b" as well.
        QTest::newRow("list items, terms and options") << "<ul>" + times("<li>a<ul><li>b</ul>", 2000) + "</ul><dl>"
                                                             + times("<dt>t<dd>d", 2000) + "</dl><select>"
                                                             + times("<option>o", 2000) + "</select>";
        QTest::newRow("table cells and rows") << "<table>" + times("<tr><td>a<td><b>b</b>", 2000) + "</table>";
        // What looks like a tag in a script, a comment or a quoted value opens nothing; counted as
        // tags, these would pass the limit without an end tag to bring the depth down again.
        QTest::newRow("tags in scripts, comments and quoted values")
            << times("<script>if (a<b) document.write('<div>');</script><!-- <div> --><a title=\"<div>\">x</a>", 2000);
        // Void elements have no content and so add no depth. A path is not void, but inside SVG
        // its "/>" closes it at once.
        QTest::newRow("void elements, self-closed in SVG")
            << times("<img src=a.png><br><input>", 2000) + "<svg>" + times("<path d=\"M0\"/>", 2000) + "</svg>";
        // HTML's parser closes an open link when another one starts, so these links do not nest
        // however many there are.
        QTest::newRow("links inside links") << times("<a href=x>x", 2000);
    }
    void capHtmlDepthLeavesPages()
    {
        QFETCH(QByteArray, page);
        const QByteArray capped = capHtmlDepth(page);
        QCOMPARE(capped, page);
        // The same address proves that the page is shared and not copied; equal bytes alone would
        // not show it.
        QCOMPARE(capped.constData(), page.constData());
    }

    // Past the limit the tags that would nest deeper, and their end tags, become comments of the
    // same length; the nesting above them and every offset and line stay.
    void capHtmlDepthFlattens()
    {
        QByteArray page = "<!DOCTYPE html><body>\n";
        // The ">" in the quoted value tests that a tag is read to its real end. One tag a line
        // makes the line number the depth.
        for (int i = 0; i < 600; ++i)
            page += "<div class=\"d>\">\n";
        page += "<span>deep</span><img src=a.png>\n";
        for (int i = 0; i < 600; ++i)
            page += "</div>\n";
        page += "<p>after</p>";
        const QByteArray capped = capHtmlDepth(page, 500);
        QCOMPARE(capped.size(), page.size());
        QCOMPARE(capped.count('\n'), page.count('\n'));
        const QList<QByteArray> lines = capped.split('\n');
        QCOMPARE(lines[500], QByteArray("<div class=\"d>\">"));
        // "<?" starts a comment that ends at the first ">", so the ">" inside the value becomes a
        // space. Otherwise the comment would end there and the rest of the tag would show as text.
        QCOMPARE(lines[501], QByteArray("<?iv class=\"d \">"));
        // 600 - 500 = 100 start tags are turned, and as many end tags. If the two numbers
        // differed, the divs that stay would be closed too early or too late.
        QCOMPARE(capped.count("<?iv"), 100);
        QCOMPARE(capped.count("<?div>"), 100);
        // A start tag loses its first letter to the "?", and an end tag its slash, so both keep
        // their length.
        QCOMPARE(capped.count("<?pan>deep<?span>"), 1);
        QVERIFY(capped.contains("<img src=a.png>"));
        // The last end tag belongs to the outermost div and has to stay an end tag, so the
        // paragraph after it stands outside the divs as before.
        QVERIFY(capped.endsWith("</div>\n<p>after</p>"));
        QCOMPARE(capped.count("</div>"), 500);

        // A map or a link stays whole at any depth, what it holds flattened into it.
        QByteArray nested = "<body>";
        for (int i = 0; i < 600; ++i)
            nested += "<div>";
        nested += "<map name=m><p><area coords=1,2,3,4><map name=n></map></p></map><a href=x><b>x</b></a>";
        for (int i = 0; i < 600; ++i)
            nested += "</div>";
        const QByteArray flat = capHtmlDepth(nested, 500);
        // The outer map and the link stay whole though they stand deeper than 500. The map inside
        // the map is turned, as one is kept at a time, and so is its own end tag, not the outer
        // one's. "<p>" and "<b>" have one letter only, which leaves "<?>".
        QVERIFY(flat.contains("<map name=m><?><area coords=1,2,3,4><?ap name=n><?map><?p></map><a href=x><?>x<?b></a>"));
    }

    // The box is as wide as its longest item needs, up to the screen's width.
    void choiceBoxWidth_data()
    {
        QTest::addColumn<int>("length");
        QTest::newRow("a long item fits whole") << 150;
        QTest::newRow("a longer one than the screen holds") << 4000;
    }
    void choiceBoxWidth()
    {
        QFETCH(int, length);
        testDouble::disable();
        // "w" is a wide letter in most fonts, so the item needs a good deal of room for its
        // length.
        const QString item = QString(length, 'w') + ".png";
        int listWidth = 0, textWidth = 0, dialogWidth = 0, screenWidth = 0;
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            auto *list = dialog->findChild<QListWidget *>();
            QVERIFY(list);
            // The viewport is the part in which items are drawn, without the list's frame or a
            // scroll bar, so it is what an item's text has to fit into.
            listWidth = list->viewport()->width();
            textWidth = list->fontMetrics().horizontalAdvance(item);
            dialogWidth = dialog->frameGeometry().width();
            screenWidth = dialog->screen()->availableGeometry().width();
            QTest::keyClick(list, Qt::Key_Escape);
        });
        choiceBox("Which?", {"short.png", item}, "Areamark");
        testDouble::enable();
        // The branch goes by the measured text and not by the row, because font and screen differ
        // between machines. Text under half the screen's width must fit whole; for longer text
        // only the box's own width is held to the screen.
        if (textWidth < screenWidth / 2)
            QVERIFY2(listWidth >= textWidth, qPrintable(QString("%1 < %2").arg(listWidth).arg(textWidth)));
        else
            QVERIFY2(dialogWidth <= screenWidth, qPrintable(QString("%1 > %2").arg(dialogWidth).arg(screenWidth)));
    }

    void picture_data()
    {
        QTest::addColumn<bool>("twice");     // an @2x file lies beside the picture
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<QSize>("pixels");   // of the picture drawn
        QTest::addColumn<QRgb>("color");     // the file it came from
        QTest::newRow("ratio 1 takes the picture") << true << 1.0 << QSize(16, 12) << qRgb(255, 0, 0);
        QTest::newRow("ratio 2 takes the @2x file") << true << 2.0 << QSize(32, 24) << qRgb(0, 0, 255);
        // Without an @2x file the picture is not scaled up: it keeps its 16 by 12 pixels.
        QTest::newRow("ratio 2 without one keeps the picture") << false << 2.0 << QSize(16, 12)
                                                               << qRgb(255, 0, 0);
    }
    void picture()
    {
        QFETCH(bool, twice);
        QFETCH(qreal, ratio);
        QFETCH(QSize, pixels);
        QFETCH(QRgb, color);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        // Each file has one plain color, red for the picture and blue for the @2x file, so a
        // single pixel of the result tells which file was read.
        QImage small(16, 12, QImage::Format_RGB32);
        small.fill(qRgb(255, 0, 0));
        QVERIFY(small.save(folder.filePath("box.png")));
        if (twice) {
            QImage large(32, 24, QImage::Format_RGB32);
            large.fill(qRgb(0, 0, 255));
            QVERIFY(large.save(folder.filePath("box@2x.png")));
        }
        // The namespace is needed here, because the test slot picture hides the function.
        const QPixmap drawn = toolkit::picture(folder.filePath("box.png"), ratio);
        QCOMPARE(drawn.size(), pixels);
        // The size on screen is 16 by 12 in each row. For the @2x file that means 32 by 24 pixels
        // at a device pixel ratio of 2.
        QCOMPARE(drawn.deviceIndependentSize().toSize(), QSize(16, 12));
        QCOMPARE(drawn.toImage().pixel(pixels.width() / 2, pixels.height() / 2), color);
    }

    void windowIconForRatiosOneAndTwo()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        // The sizes the icon must hold. Files of 48 and 128 pixels lie in the same folder, and the
        // count of sizes below shows that they are passed over.
        const QList<int> sizes{16, 32, 64};
        for (int size : {16, 32, 48, 64, 128}) {
            QImage image(size, size, QImage::Format_ARGB32);
            // The red part equals the size in pixels, so a pixel's color names the file it came
            // from: 32 for app-32.png.
            image.fill(qRgb(size, 0, 0));
            QVERIFY(image.save(folder.filePath(QString("app-%1.png").arg(size))));
        }
        const QIcon icon = toolkit::windowIcon(folder.filePath("app-%1.png"));
        QCOMPARE(icon.availableSizes().size(), sizes.size());
        for (int size : sizes)
            QCOMPARE(icon.pixmap(QSize(size, size)).toImage().pixel(0, 0), qRgb(size, 0, 0));
        // A 16-pixel icon on a screen at ratio 2 is the 32-pixel file, not the 16 scaled up.
        QCOMPARE(icon.pixmap(QSize(16, 16), 2.0).toImage().pixel(0, 0), qRgb(32, 0, 0));
    }

    void doubleKeepsClipboardAndBeeps()
    {
        clipboardSetText("body { }");
        QCOMPARE(testDouble::clipboard(), QString("body { }"));
        clipboardClear();
        QCOMPARE(testDouble::clipboard(), QString());
        beep();
        QCOMPARE(testDouble::shown(testDouble::Kind::Beep).size(), 1);
        // reset clears the record while the double stays enabled, so a test can start counting
        // afresh in its middle.
        testDouble::reset();
        QVERIFY(testDouble::shown().isEmpty());
    }
};

// Makes a QApplication, which the widgets of these tests need, and so a platform plugin to show
// them on.
QTEST_MAIN(tst_Toolkit)
#include "tst_toolkit.moc"
