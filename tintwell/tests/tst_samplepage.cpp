/*
 * Tests the sample page, the panel picBack with its three labels, in a window opened fresh for
 * each test. Colors travel between the swatch colShow and the page's four roles by drop, by key
 * and by menu command, and the tests look at two things: the palette of a widget for what is
 * painted, and the copied CSS or HTML for the color that is kept. The two differ while a color
 * vision deficiency is simulated. Menus, messages and the clipboard are those of testDouble, so an
 * answer is queued before the command that needs it and the boxes shown are read back afterwards.
 */
#include <QApplication>
#include <QComboBox>
#include <QDrag>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include "contrast.h"
#include "formtest.h"
#include "frmmain.h"
#include "testdouble.h"

using namespace toolkit;

namespace {

// Both start texts hold the same four colors, in decimal here and in hex below: 230 is E6, and 79,
// 16, 128 are 4F, 10, 80. Tests compare whole strings, so a change to any other role shows up too.
const QString startCss = "body { color: rgb(0,0,0); background-color: rgb(255,255,255) } "
                         "a:link { color: rgb(230,0,0) } a:visited { color: rgb(79,16,128) }";
const QString startHtml = "<body text=\"#000000\" bgcolor=\"#FFFFFF\" link=\"#E60000\" vlink=\"#4F1080\">";

} // namespace

class tst_SamplePage : public QObject
{
    Q_OBJECT

    std::unique_ptr<frmMain> form;

    QWidget *element(const char *name) { return form->findChild<QWidget *>(name); }
    QString shown(const char *name) { return form->findChild<QLineEdit *>(name)->text(); }
    // Read from the widget's palette, so this is the color as painted. Under a simulation it is
    // not the color kept for the role; that one is in the copied text.
    QColor textColor(const char *name) { return element(name)->palette().color(QPalette::WindowText); }
    QColor backColor(const char *name) { return element(name)->palette().color(QPalette::Window); }

    void typeAndLeave(const char *name, const QString &text)
    {
        formTest::typeAndLeave(form->findChild<QLineEdit *>(name), text);
    }

