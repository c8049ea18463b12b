/*
 * Checks the main window from the outside: its size and place, menus, picture boxes, tab order,
 * accessible names, the color dialog and the about window. Before each test function or data row
 * init() opens a main window, and cleanup() closes it together with any about window still
 * showing. The tests find controls by object name, act on them with keys, mouse clicks or
 * triggered actions, and compare what the controls then show. Dialogs, messages and the clipboard
 * go through testDouble, which is given its answer before the action and asked afterwards what was
 * shown.
 */
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include "frmabout.h"
#include "formtest.h"
#include "frmmain.h"
#include "testdouble.h"
#include "toolkit.h"

using namespace toolkit;

namespace {

// Counts windows on the screen, not objects: an about window that was closed but still exists is
// left out.
QList<frmAbout *> visibleAboutWindows()
{
    QList<frmAbout *> windows;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        // The cast gives null for every other kind of top-level window, the main window among
        // them, and the test for null comes first so that isVisible() is not called on it.
        if (auto *about = qobject_cast<frmAbout *>(w); about && about->isVisible())
            windows.append(about);
    }
    return windows;
}

// Width and height are converted by themselves, not as the difference of two converted edges, so
// the expected size of a control does not depend on where it stands.
QRect twips(int left, int top, int width, int height)
{
    return QRect(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height));
}

} // namespace

class tst_MainWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<frmMain> form;

    // The name must be that of a QLineEdit somewhere below the window, since the result of
    // findChild is used at once.
    QString shown(const char *name) { return form->findChild<QLineEdit *>(name)->text(); }
    // Finds menu commands without opening their menu; triggering the action then does what
    // choosing the item would.
    QAction *action(const char *name) { return form->findChild<QAction *>(name); }