    // Drops as the window's drag would: the data names the dragged control. True when taken.
    static bool drop(QWidget *source, QWidget *target)
    {
        ControlDragData data(source);
        const QPoint pos = target->rect().center();
        QDragEnterEvent enter(pos, Qt::MoveAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(target, &enter);
        // A widget that refuses the enter event gets no drop in a real drag either, so the helper
        // stops here and reports the refusal.
        if (!enter.isAccepted())
            return false;
        QDropEvent dropped(QPointF(pos), Qt::MoveAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(target, &dropped);
        return dropped.isAccepted();
    }

    // Chooses a command of the sample page's pop-up menu with a right click on the panel.
    void choose(const QString &command)
    {
        // The answer has to be queued first, because the menu opens and is answered while the
        // click is still being handled.
        testDouble::answerPopup(command);
        QTest::mouseClick(element("picBack"), Qt::RightButton, {}, QPoint(5, 80));
    }
    QString copied(const QString &command)
    {
        choose(command);
        return testDouble::clipboard();
    }

private slots:
    void init() { QVERIFY(formTest::open(form)); }
    void cleanup() { formTest::close(form); }

    // The third copy follows the CSS color row's notation; the original two stay as they are.
    void customProperties_data()
    {
        QTest::addColumn<QString>("notation");
        QTest::addColumn<QString>("expected");
        QTest::newRow("hex") << "hex"
                             << ":root { --text: #000000; --background: #ffffff; --link: #e60000; --visited: #4f1080; }";
        QTest::newRow("rgb") << "rgb"
                             << ":root { --text: rgb(0 0 0); --background: rgb(255 255 255); --link: rgb(230 0 0); "
                                "--visited: rgb(79 16 128); }";
    }
    void customProperties()
    {
        QFETCH(QString, notation);
        QFETCH(QString, expected);
        auto *notations = form->findChild<QComboBox *>("cboNotation");
        // Found by the item's data and not by its visible caption, so the test does not depend on
        // the wording.
        notations->setCurrentIndex(notations->findData(notation));
        // The current color's alpha is the row's, never the sample page's.
        auto *alpha = form->findChild<QSpinBox *>("txtCssAlpha");
        alpha->setValue(40);
        QCOMPARE(copied("mnuEditCopyCustom"), expected);
        QCOMPARE(copied("mnuEditCopyCSS"), startCss);
        notations->setCurrentIndex(notations->findData(QStringLiteral("hex")));
    }

    // Painted colors and copied texts are checked side by side, since later tests rely on both
    // being at the defaults.
    void startColors()
    {
        QCOMPARE(textColor("txtText"), QColor(0, 0, 0));
        QCOMPARE(backColor("picBack"), QColor(255, 255, 255));
        QCOMPARE(textColor("txtLink"), QColor(230, 0, 0));
        QCOMPARE(textColor("txtVLink"), QColor(79, 16, 128));
        QCOMPARE(copied("mnuEditCopyCSS"), startCss);
        QCOMPARE(copied("mnuEditCopyHTML"), startHtml);
    }

    void swatchOnTheLink()
    {
        typeAndLeave("redByte", "5");
        typeAndLeave("greenByte", "10");
        typeAndLeave("blueByte", "200");
        // The typed bytes 5, 10, 200 give 050AC8 in the HTML text. The drop copies the swatch's
        // color to the link; the swatch itself must keep it.
        QVERIFY(drop(element("colShow"), element("txtLink")));
        QCOMPARE(textColor("txtLink"), QColor(5, 10, 200));
        QCOMPARE(copied("mnuEditCopyCSS"),
                 "body { color: rgb(0,0,0); background-color: rgb(255,255,255) } "
                 "a:link { color: rgb(5,10,200) } a:visited { color: rgb(79,16,128) }");
        QCOMPARE(copied("mnuEditCopyHTML"),
                 "<body text=\"#000000\" bgcolor=\"#FFFFFF\" link=\"#050AC8\" vlink=\"#4F1080\">");
        QCOMPARE(shown("byteShow"), "rgb(5,10,200)");

        // The command resets the four roles and leaves the current color alone, so byteShow stays
        // at 5,10,200.
        choose("mnuEditSetDef");
        QCOMPARE(textColor("txtLink"), QColor(230, 0, 0));
        QCOMPARE(copied("mnuEditCopyCSS"), startCss);
        QCOMPARE(copied("mnuEditCopyHTML"), startHtml);
        QCOMPARE(shown("byteShow"), "rgb(5,10,200)");
    }

    void swatchOnEveryRole()
    {
        // Hex 12 is 18, and green and blue are still 0. The link gets no drop, so its E60000 in
        // the HTML shows that the three drops touched their own roles alone.
        typeAndLeave("redHex", "12");
        QVERIFY(drop(element("colShow"), element("picBack")));
        QVERIFY(drop(element("colShow"), element("txtText")));
        QVERIFY(drop(element("colShow"), element("txtVLink")));
        QCOMPARE(backColor("picBack"), QColor(18, 0, 0));
        QCOMPARE(textColor("txtText"), QColor(18, 0, 0));
        QCOMPARE(textColor("txtVLink"), QColor(18, 0, 0));
        QCOMPARE(copied("mnuEditCopyHTML"),
                 "<body text=\"#120000\" bgcolor=\"#120000\" link=\"#E60000\" vlink=\"#120000\">");
        choose("mnuEditSetDef");
        QCOMPARE(backColor("picBack"), QColor(255, 255, 255));
        QCOMPARE(textColor("txtText"), QColor(0, 0, 0));
        QCOMPARE(textColor("txtVLink"), QColor(79, 16, 128));
    }

    void roleOnTheSwatch_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<QString>("bytes");
        QTest::newRow("background") << "picBack" << false << "rgb(255,255,255)";
        QTest::newRow("text") << "txtText" << false << "rgb(0,0,0)";
        QTest::newRow("link") << "txtLink" << false << "rgb(230,0,0)";
        QTest::newRow("visited link, lock off") << "txtVLink" << false << "rgb(79,16,128)";
        // With the lock on, one value serves all three channels: of 79,16,128 the last one, 128,
        // is taken.
        QTest::newRow("visited link, lock on: blue in every channel") << "txtVLink" << true << "rgb(128,128,128)";
    }
    void roleOnTheSwatch()
    {
        QFETCH(QString, role);
        QFETCH(bool, locked);
        QFETCH(QString, bytes);
        // Makes the current color 0,33,0, which none of the rows expect. Without it the row for
        // the black text would pass even if the drop did nothing. The lock is set afterwards, so
        // that 33 goes to green alone.
        typeAndLeave("greenByte", "33");
        form->findChild<QToolButton *>("slideLock")->setChecked(locked);
        QVERIFY(drop(element(role.toLatin1()), element("colShow")));
        QCOMPARE(shown("byteShow"), bytes);
        // Cuts the 4 characters of rgb( and the closing bracket: rgb(230,0,0) has 12 characters,
        // the middle 7 are 230,0,0, and the split gives one number for each slide.
        const QStringList channels = bytes.mid(4, bytes.size() - 5).split(u',');
        QCOMPARE(form->findChild<QScrollBar *>("redSlide")->value(), channels.at(0).toInt());
        QCOMPARE(form->findChild<QScrollBar *>("greenSlide")->value(), channels.at(1).toInt());
        QCOMPARE(form->findChild<QScrollBar *>("blueSlide")->value(), channels.at(2).toInt());
        QCOMPARE(copied("mnuEditCopyCSS"), startCss);   // the roles keep their colors
    }

    void ignoredDrops_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("target");
        QTest::newRow("role onto another role") << "txtText" << "txtLink";
        QTest::newRow("panel onto a label") << "picBack" << "txtVLink";
        QTest::newRow("swatch onto itself") << "colShow" << "colShow";
    }
    void ignoredDrops()
    {
        QFETCH(QString, source);
        QFETCH(QString, target);
        typeAndLeave("blueByte", "99");
        // The result of drop is not looked at: the rule is that no color changes, whether the
        // target refuses or accepts without effect. The blue of 99 gives the swatch a color that
        // no role has.
        drop(element(source.toLatin1()), element(target.toLatin1()));
        QCOMPARE(shown("byteShow"), "rgb(0,0,99)");
        QCOMPARE(textColor("txtLink"), QColor(230, 0, 0));
        QCOMPARE(textColor("txtVLink"), QColor(79, 16, 128));
        QCOMPARE(copied("mnuEditCopyCSS"), startCss);
    }