private slots:
    // When the window does not open, the row ends here and the test body is not run.
    void init() { QVERIFY(formTest::open(form)); }
    void cleanup()
    {
        // An about window has no parent and outlives the main window, so it has to be closed here;
        // otherwise the next test would count it among its own. The loop runs over a list made
        // beforehand, which closing a window does not change.
        for (frmAbout *about : visibleAboutWindows())
            about->close();
        formTest::close(form);
    }

    void window()
    {
        QCOMPARE(form->windowTitle(), "Tintwell");
        QWidget *client = form->centralWidget();
        // The original 5124 x 4200, grown downwards by the CSS color row, the pick panel and
        // the palettes below its controls, and to the right by the OKLCH plane beside them.
        QCOMPARE(client->size(), twips(0, 0, 8784, 8880).size());
        // Measured at the client area, so the height of the menu bar and the width of the window
        // frame play no part. The zero width and height are only there to fill the rectangle.
        QCOMPARE(client->mapToGlobal(QPoint(0, 0)), twips(1068, 1860, 0, 0).topLeft());
        // Equal smallest and largest sizes are what keeps the user from resizing the window; the
        // missing maximize button below belongs to the same rule.
        QCOMPARE(form->minimumSize(), form->maximumSize());
        QVERIFY(form->windowFlags() & Qt::WindowMinimizeButtonHint);
        QVERIFY(!(form->windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(!form->windowIcon().isNull());
        // Only the presence of these two sizes is asked for, so an icon with further sizes passes
        // too.
        QVERIFY(form->windowIcon().availableSizes().contains(QSize(16, 16)));
        QVERIFY(form->windowIcon().availableSizes().contains(QSize(32, 32)));
    }

    void menus()
    {
        QStringList bar;
        for (QAction *a : form->menuBar()->actions())
            bar.append(a->text());
        // The original two, and the sample page's commands before "?".
        QCOMPARE(bar, (QStringList{"&File", "&Sample", "&?"}));
        QCOMPARE(action("mnuFileExit")->text(), "E&xit");
        QCOMPARE(action("mnuQuestionInfo")->text(), "&Info");
        QCOMPARE(action("mnuQuestionAbout")->text(), "&About");
        QCOMPARE(action("mnuQuestionAbout")->shortcut(), QKeySequence(Qt::Key_F1));
        QStringList edit;
        // Separators are written as "-", so that one comparison covers the texts, their order and
        // the place of each separator.
        for (QAction *a : form->findChild<QMenu *>("mnuEdit")->actions())
            edit.append(a->isSeparator() ? QStringLiteral("-") : a->text());
        // The original items first, then the third copy and the contrast items, each after a
        // separator of their own.
        QCOMPARE(edit, (QStringList{"Copy as CSS", "Copy as HTML", "-", "Set Default", "-",
                                    "Copy as CSS Custom Properties", "-", "Check Contrast",
                                    "Simulate", "Suggest Link Colors"}));
        QStringList simulate;
        // The mark is added to the text of a checked item, so the comparison also fails when a
        // second item is checked or none is.
        for (QAction *a : form->findChild<QMenu *>("mnuEditSimulate")->actions())
            simulate.append(a->text() + (a->isChecked() ? QStringLiteral(" (checked)") : QString()));
        QCOMPARE(simulate, (QStringList{"Normal Vision (checked)", "Protanopia", "Deuteranopia",
                                        "Tritanopia", "Achromatopsia"}));
        QCOMPARE(form->findChild<QMenu *>("mnuEdit")->title(), "&Edit");
    }

    // The pop-up's items in the same order, each with an access key of its own in its menu.
    void sampleMenu()
    {
        // The ampersands are part of the expected texts here, unlike in the pop-up: they mark the
        // letter that chooses the item by keyboard.
        QStringList items;
        for (QAction *a : form->findChild<QMenu *>("mnuSample")->actions())
            items.append(a->isSeparator() ? QStringLiteral("-") : a->text());
        QCOMPARE(items, (QStringList{"Copy as &CSS", "Copy as &HTML", "-", "Set &Default", "-",
                                     "Copy as CSS Custom &Properties", "-", "Check C&ontrast",
                                     "&Simulate", "Suggest &Link Colors"}));
        QStringList simulate;
        for (QAction *a : form->findChild<QMenu *>("mnuSampleSimulate")->actions())
            simulate.append(a->text() + (a->isChecked() ? QStringLiteral(" (checked)") : QString()));
        QCOMPARE(simulate, (QStringList{"&Normal Vision (checked)", "&Protanopia", "&Deuteranopia",
                                        "&Tritanopia", "&Achromatopsia"}));
        // The two menus are checked apart because a key has to be unique only among items shown
        // together: P stands for "Custom &Properties" in one and for "&Protanopia" in the other.
        for (const QStringList &menu : {items, simulate}) {
            QSet<QChar> keys;
            for (const QString &item : menu) {
                if (item == "-")
                    continue;
                // The key is the character after the ampersand, so "Check C&ontrast" gives "o". It
                // is lowered because access keys do not tell capitals from small letters.
                const QChar key = item.at(item.indexOf('&') + 1).toLower();
                QVERIFY2(!keys.contains(key), qPrintable(item));
                keys.insert(key);
            }
        }
    }

    // Both menus run the same commands and show the same simulation checked.
    void sampleMenuDoesWhatThePopupDoes()
    {
        // The copied text carries the colors the window opens with, as nothing has been changed
        // yet.
        action("mnuSampleCopyHTML")->trigger();
        QCOMPARE(testDouble::clipboard(),
                 "<body text=\"#000000\" bgcolor=\"#FFFFFF\" link=\"#E60000\" vlink=\"#4F1080\">");
        action("mnuSampleCopyCSS")->trigger();
        QVERIFY(testDouble::clipboard().startsWith("body { color: rgb(0,0,0);"));
        action("mnuSampleSimulateTritanopia")->trigger();
        // The command was given in one menu and is looked for in both, so the two sets of actions
        // have to be kept in step; the old choice must lose its check as well.
        QVERIFY(action("mnuEditSimulateTritanopia")->isChecked());
        QVERIFY(action("mnuSampleSimulateTritanopia")->isChecked());
        QVERIFY(!action("mnuSampleSimulateNormal")->isChecked());
        // isVisibleTo() asks whether the label would show whenever the window does, so the answer
        // depends on the label and the widgets between, not on the state of the window itself.
        QVERIFY(form->findChild<QLabel *>("txtSimulation")->isVisibleTo(form.get()));
        // Chosen again, it stays checked, as in the pop-up.
        action("mnuSampleSimulateTritanopia")->trigger();
        QVERIFY(action("mnuSampleSimulateTritanopia")->isChecked());
        action("mnuEditSimulateNormal")->trigger();
        QVERIFY(action("mnuSampleSimulateNormal")->isChecked());
        QVERIFY(!action("mnuSampleSimulateTritanopia")->isChecked());
        QVERIFY(!form->findChild<QLabel *>("txtSimulation")->isVisibleTo(form.get()));
    }

    void pictureBoxes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("tip");
        QTest::newRow("cube palette") << "chkNetscape" << "Netscape Color Cube";
        QTest::newRow("16 colors") << "chkWindows" << "Windows Default 16";
        QTest::newRow("lock") << "slideLock" << "Lock sliding";
    }
    // The boxes have no text, so the tool tip and the two pictures are all that tells the user
    // what they are and whether they are set.
    void pictureBoxes()
    {
        QFETCH(QString, name);
        QFETCH(QString, tip);
        auto *box = form->findChild<QAbstractButton *>(name);
        QVERIFY(box);
        QCOMPARE(box->toolTip(), tip);
        QVERIFY(box->isCheckable());
        QVERIFY(box->text().isEmpty());
        // The two states are fetched from the icon itself, without clicking the box. An icon
        // without a picture would give a null image, which the size check catches; the last check
        // makes sure that set and clear can be told apart.
        const QImage off = box->icon().pixmap(16, 16, QIcon::Normal, QIcon::Off).toImage();
        const QImage on = box->icon().pixmap(16, 16, QIcon::Normal, QIcon::On).toImage();
        QCOMPARE(off.size(), QSize(16, 16));
        QVERIFY(off != on);
    }

    void sampleCaptionsFit_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("points");
        QTest::newRow("text") << "txtText" << 8.25;
        QTest::newRow("link") << "txtLink" << 7.8;
        QTest::newRow("visited link") << "txtVLink" << 7.8;
    }
    // Guards against captions being cut off when a font, a text or a label's size is changed.
    void sampleCaptionsFit()
    {
        QFETCH(QString, name);
        QFETCH(double, points);
        auto *label = form->findChild<QLabel *>(name);
        // QCOMPARE allows doubles a tiny relative difference, so 7.8 need not come back bit for
        // bit.
        QCOMPARE(label->font().pointSizeF(), points);
        // contentsRect() is what the frame and margins leave of the label, and so the width the
        // text really has.
        QVERIFY(QFontMetrics(label->font()).horizontalAdvance(label->text()) <= label->contentsRect().width());
    }

    // A widget's geometry is relative to its parent, so each place means something only together
    // with the container named beside it: the lock's 120, 2880 counts from the corner of
    // rgbSetSpace, not of the window.
    void places_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("container");
        QTest::addColumn<QRect>("place");
        QTest::newRow("group box") << "rgbSetSpace" << "client" << twips(3840, 120, 1215, 3972);
        QTest::newRow("field in a group box") << "bluePercent" << "rgbPercent" << twips(840, 240, 375, 285);
        QTest::newRow("name field") << "txtRgbMore" << "rgbName" << twips(1560, 240, 1452, 288);
        QTest::newRow("palette box") << "chkWindows" << "client" << twips(3360, 720, 375, 375);
        QTest::newRow("swatch") << "colShow" << "client" << twips(3360, 1200, 375, 1692);
        QTest::newRow("slider") << "greenSlide" << "rgbSetSpace" << twips(480, 360, 255, 2412);
        QTest::newRow("lock") << "slideLock" << "rgbSetSpace" << twips(120, 2880, 972, 372);
        QTest::newRow("button") << "cmdPickColor" << "rgbSetSpace" << twips(120, 3480, 972, 432);
        QTest::newRow("sample page") << "picBack" << "client" << twips(120, 3000, 3615, 1092);
        QTest::newRow("link label") << "txtLink" << "picBack" << twips(120, 360, 2652, 252);
    }
    void places()
    {
        QFETCH(QString, name);
        QFETCH(QString, container);
        QFETCH(QRect, place);
        auto *w = form->findChild<QWidget *>(name);
        QVERIFY(w);
        QCOMPARE(w->parentWidget()->objectName(), container);
        QCOMPARE(w->geometry(), place);
    }

    // Each control and the one Tab goes to from it, as the window reads: the fields, the names,
    // the palette boxes and the swatch, the frame "RGB", the OKLCH plane, the sample page, then
    // the rows below; from the last, back to the first.
    void tabOrder_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("next");
        // The list ends with its first name again, so that the pairs made from it include the step
        // from the last control back to the first. A control added to the window needs its place
        // here, and the count in tabGoesRound() has to grow with it.
        const QStringList order{"redByte", "greenByte", "blueByte", "byteShow", "redPercent",
                                "greenPercent", "bluePercent", "percentShow", "redHex", "greenHex",
                                "blueHex", "hexShow", "txtRgbName", "txtRgbMore", "chkNetscape",
                                "chkWindows", "colShow", "redSlide", "greenSlide", "blueSlide",
                                "slideLock", "cmdPickColor", "picPlane", "picHue", "picBack",
                                "txtCssColor", "txtCssAlpha", "cboNotation", "txtCssShow",
                                "cmdCssCopy", "cmdPickScreen", "cmdAddToPalette", "cmdPaletteMore",
                                "lstPalette0", "redByte"};
        // Starts at 1 because each row joins a name to the one before it: 35 names give 34 rows.
        for (qsizetype i = 1; i < order.size(); ++i)
            QTest::newRow(qPrintable(order.at(i - 1))) << order.at(i - 1) << order.at(i);
    }
    void tabOrder()
    {
        QFETCH(QString, from);
        QFETCH(QString, next);
        // Each row has a window of its own, so the opening focus is checked every time before it
        // is moved.
        QCOMPARE(QApplication::focusWidget()->objectName(), "redByte");
        auto *start = form->findChild<QWidget *>(from);
        QVERIFY(start);
        start->setFocus(Qt::TabFocusReason);
        // A hidden or disabled control would not take the focus, and the Tab below would then say
        // nothing about this one.
        QCOMPARE(QApplication::focusWidget(), start);
        QTest::keyClick(start, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), next);
        // Shift+Tab goes back the same way.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget()->objectName(), from);
    }

    // The whole way round by Tab alone, from the control the window opens with.
    void tabGoesRound()
    {
        // Unlike tabOrder(), which sets the focus on each start itself, this follows the focus
        // wherever it goes, and so finds a loop that leaves controls out.
        QStringList visited{QApplication::focusWidget()->objectName()};
        for (int i = 0; i < 34; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited.append(QApplication::focusWidget()->objectName());
        }
        // Back at the first after thirty-four, each control met once on the way.
        QCOMPARE(visited.indexOf("redByte", 1), 34);
        // The list holds 35 entries; 34 different names mean that only redByte occurs twice.
        QCOMPARE(QSet<QString>(visited.begin(), visited.end()).size(), 34);
    }

    void accessibleNames()
    {
        // Frames, labels and lines are listed along with the fields and buttons, as a screen
        // reader may come to them as well.
        const QStringList names{
            "rgbByte", "rgbPercent", "rgbHex", "rgbName", "rgbSetSpace", "redByte", "greenByte",
            "blueByte", "byteShow", "redPercent", "greenPercent", "bluePercent", "percentShow",
            "redHex", "greenHex", "blueHex", "hexShow", "txtRgbName", "txtRgbMore", "chkNetscape",
            "chkWindows", "colShow", "picBack", "txtText", "txtLink", "txtVLink", "redSlide",
            "greenSlide", "blueSlide", "Line1", "Line2", "Line3", "slideLock", "cmdPickColor"};
        QSet<QString> seen;
        for (const QString &name : names) {
            auto *w = form->findChild<QWidget *>(name);
            QVERIFY2(w, qPrintable(name));
            QVERIFY2(!w->accessibleName().isEmpty(), qPrintable(name));
            // No two controls may share a name, or a listener could not tell the red byte field
            // from the red percent field. The object name is printed on failure, since the loop
            // itself does not show which one it was.
            QVERIFY2(!seen.contains(w->accessibleName()), qPrintable(name));
            seen.insert(w->accessibleName());
        }
        QCOMPARE(form->findChild<QWidget *>("colShow")->accessibleName(), "Color swatch");
        QCOMPARE(form->findChild<QWidget *>("slideLock")->accessibleName(), "Lock sliding");
        QCOMPARE(form->findChild<QWidget *>("redByte")->accessibleName(), "Red, RGB value for CSS");
    }

    void pickColor_data()
    {
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("bytes");
        QTest::addColumn<QString>("hex");
        QTest::newRow("pure red chosen") << int(ColorResult::Chosen) << QStringList() << "rgb(255,0,0)"
                                         << "=\"#FF0000\"";
        // In this row and the next the color typed before the dialog has to stay: blue 7, so
        // 000007.
        QTest::newRow("cancelled, silent") << int(ColorResult::Cancelled) << QStringList() << "rgb(0,0,7)"
                                           << "=\"#000007\"";
        QTest::newRow("failed") << int(ColorResult::Failed)
                                << QStringList{"Error 32755 selecting color.\r\nThe dialog broke."}
                                << "rgb(0,0,7)" << "=\"#000007\"";
    }
    void pickColor()
    {
        QFETCH(int, outcome);
        QFETCH(QStringList, messages);
        QFETCH(QString, bytes);
        QFETCH(QString, hex);
        auto *blue = form->findChild<QLineEdit *>("blueByte");
        blue->setFocus();
        // Ctrl+A selects the old text, so that the 7 replaces it, and Return enters it. The color
        // is moved off its opening value first, so that "left as it was" differs from "set back to
        // the start".
        QTest::keyClick(blue, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(blue, "7");
        QTest::keyClick(blue, Qt::Key_Return);
        ColorResult answer;
        // Red, the error number and the description are filled in for every outcome, so the
        // cancelled row also shows that they are ignored there.
        answer.outcome = ColorResult::Outcome(outcome);
        answer.color = colorNumber(255, 0, 0);
        answer.errorNumber = 32755;
        answer.description = "The dialog broke.";
        // The answer has to be in place before the click, which opens the dialog and uses it.
        testDouble::answerColor(answer);
        QTest::mouseClick(form->findChild<QWidget *>("cmdPickColor"), Qt::LeftButton);
        QCOMPARE(testDouble::shown(testDouble::Kind::ColorDialog).size(), 1);
        QCOMPARE(testDouble::messages(), messages);
        QCOMPARE(shown("byteShow"), bytes);
        QCOMPARE(shown("hexShow"), hex);
        // Cuts the numbers out of the expected text: "rgb(0,0,7)" has 10 characters, so 5 are
        // taken from position 4, giving "0,0,7".
        const QStringList channels = bytes.mid(4, bytes.size() - 5).split(u',');
        QCOMPARE(form->findChild<QWidget *>("colShow")->palette().color(QPalette::Window),
                 QColor(channels.at(0).toInt(), channels.at(1).toInt(), channels.at(2).toInt()));
    }

    // Exactly one box may appear, without an icon and with OK alone.
    void info()
    {
        action("mnuQuestionInfo")->trigger();
        const QList<testDouble::Shown> boxes = testDouble::shown(testDouble::Kind::MessageBox);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.at(0).title, "Tintwell");
        QCOMPARE(boxes.at(0).icon, Icon::None);
        QCOMPARE(boxes.at(0).buttons, Buttons::Ok);
        QCOMPARE(boxes.at(0).text,
                 "Two documents for understanding web colors can be downloaded at the W3C "
                 "(https://www.w3.org/), the official HTML4 and CSS2 specifications. This program "
                 "is only meant as a tool to be used additionally to an editor (such as Notepad) "
                 "if you already know how the colors work.");
    }

    void oneAboutWindowAfterTwoF1()
    {
        QTest::keyClick(form.get(), Qt::Key_F1);
        QCOMPARE(visibleAboutWindows().size(), 1);
        frmAbout *first = visibleAboutWindows().at(0);
        // The about window may have taken the activation, so the main window gets it back before
        // the second F1 is sent to it.
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        QTest::keyClick(form.get(), Qt::Key_F1);
        // Compares pointers: the second F1 must bring back the same window, not replace it by a
        // new one.
        QCOMPARE(visibleAboutWindows(), QList<frmAbout *>{first});
        // Without a parent and not modal, the about window leaves the main window free to be used
        // beside it.
        QVERIFY(!first->parentWidget());
        QVERIFY(!first->isModal());
        QVERIFY(form->isEnabled());
    }

    // The Exit command ends both windows; closing the main window by its own close box, tested
    // next, leaves the about window open.
    void exitClosesAbout()
    {
        action("mnuQuestionAbout")->trigger();
        QCOMPARE(visibleAboutWindows().size(), 1);
        action("mnuFileExit")->trigger();
        QVERIFY(visibleAboutWindows().isEmpty());
        QVERIFY(!form->isVisible());
    }

    void closeBoxLeavesAbout()
    {
        action("mnuQuestionAbout")->trigger();
        // close() returns true only when the window accepts being closed. The about window that
        // remains is closed by cleanup().
        QVERIFY(form->close());
        QCOMPARE(visibleAboutWindows().size(), 1);
    }
};

// The class is declared in a source file, so the output of moc is included after it; the test
// functions are found through that meta-object.
QTEST_MAIN(tst_MainWindow)
#include "tst_mainwindow.moc"