    void dropsFromAnotherWindowRefused()
    {
        // Both windows live in one process, so the data points to a real control with a known
        // name; the target has to see that it belongs to another window. Both directions are
        // tried.
        frmMain other(QStringLiteral(TINTWELL_TEST_DATA));
        QVERIFY(!drop(other.findChild<QWidget *>("colShow"), element("txtLink")));
        QVERIFY(!drop(other.findChild<QWidget *>("txtLink"), element("colShow")));
        QCOMPARE(textColor("txtLink"), QColor(230, 0, 0));
        QCOMPARE(shown("byteShow"), "rgb(0,0,0)");
    }

    void popUpOnRightRelease_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("panel") << "picBack";
        QTest::newRow("text label") << "txtText";
        QTest::newRow("link label") << "txtLink";
        QTest::newRow("visited link label") << "txtVLink";
    }
    void popUpOnRightRelease()
    {
        QFETCH(QString, name);
        QWidget *w = element(name.toLatin1());
        QTest::mousePress(w, Qt::RightButton, {}, QPoint(3, 3));
        // The press by itself opens nothing; the menu belongs to the release, and it is the same
        // menu on the panel and on its labels.
        QVERIFY(testDouble::shown(testDouble::Kind::PopupMenu).isEmpty());
        QTest::mouseRelease(w, Qt::RightButton, {}, QPoint(3, 3));
        const QList<testDouble::Shown> popups = testDouble::shown(testDouble::Kind::PopupMenu);
        QCOMPARE(popups.size(), 1);
        QCOMPARE(popups.at(0).menu, "mnuEdit");
    }

    void leftPressStartsADrag_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("drags");
        QTest::newRow("left on the swatch") << "colShow" << int(Qt::LeftButton) << true;
        QTest::newRow("left on a label") << "txtVLink" << int(Qt::LeftButton) << true;
        QTest::newRow("left on the panel") << "picBack" << int(Qt::LeftButton) << true;
        QTest::newRow("right on the swatch") << "colShow" << int(Qt::RightButton) << false;
        QTest::newRow("right on a label") << "txtText" << int(Qt::RightButton) << false;
    }
    void leftPressStartsADrag()
    {
        QFETCH(QString, name);
        QFETCH(int, button);
        QFETCH(bool, drags);
        QWidget *w = element(name.toLatin1());
        // A press is enough, with no move needed: the drag starts from the press event, and the
        // direct children of the control show it.
        QTest::mousePress(w, Qt::MouseButton(button), {}, QPoint(3, 3));
        // The drag belongs to the pressed control until it is deleted after its end.
        const QList<QDrag *> dragsStarted = w->findChildren<QDrag *>(Qt::FindDirectChildrenOnly);
        QCOMPARE(dragsStarted.size(), drags ? 1 : 0);
        if (drags)
            QCOMPARE(dynamic_cast<const ControlDragData *>(dragsStarted.at(0)->mimeData())->control(), w);
        QTest::mouseRelease(w, Qt::MouseButton(button), {}, QPoint(3, 3));
    }

    void pressWithAMessageStartsNoDrag()
    {
        auto *blue = form->findChild<QLineEdit *>("blueByte");
        blue->setFocus();
        // Selecting all makes 300 replace the old value instead of being added to it. 300 is over
        // 255, and the press on the swatch takes the focus from the field, which brings up the
        // message.
        QTest::keyClick(blue, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(blue, "300");
        // The release of this press goes to the range message, which opens on the way.
        QTest::mousePress(element("colShow"), Qt::LeftButton, {}, QPoint(3, 3));
        QCOMPARE(testDouble::messages().size(), 1);
        QVERIFY(element("colShow")->findChildren<QDrag *>(Qt::FindDirectChildrenOnly).isEmpty());
        // The message was the reason, not the swatch: the next press starts a drag as usual.
        QTest::mousePress(element("colShow"), Qt::LeftButton, {}, QPoint(3, 3));
        QCOMPARE(element("colShow")->findChildren<QDrag *>(Qt::FindDirectChildrenOnly).size(), 1);
    }

    void noPopUpOtherwise()
    {
        // Three near misses: another button on a label, a left release on the page, and a right
        // click on the swatch, which opens no such menu.
        QTest::mouseClick(element("txtLink"), Qt::MiddleButton);
        QTest::mouseRelease(element("picBack"), Qt::LeftButton, {}, QPoint(3, 3));
        QTest::mouseClick(element("colShow"), Qt::RightButton);
        QVERIFY(testDouble::shown(testDouble::Kind::PopupMenu).isEmpty());
    }

    void popUpFromTheKeyboard_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Menu key") << int(Qt::Key_Menu) << int(Qt::NoModifier);
        QTest::newRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier);
    }
    void popUpFromTheKeyboard()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QWidget *page = element("picBack");
        page->setFocus();
        QVERIFY(page->hasFocus());
        testDouble::answerPopup("mnuEditCopyHTML");
        QTest::keyClick(page, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        const QList<testDouble::Shown> popups = testDouble::shown(testDouble::Kind::PopupMenu);
        QCOMPARE(popups.size(), 1);
        QCOMPARE(popups.at(0).menu, "mnuEdit");
        // At the page, not wherever the mouse pointer happens to be.
        QCOMPARE(popups.at(0).at, std::optional<QPoint>(page->mapToGlobal(page->rect().center())));
        // The command chosen in a menu opened by key is carried out just as after a click.
        QCOMPARE(testDouble::clipboard(), startHtml);
    }

    void otherKeysOpenNoPopUp()
    {
        QWidget *page = element("picBack");
        page->setFocus();
        // Each try is one step off the real keys: F10 without Shift, Menu with Ctrl held, and Menu
        // on the swatch instead of the page.
        QTest::keyClick(page, Qt::Key_F10);
        QTest::keyClick(page, Qt::Key_Menu, Qt::ControlModifier);
        QTest::keyClick(element("colShow"), Qt::Key_Menu);
        QVERIFY(testDouble::shown(testDouble::Kind::PopupMenu).isEmpty());
    }

    void keyboardDragOfTheSwatch_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("html");
        QTest::newRow("T: text") << int(Qt::Key_T)
                                 << "<body text=\"#050AC8\" bgcolor=\"#FFFFFF\" link=\"#E60000\" vlink=\"#4F1080\">";
        QTest::newRow("B: background") << int(Qt::Key_B)
                                       << "<body text=\"#000000\" bgcolor=\"#050AC8\" link=\"#E60000\" vlink=\"#4F1080\">";
        QTest::newRow("L: link") << int(Qt::Key_L)
                                 << "<body text=\"#000000\" bgcolor=\"#FFFFFF\" link=\"#050AC8\" vlink=\"#4F1080\">";
        QTest::newRow("V: visited link") << int(Qt::Key_V)
                                         << "<body text=\"#000000\" bgcolor=\"#FFFFFF\" link=\"#E60000\" vlink=\"#050AC8\">";
        // A letter that stands for no role must leave the page as it was.
        QTest::newRow("another letter") << int(Qt::Key_X) << startHtml;
    }
    void keyboardDragOfTheSwatch()
    {
        QFETCH(int, key);
        QFETCH(QString, html);
        typeAndLeave("redByte", "5");
        typeAndLeave("greenByte", "10");
        typeAndLeave("blueByte", "200");
        QWidget *swatch = element("colShow");
        // The direction depends on the focus: on the swatch a letter sends the current color to
        // that role, on the page the same letter brings the role's color to the swatch.
        swatch->setFocus();
        QTest::keyClick(swatch, Qt::Key(key));
        QCOMPARE(copied("mnuEditCopyHTML"), html);
        QCOMPARE(shown("byteShow"), "rgb(5,10,200)");
    }

    void keyboardDragOntoTheSwatch_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("bytes");
        QTest::newRow("B: background") << int(Qt::Key_B) << "rgb(255,255,255)";
        QTest::newRow("T: text") << int(Qt::Key_T) << "rgb(0,0,0)";
        QTest::newRow("L: link") << int(Qt::Key_L) << "rgb(230,0,0)";
        QTest::newRow("V: visited link") << int(Qt::Key_V) << "rgb(79,16,128)";
    }
    void keyboardDragOntoTheSwatch()
    {
        QFETCH(int, key);
        QFETCH(QString, bytes);
        // The current color becomes 0,33,0, so the row for the black text cannot pass by standing
        // still.
        typeAndLeave("greenByte", "33");
        QWidget *page = element("picBack");
        page->setFocus();
        QTest::keyClick(page, Qt::Key(key));
        QCOMPARE(shown("byteShow"), bytes);
        QCOMPARE(copied("mnuEditCopyCSS"), startCss);
        QVERIFY(page->hasFocus());
    }

    void contrastTipsFollowTheColors()
    {
        auto *text = form->findChild<QLabel *>("txtText");
        auto *link = form->findChild<QLabel *>("txtLink");
        auto *vlink = form->findChild<QLabel *>("txtVLink");
        // 21:1 is black on white, the most there is. Ratios are cut to two digits and not rounded:
        // 1.718 shows as 1.71 and 4.478 as 4.47, so a value just under a limit never reads as the
        // limit itself.
        QCOMPARE(text->toolTip(), "Text on the background: 21.00:1, passes AA and AAA");
        QCOMPARE(vlink->toolTip(), "Visited link on the background: 12.22:1, passes AA and AAA\n"
                                   "Visited link beside the text: 1.71:1, does not stand out from the text (3:1)");
        // Grey 777777 as the text: just below AA on white.
        typeAndLeave("redHex", "77");
        typeAndLeave("greenHex", "77");
        typeAndLeave("blueHex", "77");
        QVERIFY(drop(element("colShow"), element("txtText")));
        QCOMPARE(text->toolTip(), "Text on the background: 4.47:1, fails AA");
        // A new text color changes the link's second line but not its first: 4.81 on white holds,
        // while the ratio to the text drops from 4.36 to about 4.81 / 4.47.
        QCOMPARE(link->toolTip(), "Link on the background: 4.81:1, passes AA\n"
                                  "Link beside the text: 1.07:1, does not stand out from the text (3:1)");
        // With text and background the same color the ratio is 1:1, the lowest there is.
        QVERIFY(drop(element("colShow"), element("picBack")));
        QCOMPARE(text->toolTip(), "Text on the background: 1.00:1, fails AA");
        choose("mnuEditSetDef");
        QCOMPARE(text->toolTip(), "Text on the background: 21.00:1, passes AA and AAA");
    }

    void checkContrast()
    {
        // The box gathers the lines of all the tool tips, first the three on the background and
        // then the two beside the text, joined with a carriage return and line feed.
        choose("mnuEditCheckContrast");
        const QList<testDouble::Shown> boxes = testDouble::shown(testDouble::Kind::MessageBox);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.at(0).title, "Tintwell");
        QCOMPARE(boxes.at(0).buttons, Buttons::Ok);
        QCOMPARE(boxes.at(0).icon, Icon::None);
        QCOMPARE(boxes.at(0).text,
                 "Text on the background: 21.00:1, passes AA and AAA\r\n"
                 "Link on the background: 4.81:1, passes AA\r\n"
                 "Visited link on the background: 12.22:1, passes AA and AAA\r\n"
                 "Link beside the text: 4.36:1, stands out from the text (3:1)\r\n"
                 "Visited link beside the text: 1.71:1, does not stand out from the text (3:1)");
    }

    // Drawn as the reader sees it, named in a line of its own; what is copied and dragged keeps
    // the colors themselves.
    void simulatedPage_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QColor>("link");
        QTest::addColumn<QColor>("vlink");
        QTest::addColumn<QColor>("red");
        // Link and vlink are E60000 and 4F1080 as that reader sees them, and red is FF0000 seen
        // the same way, used for the drop at the end. Black and white need no column because they
        // stay themselves in all four rows.
        QTest::newRow("protanopia") << "mnuEditSimulateProtanopia" << "Simulated: Protanopia"
                                    << QColor(0x61, 0x55, 0x00) << QColor(0x00, 0x34, 0x83)
                                    << QColor(0x6D, 0x5F, 0x00);
        QTest::newRow("deuteranopia") << "mnuEditSimulateDeuteranopia" << "Simulated: Deuteranopia"
                                      << QColor(0x93, 0x82, 0x00) << QColor(0x00, 0x35, 0x7E)
                                      << QColor(0xA3, 0x90, 0x00);
        QTest::newRow("tritanopia") << "mnuEditSimulateTritanopia" << "Simulated: Tritanopia"
                                    << QColor(0xFE, 0x00, 0x0C) << QColor(0x45, 0x31, 0x4B)
                                    << QColor(0xFF, 0x00, 0x0F);
        QTest::newRow("achromatopsia") << "mnuEditSimulateAchromatopsia" << "Simulated: Achromatopsia"
                                       << QColor(0x72, 0x72, 0x72) << QColor(0x35, 0x35, 0x35)
                                       << QColor(0x7F, 0x7F, 0x7F);
    }
    void simulatedPage()
    {
        QFETCH(QString, item);
        QFETCH(QString, line);
        QFETCH(QColor, link);
        QFETCH(QColor, vlink);
        QFETCH(QColor, red);
        auto *simulation = form->findChild<QLabel *>("txtSimulation");
        QVERIFY(!simulation->isVisible());
        choose(item);
        QVERIFY(form->findChild<QAction *>(item)->isChecked());
        QVERIFY(!form->findChild<QAction *>("mnuEditSimulateNormal")->isChecked());
        QCOMPARE(textColor("txtLink"), link);
        QCOMPARE(textColor("txtVLink"), vlink);
        QCOMPARE(backColor("picBack"), QColor(255, 255, 255));
        QCOMPARE(textColor("txtText"), QColor(0, 0, 0));
        QVERIFY(simulation->isVisible());
        QCOMPARE(simulation->text(), line);
        QCOMPARE(copied("mnuEditCopyCSS"), startCss);
        QCOMPARE(copied("mnuEditCopyHTML"), startHtml);
        QVERIFY(drop(element("txtLink"), element("colShow")));
        QCOMPARE(shown("byteShow"), "rgb(230,0,0)");

        // A drop paints the role as seen, and keeps the color itself.
        typeAndLeave("redHex", "FF");
        QVERIFY(drop(element("colShow"), element("txtText")));
        QCOMPARE(copied("mnuEditCopyHTML"),
                 "<body text=\"#FF0000\" bgcolor=\"#FFFFFF\" link=\"#E60000\" vlink=\"#4F1080\">");
        QCOMPARE(textColor("txtText"), red);

        // Going back to Normal needs no undo: the page is painted again from the kept colors,
        // among them the text's new FF0000.
        choose("mnuEditSimulateNormal");
        QVERIFY(!simulation->isVisible());
        QCOMPARE(textColor("txtText"), QColor(255, 0, 0));
        QCOMPARE(textColor("txtLink"), QColor(230, 0, 0));
        QCOMPARE(textColor("txtVLink"), QColor(79, 16, 128));
    }

    void simulatedLineTakesNoClicks()
    {
        choose("mnuEditSimulateDeuteranopia");
        // Clears the pop-up that choose itself has opened; the one counted below then comes from
        // the click on the line.
        testDouble::reset();
        QWidget *line = element("txtSimulation");
        QTest::mouseClick(line, Qt::RightButton, {}, QPoint(3, 3));
        QCOMPARE(testDouble::shown(testDouble::Kind::PopupMenu).size(), 1);
    }

    void simulatedRatios()
    {
        choose("mnuEditSimulateDeuteranopia");
        // Each line for the true colors is followed by one for the simulated pair. The two can
        // disagree: the link passes on white with 4.81 and fails with 3.86 under deuteranopia,
        // since AA asks for 4.5.
        QCOMPARE(form->findChild<QLabel *>("txtLink")->toolTip(),
                 "Link on the background: 4.81:1, passes AA\n"
                 "Deuteranopia: 3.86:1, fails AA\n"
                 "Link beside the text: 4.36:1, stands out from the text (3:1)\n"
                 "Deuteranopia: 5.43:1, stands out from the text (3:1)");
        testDouble::reset();
        choose("mnuEditCheckContrast");
        QCOMPARE(testDouble::messages(), QStringList{
                 "Text on the background: 21.00:1, passes AA and AAA\r\n"
                 "Deuteranopia: 21.00:1, passes AA and AAA\r\n"
                 "Link on the background: 4.81:1, passes AA\r\n"
                 "Deuteranopia: 3.86:1, fails AA\r\n"
                 "Visited link on the background: 12.22:1, passes AA and AAA\r\n"
                 "Deuteranopia: 11.59:1, passes AA and AAA\r\n"
                 "Link beside the text: 4.36:1, stands out from the text (3:1)\r\n"
                 "Deuteranopia: 5.43:1, stands out from the text (3:1)\r\n"
                 "Visited link beside the text: 1.71:1, does not stand out from the text (3:1)\r\n"
                 "Deuteranopia: 1.81:1, does not stand out from the text (3:1)"});
        choose("mnuEditSimulateNormal");
        QCOMPARE(form->findChild<QLabel *>("txtText")->toolTip(),
                 "Text on the background: 21.00:1, passes AA and AAA");
    }

    // The current color given to a role, as the swatch's key gives it.
    void giveColor(const QString &hex, Qt::Key role)
    {
        // The six digits are split in pairs, red first: 8A4FBF goes in as 8A, 4F and BF. The role
        // is the letter key pressed on the swatch, such as Key_V for the visited link.
        typeAndLeave("redHex", hex.mid(0, 2));
        typeAndLeave("greenHex", hex.mid(2, 2));
        typeAndLeave("blueHex", hex.mid(4, 2));
        QWidget *swatch = element("colShow");
        swatch->setFocus();
        QTest::keyClick(swatch, role);
    }

    void suggestLinkColors_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::newRow("OK gives them to the page") << true;
        QTest::newRow("Cancel leaves the page") << false;
    }
    void suggestLinkColors()
    {
        QFETCH(bool, ok);
        // OK and Cancel get the same box; they differ in what happens to the page afterwards.
        testDouble::answerSwatch(ok);
        choose("mnuEditSuggestLinks");
        const QList<testDouble::Shown> boxes = testDouble::shown(testDouble::Kind::SwatchBox);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.at(0).title, "Tintwell");
        QCOMPARE(boxes.at(0).text, "The nearest link colors of the same hues that pass 4.5:1 on the background "
                                   "and 3:1 beside the text (WCAG 2.2, G183). OK gives them to the sample page.");
        QCOMPARE(boxes.at(0).items, (QStringList{"Now", "Suggested"}));
        const QList<SwatchRow> rows = boxes.at(0).swatches;
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).label, "Link");
        // Color numbers have red in the lowest byte, so E60000 is 0x0000E6. This link passes both
        // limits already, and its suggestion is the same color.
        QCOMPARE(rows.at(0).before, 0x0000E6);
        QCOMPARE(rows.at(0).beforeText, "#E60000: 4.81:1 on the background, 4.36:1 beside the text");
        QCOMPARE(rows.at(0).after, 0x0000E6);
        QCOMPARE(rows.at(1).label, "Visited link");
        // The visited link is well over 4.5 on white but has 1.71 beside black text where 3 is
        // asked for, so this row gets a new color.
        QCOMPARE(rows.at(1).beforeText, "#4F1080: 12.22:1 on the background, 1.71:1 beside the text");
        // The suggested color is not spelled out. The test measures it against white and black and
        // so accepts any color that meets both limits.
        const QColor vlink = colorFromNumber(rows.at(1).after);
        const contrast::Rgb suggested{quint8(vlink.red()), quint8(vlink.green()), quint8(vlink.blue())};
        QVERIFY(contrast::ratio(suggested, {255, 255, 255}) >= 4.5);
        QVERIFY(contrast::ratio(suggested, {0, 0, 0}) >= 3);
        QVERIFY(rows.at(1).afterText.startsWith(vlink.name().toUpper() + ": "));

        QCOMPARE(textColor("txtVLink"), ok ? vlink : QColor(79, 16, 128));
        const QString html = copied("mnuEditCopyHTML");
        QCOMPARE(html, ok ? QStringLiteral("<body text=\"#000000\" bgcolor=\"#FFFFFF\" link=\"#E60000\" vlink=\"%1\">")
                                .arg(vlink.name().toUpper())
                          : startHtml);
        QCOMPARE(shown("byteShow"), "rgb(0,0,0)");
    }

    void suggestLinksPassingAlready()
    {
        // 8A4FBF has about 5.3:1 on white and 3.95:1 beside black, so there is nothing to improve.
        // The box still opens, with the same color before and after.
        giveColor("8A4FBF", Qt::Key_V);
        choose("mnuEditSuggestLinks");
        const QList<testDouble::Shown> boxes = testDouble::shown(testDouble::Kind::SwatchBox);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.at(0).text, "Both link colors already pass 4.5:1 on the background and 3:1 beside the "
                                   "text (WCAG 2.2, G183).");
        QCOMPARE(boxes.at(0).swatches.at(1).after, boxes.at(0).swatches.at(1).before);
    }

    void suggestATextThatMakesRoom()
    {
        // 555555 has 7.45:1 on white. A link between the two would need 4.5 times 3, so 13.5:1,
        // and one darker than the text reaches at most 21 / 7.45, about 2.8. The text itself has
        // to change first.
        giveColor("555555", Qt::Key_T);
        testDouble::answerSwatch(true);
        choose("mnuEditSuggestLinks");
        const QList<testDouble::Shown> boxes = testDouble::shown(testDouble::Kind::SwatchBox);
        QCOMPARE(boxes.size(), 1);
        QVERIFY(boxes.at(0).text.startsWith("No link color of the same hue passes 4.5:1 on the background and "
                                            "3:1 beside the text (WCAG 2.2, G183): the text and the background "
                                            "are too close."));
        const QList<SwatchRow> rows = boxes.at(0).swatches;
        // A third row for the text stands before the two links. Its new color must be darker than
        // the old one to widen the gap to white.
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows.at(0).label, "Text");
        QCOMPARE(rows.at(0).beforeText, "#555555: 7.45:1 on the background");
        const QColor text = colorFromNumber(rows.at(0).after);
        QCOMPARE(textColor("txtText"), text);
        QVERIFY(text.lightness() < 0x55);
        QCOMPARE(form->findChild<QLabel *>("txtLink")->toolTip().count("does not stand out"), 0);
        QCOMPARE(form->findChild<QLabel *>("txtVLink")->toolTip().count("does not stand out"), 0);
        QCOMPARE(form->findChild<QLabel *>("txtVLink")->toolTip().count("fails"), 0);
    }

    void suggestWithoutRoom()
    {
        // On 777777 white reaches just 4.47:1 and black about 4.7:1, far from the 13.5:1 that a
        // text needs to leave room for a link between. So a message comes instead of a swatch box,
        // and the page keeps its colors.
        giveColor("777777", Qt::Key_B);
        choose("mnuEditSuggestLinks");
        QVERIFY(testDouble::shown(testDouble::Kind::SwatchBox).isEmpty());
        QCOMPARE(testDouble::messages(), QStringList{
                 "No link color of the same hue passes 4.5:1 on the background and 3:1 beside the text "
                 "(WCAG 2.2, G183), and no text color of its hue makes room: the background leaves too "
                 "little contrast for both."});
        QCOMPARE(copied("mnuEditCopyCSS"), "body { color: rgb(0,0,0); background-color: rgb(119,119,119) } "
                                           "a:link { color: rgb(230,0,0) } a:visited { color: rgb(79,16,128) }");
    }

    // A dashed frame inside the border while the page has the focus, in black on a light
    // background and in white on a dark one.
    void focusFrame_data()
    {
        QTest::addColumn<QString>("background");
        QTest::addColumn<QColor>("frame");
        QTest::newRow("white page") << "255" << QColor(Qt::black);
        QTest::newRow("dark page") << "20" << QColor(Qt::white);
    }
    void focusFrame()
    {
        QFETCH(QString, background);
        QFETCH(QColor, frame);
        // One value for all three channels gives a grey: 255 is white, 20 nearly black.
        for (const char *name : {"redByte", "greenByte", "blueByte"})
            typeAndLeave(name, background);
        QVERIFY(drop(element("colShow"), element("picBack")));
        QWidget *page = element("picBack");
        // The focus goes to a field first, so that plain is the page without the frame, to compare
        // with the page while it has the focus and after it has lost it.
        element("redByte")->setFocus();
        const QImage plain = page->grab().toImage();
        page->setFocus(Qt::TabFocusReason);
        QVERIFY(page->hasFocus());
        const QImage focused = page->grab().toImage();
        // A grabbed image is measured in device pixels, so the points below are scaled; at a ratio
        // of 2, column 3 is pixel column 6.
        const qreal ratio = focused.devicePixelRatio();
        // On the frame's left line, below the corner, where no label reaches.
        int framed = 0;
        for (int y = 10; y < page->height() - 10; ++y) {
            const QPoint at(qRound(3 * ratio), qRound(y * ratio));
            QCOMPARE(plain.pixelColor(at), backColor("picBack"));
            framed += focused.pixelColor(at) == frame ? 1 : 0;
        }
        // The frame is dashed, so gaps in the column are normal and more than a third of the rows
        // is enough: of 100 rows checked, at least 34.
        QVERIFY(framed > (page->height() - 20) / 3);
        // The frame has to vanish with the focus, down to the last pixel.
        element("redByte")->setFocus();
        QCOMPARE(page->grab().toImage(), plain);
    }
};

QTEST_MAIN(tst_SamplePage)
#include "tst_samplepage.moc"
