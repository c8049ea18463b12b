/*
 * Runs the main window through its byte, percent, hex and name fields, its sliders and its palette
 * boxes, and checks that the other views follow. Typing only marks a change; leaving the field or
 * pressing Return applies it, corrects it if needed and rewrites the views, so most tests type,
 * leave and then read byteShow. Message boxes and beeps are recorded by the test double, where the
 * tests look them up afterwards. Each test function or data row gets a new form that starts on
 * black. The expected numbers use the C locale, set once at the start; the test that switches to
 * German sets it back.
 */
#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <cmath>

#include "csscolor.h"
#include "formtest.h"
#include "frmmain.h"
#include "oklchpanel.h"
#include "testdouble.h"

using namespace toolkit;

namespace {

// Reaches the slider's pending repeat (page steps while the button is held).
struct SliderAction : QScrollBar
{
    using QAbstractSlider::repeatAction;
};

} // namespace

class tst_FrmMain : public QObject
{
    Q_OBJECT

    std::unique_ptr<frmMain> form;

    // This and the two finders below give null for an unknown name or another widget type, and the
    // result is used unchecked.
    QLineEdit *field(const char *name) { return form->findChild<QLineEdit *>(name); }
    QScrollBar *slide(const char *name) { return form->findChild<QScrollBar *>(name); }
    // The palette boxes and the slider lock are tool buttons, not check boxes, so a search for
    // QCheckBox would not find them.
    QToolButton *box(const char *name) { return form->findChild<QToolButton *>(name); }

    // The OKLCH plane shows the color the byte fields hold; a grey keeps the strip's hue.
    void planeFollows()
    {
        const cssColor::Rgb8 bytes{field("redByte")->text().toInt(), field("greenByte")->text().toInt(),
                                   field("blueByte")->text().toInt()};
        // The expected color is worked out again from the bytes on show, not from the text that
        // was typed. After 50 percent red the plane must therefore stand at byte 128, not at
        // 127.5.
        const cssColor::Triple lch = cssColor::srgbToOklch(cssColor::fromBytes(bytes));
        const oklchPick::Lch shown = form->findChild<OklchPanel *>("oklchPanel")->current();
        QVERIFY(std::abs(shown.lightness - lch[0]) < 1e-9);
        // A grey has no hue of its own, so the hue is compared for other colors only.
        if (bytes.red == bytes.green && bytes.green == bytes.blue) {
            // QCOMPARE allows a relative error for doubles, which against 0.0 leaves no room at
            // all. The chroma of a grey must be exactly zero, not the small remainder of a
            // conversion.
            QCOMPARE(shown.chroma, 0.0);
        } else {
            QVERIFY(std::abs(shown.chroma - lch[1]) < 1e-9);
            QVERIFY(std::abs(shown.hue - lch[2]) < 1e-9);
        }
    }

    // These members hide the functions of the same name in formTest, so the calls inside need the
    // qualifier.
    void type(const char *name, const QString &text) { formTest::type(field(name), text); }
    void typeAndLeave(const char *name, const QString &text) { formTest::typeAndLeave(field(name), text); }
    QString shown(const char *name) { return field(name)->text(); }

private slots:
    // Percent fields read and write numbers in the default locale. The expected texts have a
    // decimal point, so the locale of the machine must not decide.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    // A failed check in init makes QtTest skip the test function, so no test runs on a form that
    // did not open.
    void init() { QVERIFY(formTest::open(form)); }
    void cleanup() { formTest::close(form); }

    void startsOnBlack()
    {
        QVERIFY(testDouble::messages().isEmpty());
        for (const char *name : {"redByte", "greenByte", "blueByte", "redPercent", "greenPercent", "bluePercent"})
            QCOMPARE(shown(name), "0");
        for (const char *name : {"redHex", "greenHex", "blueHex"})
            QCOMPARE(shown(name), "00");
        QCOMPARE(shown("byteShow"), "rgb(0,0,0)");
        QCOMPARE(shown("percentShow"), "rgb(0%,0%,0%)");
        QCOMPARE(shown("hexShow"), "=\"#000000\"");
        QCOMPARE(shown("txtRgbName"), "Black");
        QCOMPARE(shown("txtRgbMore"), "");
        // Black belongs to both palettes, so both boxes start checked.
        QVERIFY(box("chkNetscape")->isChecked());
        QVERIFY(box("chkWindows")->isChecked());
        QCOMPARE(form->findChild<QWidget *>("colShow")->palette().color(QPalette::Window), QColor(0, 0, 0));
        // Both flags must be down once the form has settled. editCycle shows someChange going up
        // on typing and down again after the field is left.
        QVERIFY(!form->internChange);
        QVERIFY(!form->someChange);
    }

    void editCycle_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("bytes");
        QTest::addColumn<QString>("rewritten");   // the edited field afterwards
        const QStringList none;
        const QStringList below255{"Value has to be equal or below 255"};
        // A value out of range is reported and then pulled to the nearest limit, so the field and
        // the color end up at 255 instead of keeping the old value.
        QTest::newRow("byte above the range") << "greenByte" << "300" << below255 << "rgb(0,255,0)" << "255";
        QTest::newRow("byte below the range") << "blueByte" << "-1" << QStringList{"Value has to be equal or above 0"}
                                              << "rgb(0,0,0)" << "0";
        // A half goes to the even neighbour: 12.5 becomes 12 and 13.5 becomes 14. Plain rounding
        // up would give 13 in this row.
        QTest::newRow("half to even, down") << "redByte" << "12.5" << none << "rgb(12,0,0)" << "12";
        QTest::newRow("half to even, up") << "redByte" << "13.5" << none << "rgb(14,0,0)" << "14";
        QTest::newRow("leading number") << "redByte" << "12abc" << none << "rgb(12,0,0)" << "12";
        // 50 percent of 255 is 127.5, rounded to the even 128. The field is then rewritten from
        // the byte: 128 / 255 is 50.19608 percent.
        QTest::newRow("percent half") << "redPercent" << "50" << none << "rgb(128,0,0)" << "50.19608";
        // 30 percent of 255 is 76.5, which goes down to the even 76, and 76 / 255 is 29.80392
        // percent.
        QTest::newRow("percent rounds to even") << "greenPercent" << "30" << none << "rgb(0,76,0)" << "29.80392";
        QTest::newRow("percent above the range") << "bluePercent" << "101"
                                                 << QStringList{"Value has to be equal or below 100"}
                                                 << "rgb(0,0,255)" << "100";
        // Text with no leading number counts as 0, without a message.
        QTest::newRow("percent not a number") << "redPercent" << "abc" << none << "rgb(0,0,0)" << "0";
        // A single digit is doubled, as in short CSS colors: F becomes FF, not 0F.
        QTest::newRow("hex one digit") << "redHex" << "F" << none << "rgb(255,0,0)" << "FF";
        QTest::newRow("hex not a digit") << "redHex" << "G" << none << "rgb(0,0,0)" << "00";
        QTest::newRow("hex small letters") << "blueHex" << "ff" << none << "rgb(0,0,255)" << "FF";
        // The huge values must meet the range check before they are narrowed to an integer; a
        // wrapped value could fall inside the range and pass without a message.
        QTest::newRow("huge byte") << "redByte" << "99999999999" << below255 << "rgb(255,0,0)" << "255";
        QTest::newRow("byte 1e300") << "redByte" << "1e300" << below255 << "rgb(255,0,0)" << "255";
        QTest::newRow("byte -1e300") << "redByte" << "-1e300" << QStringList{"Value has to be equal or above 0"}
                                     << "rgb(0,0,0)" << "0";
        // 1e400 is larger than a double can hold, yet it has to count as too large, not as
        // unreadable text, which would give 0 without a message.
        QTest::newRow("byte beyond a double") << "redByte" << "1e400" << below255 << "rgb(255,0,0)" << "255";
        // The &H prefix marks a hex number. Read as a signed 32-bit value these digits would be -1
        // and bring the other message.
        QTest::newRow("byte hex beyond 16 bits") << "redByte" << "&HFFFFFFFF" << below255 << "rgb(255,0,0)" << "255";
        QTest::newRow("percent beyond a double") << "redPercent" << "1e400"
                                                 << QStringList{"Value has to be equal or below 100"}
                                                 << "rgb(255,0,0)" << "100";
    }
    void editCycle()
    {
        QFETCH(QString, name);
        QFETCH(QString, typed);
        QFETCH(QStringList, messages);
        QFETCH(QString, bytes);
        QFETCH(QString, rewritten);
        const QByteArray n = name.toLatin1();
        type(n, typed);
        // The mark left by typing is what makes leaving the field apply it; see
        // leavingWithoutTypingChangesNothing for a visit without it.
        QVERIFY(form->someChange);
        QCOMPARE(shown("byteShow"), "rgb(0,0,0)");   // typing alone updates nothing
        QTest::keyClick(field(n), Qt::Key_Tab);
        // Compares the whole list, so a repeated message fails as well as a missing one.
        QCOMPARE(testDouble::messages(), messages);
        // For rows that expect no message this loop has nothing to check.
        for (const testDouble::Shown &s : testDouble::shown(testDouble::Kind::MessageBox)) {
            QCOMPARE(s.title, "Tintwell");
            QCOMPARE(s.icon, Icon::None);
            QCOMPARE(s.buttons, Buttons::Ok);
        }
        QCOMPARE(shown("byteShow"), bytes);
        QCOMPARE(shown(n), rewritten);
        QVERIFY(!form->someChange);
        planeFollows();
    }

    void percentViews()
    {
        typeAndLeave("redPercent", "50");
        QCOMPARE(shown("redHex"), "80");
        QCOMPARE(slide("redSlide")->value(), 128);
        // The line shows whole percents worked out from the byte: 128 is 50.2 percent, shown as
        // 50.
        QCOMPARE(shown("percentShow"), "rgb(50%,0%,0%)");
        QCOMPARE(shown("hexShow"), "=\"#800000\"");
        QCOMPARE(form->findChild<QWidget *>("colShow")->palette().color(QPalette::Window), QColor(128, 0, 0));
        // The Netscape cube has channel steps of 51, and 128 is not one of them. The color is dark
        // red among the 16 Windows colors, so the other box stays checked.
        QVERIFY(!box("chkNetscape")->isChecked());
        QVERIFY(box("chkWindows")->isChecked());
    }

    void writtenTextsShowTheirStart()
    {
        // 29.80392 is wider than its field: the cursor at the end would show only "392".
        typeAndLeave("redPercent", "30");
        // Leaving one field rewrites the others too, so fields that were not typed in are checked
        // as well.
        for (const char *name : {"redPercent", "bluePercent", "percentShow", "txtRgbName"})
            QCOMPARE(field(name)->cursorPosition(), 0);
    }

    // A sample caption wider than its label is narrowed to fit by the time it is drawn, and not
    // beyond the stretch that fits.
    void captionsFitWhenDrawn_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("text") << "txtText";
        QTest::newRow("link") << "txtLink";
        QTest::newRow("visited link") << "txtVLink";
    }
    void captionsFitWhenDrawn()
    {
        QFETCH(QString, name);
        auto *label = form->findChild<QLabel *>(name);
        // Rendering the form makes the labels paint, and the captions have to be fitted by then.
        // The fonts are read after this for that reason.
        form->grab();
        QFont normal = label->font();
        // Measures the caption at normal width, whatever stretch the label has been given.
        normal.setStretch(QFont::Unstretched);
        const int room = label->contentsRect().width();
        const int natural = QFontMetrics(normal).horizontalAdvance(label->text());
        // AnyStretch is 0 and means that no stretch was set, so it counts as the normal 100.
        const int stretch = label->font().stretch() == QFont::AnyStretch ? 100 : label->font().stretch();
        const int shown = QFontMetrics(label->font()).horizontalAdvance(label->text());
        // A caption that fits already must be left alone.
        if (natural <= room) {
            QCOMPARE(stretch, 100);
            return;
        }
        // 50 is the narrowest stretch allowed. A caption may still be too wide there, which the
        // next check lets pass.
        QVERIFY2(stretch < 100 && stretch >= 50, qPrintable(QString::number(stretch)));
        QVERIFY2(shown <= room || stretch == 50, qPrintable(QStringLiteral("%1 > %2").arg(shown).arg(room)));
        // One step wider must overflow, which proves that the stretch is the largest that fits. At
        // 99 the next step is the normal width, already found too wide above.
        if (stretch < 99) {
            QFont wider = label->font();
            wider.setStretch(stretch + 1);
            QVERIFY(QFontMetrics(wider).horizontalAdvance(label->text()) > room);
        }
    }

    // Fields narrower than their text: narrowed while that keeps the letters legible, and the
    // whole text in the tool tip whenever it does not fit at the normal width.
    void wideTextsInTheirToolTips()
    {
        typeAndLeave("redByte", "255");
        typeAndLeave("greenByte", "143");
        typeAndLeave("blueByte", "128");
        // 143 / 255 is 56.07843 percent, a text of eight characters; the summary line rounds it to
        // 56.
        QCOMPARE(field("greenPercent")->text(), "56.07843");
        QCOMPARE(field("percentShow")->text(), "rgb(100%,56%,50%)");
        QCOMPARE(field("greenPercent")->toolTip(), "56.07843");
        for (const char *name : {"redByte", "greenByte", "blueByte", "byteShow", "redPercent",
                                 "greenPercent", "bluePercent", "percentShow", "redHex", "hexShow"}) {
            QLineEdit *f = field(name);
            QFont normal = f->font();
            normal.setStretch(QFont::Unstretched);
            const int natural = QFontMetrics(normal).horizontalAdvance(f->text());
            const int shown = QFontMetrics(f->font()).horizontalAdvance(f->text());
            // Condensed is a stretch of 75, the limit for legible letters here. It is stricter
            // than the 50 allowed for the sample captions.
            QVERIFY2(f->font().stretch() == QFont::AnyStretch || f->font().stretch() >= QFont::Condensed, name);
            QVERIFY2(shown <= natural, name);
            // A narrowed text fits; a text too wide for that is left at its width, with its tip.
            if (f->font().stretch() != QFont::AnyStretch && f->font().stretch() != QFont::Unstretched)
                QVERIFY2(shown < f->width(), name);
            // A tip is either absent or the whole text; one left over from an earlier value fails
            // here.
            if (!f->toolTip().isEmpty())
                QCOMPARE(f->toolTip(), f->text());
            // Measured at normal width, so a text that was narrowed until it fits keeps its tip
            // too.
            if (natural > f->width())
                QCOMPARE(f->toolTip(), f->text());
        }
        // The percent line is legible whole, narrowed if need be, inside its frame.
        QLineEdit *line = field("percentShow");
        QVERIFY(QFontMetrics(line->font()).horizontalAdvance(line->text()) < line->width());
        // Typing follows too, and a text that fits takes its tip away.
        type("greenPercent", "5");
        QVERIFY(field("greenPercent")->toolTip().isEmpty());
        type("greenPercent", "56.078431");
        QCOMPARE(field("greenPercent")->toolTip(), "56.078431");
    }

    void leavingWithoutTypingChangesNothing()
    {
        // A name typed but not yet left would be replaced by any update.
        field("txtRgbName")->setText("White");
        // The bytes are still 0, so an update on the way out would write "Black" over the name.
        field("redByte")->setFocus();
        QTest::keyClick(field("redByte"), Qt::Key_Tab);
        QCOMPARE(shown("txtRgbName"), "White");
        QVERIFY(testDouble::messages().isEmpty());
    }

    void returnAppliesAndKeepsTheFocus_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("bytes");
        QTest::newRow("notation field") << "redPercent" << "50" << "rgb(128,0,0)";
        QTest::newRow("name field") << "txtRgbName" << "white" << "rgb(255,255,255)";
    }
    void returnAppliesAndKeepsTheFocus()
    {
        QFETCH(QString, name);
        QFETCH(QString, typed);
        QFETCH(QString, bytes);
        const QByteArray n = name.toLatin1();
        type(n, typed);
        QTest::keyClick(field(n), Qt::Key_Return);
        QCOMPARE(shown("byteShow"), bytes);
        // Return must apply the text without passing the focus on as Tab does.
        QCOMPARE(QApplication::focusWidget(), field(n));
    }

    void returnWithOutOfRangeGivesOneMessage()
    {
        type("greenByte", "300");
        QTest::keyClick(field("greenByte"), Qt::Key_Return);
        // Return has already corrected the field to 255 and taken the change mark away, so leaving
        // it finds nothing to apply and the message is not repeated.
        QTest::keyClick(field("greenByte"), Qt::Key_Tab);
        QCOMPARE(testDouble::messages(), QStringList{"Value has to be equal or below 255"});
        QCOMPARE(shown("byteShow"), "rgb(0,255,0)");
    }

    void nameField_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("others");
        QTest::addColumn<QString>("bytes");
        // Case and blanks do not matter in the match. The field then shows the first name of the
        // color, which need not be the one typed, and the remaining names go into txtRgbMore,
        // joined by commas.
        QTest::newRow("capitals and blanks") << "dark cyan" << "Teal" << "DarkCyan,Petrol" << "rgb(0,128,128)";
        QTest::newRow("third name shows the same") << "petrol" << "Teal" << "DarkCyan,Petrol" << "rgb(0,128,128)";
        QTest::newRow("two names") << "CYAN" << "Aqua" << "Cyan" << "rgb(0,255,255)";
        QTest::newRow("earlier capitals win") << "red" << "Red" << "" << "rgb(255,0,0)";
        QTest::newRow("stored with a blank, typed") << "Sea Blue" << "Black" << "" << "rgb(0,0,0)";
        // An unknown name is neither refused nor kept: the color becomes black and the field says
        // so, without a message.
        QTest::newRow("unknown name gives black") << "Chartreuse" << "Black" << "" << "rgb(0,0,0)";
        QTest::newRow("empty name gives black") << "" << "Black" << "" << "rgb(0,0,0)";
    }
    void nameField()
    {
        QFETCH(QString, typed);
        QFETCH(QString, first);
        QFETCH(QString, others);
        QFETCH(QString, bytes);
        typeAndLeave("redByte", "7");   // start away from black
        typeAndLeave("txtRgbName", typed);
        QCOMPARE(shown("txtRgbName"), first);
        QCOMPARE(shown("txtRgbMore"), others);
        QCOMPARE(shown("byteShow"), bytes);
        QVERIFY(testDouble::messages().isEmpty());
    }

    void typedFieldIsAppliedBeforeTheSlider()
    {
        type("redByte", "10");
        QScrollBar *green = slide("greenSlide");
        // With the value at 0 the handle is at the top, so a press three quarters down lands on
        // the groove and steps a page. The same press takes the focus from the red field, whose
        // text must be applied first.
        QTest::mouseClick(green, Qt::LeftButton, {}, QPoint(green->width() / 2, green->height() * 3 / 4));
        QCOMPARE(shown("redByte"), "10");
        QVERIFY(green->value() > 0);
        // The size of the step is not fixed here; what matters is that both the typed red and the
        // moved green reach the color.
        QCOMPARE(shown("byteShow"), QStringLiteral("rgb(10,%1,0)").arg(green->value()));
    }

    void sliderPressWithAMessageStepsOnce()
    {
        type("blueByte", "300");
        QScrollBar *red = slide("redSlide");
        // The release of this press goes to the range message, which opens on the way.
        QTest::mousePress(red, Qt::LeftButton, {}, QPoint(red->width() / 2, red->height() * 3 / 4));
        // Gives anything queued by the press a chance to run before the results are read.
        QCoreApplication::processEvents();
        QCOMPARE(testDouble::messages(), QStringList{"Value has to be equal or below 255"});
        // Red moved by one page step of 10, while blue was pulled from 300 to 255.
        QCOMPARE(shown("byteShow"), "rgb(10,0,255)");
        // Naming the protected member through the derived struct gives a pointer to a
        // QAbstractSlider member, so it can be called on the plain scroll bar without a cast. A
        // repeat still pending would keep stepping, because the bar did not get its release.
        QCOMPARE((red->*&SliderAction::repeatAction)(), QAbstractSlider::SliderNoAction);
    }

    void sliders_data()
    {
        QTest::addColumn<bool>("locked");
        QTest::addColumn<QString>("moved");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("bytes");
        QTest::newRow("lock clear moves one channel") << false << "greenSlide" << 40 << "rgb(255,40,0)";
        QTest::newRow("lock set moves all three") << true << "redSlide" << 200 << "rgb(200,200,200)";
    }
    void sliders()
    {
        QFETCH(bool, locked);
        QFETCH(QString, moved);
        QFETCH(int, value);
        QFETCH(QString, bytes);
        typeAndLeave("redByte", "255");
        box("slideLock")->setChecked(locked);
        // Created after the setup so that only the slider move is counted.
        QSignalSpy updates(field("hexShow"), &QLineEdit::textChanged);
        slide(moved.toLatin1())->setValue(value);
        QCOMPARE(shown("byteShow"), bytes);
        // With the lock set, three sliders change but the views are rewritten once. Moving the
        // other two from code must not start an update for each.
        QCOMPARE(updates.count(), 1);
        // Drops "rgb(" and the closing bracket: "rgb(255,40,0)" has 13 characters, and the 8 from
        // position 4 are "255,40,0".
        const QStringList channels = bytes.mid(4, bytes.size() - 5).split(u',');
        QCOMPARE(slide("redSlide")->value(), channels.at(0).toInt());
        QCOMPARE(slide("greenSlide")->value(), channels.at(1).toInt());
        QCOMPARE(slide("blueSlide")->value(), channels.at(2).toInt());
        planeFollows();
    }

    // The lock ties the channels together for slider moves only. Typed values also move the
    // sliders, and that must not drag the other channels along.
    void lockLeavesTypedColors()
    {
        box("slideLock")->setChecked(true);
        typeAndLeave("redByte", "10");
        typeAndLeave("greenByte", "20");
        QCOMPARE(shown("byteShow"), "rgb(10,20,0)");
        QCOMPARE(slide("redSlide")->value(), 10);
        QCOMPARE(slide("greenSlide")->value(), 20);
    }

    void checkedPaletteBoxBeepsAndStays()
    {
        // A click would normally toggle a checkable button off. Here the color is already in the
        // palette, so the box beeps and has to stay checked.
        QTest::mouseClick(box("chkWindows"), Qt::LeftButton);
        QCOMPARE(testDouble::shown(testDouble::Kind::Beep).size(), 1);
        QVERIFY(box("chkWindows")->isChecked());
        QVERIFY(box("chkNetscape")->isChecked());
        QCOMPARE(shown("byteShow"), "rgb(0,0,0)");
        QVERIFY(testDouble::messages().isEmpty());
    }

    void paletteBoxSnaps_data()
    {
        QTest::addColumn<QString>("boxName");
        QTest::addColumn<QString>("red");
        QTest::addColumn<QString>("bytes");
        QTest::addColumn<bool>("netscape");
        QTest::addColumn<bool>("windows");
        // From 51, 100, 153 the squared distance to 0, 128, 128 is 2601 + 784 + 625 = 4010,
        // against 7338 to the grey 128, 128, 128.
        QTest::newRow("cube color to the nearest of 16") << "chkWindows" << "51" << "rgb(0,128,128)" << false << true;
        // Red 140 lies between the cube steps 102 and 153 and is nearer to 153; green 100 goes to
        // 102, and blue 153 is a step already.
        QTest::newRow("to the cube") << "chkNetscape" << "140" << "rgb(153,102,153)" << true << false;
        QTest::newRow("far outside the range") << "chkWindows" << "1e400" << "rgb(128,128,128)" << false << true;
    }
    void paletteBoxSnaps()
    {
        QFETCH(QString, boxName);
        QFETCH(QString, red);
        QFETCH(QString, bytes);
        QFETCH(bool, netscape);
        QFETCH(bool, windows);
        typeAndLeave("greenByte", "100");
        typeAndLeave("blueByte", "153");
        // The red text reaches the box unread: the focus rests on a palette box meanwhile.
        box("chkNetscape")->setFocus();
        field("redByte")->setText(red);
        QTest::mouseClick(box(boxName.toLatin1()), Qt::LeftButton);
        QCOMPARE(shown("byteShow"), bytes);
        // The boxes are set from the snapped color, so the box of the other palette is clear
        // unless that color is in it too.
        QCOMPARE(box("chkNetscape")->isChecked(), netscape);
        QCOMPARE(box("chkWindows")->isChecked(), windows);
        QVERIFY(testDouble::messages().isEmpty());
        QVERIFY(testDouble::shown(testDouble::Kind::Beep).isEmpty());
    }

    void percentFieldsUseTheLocale()
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        frmMain german(QStringLiteral(TINTWELL_TEST_DATA));
        german.show();
        QVERIFY(QTest::qWaitForWindowActive(&german));
        // The helpers of the class work on the form opened by init, so this second form needs its
        // own way of typing.
        auto typeIn = [&german](const char *name, const QString &text) {
            auto *f = german.findChild<QLineEdit *>(name);
            f->setFocus();
            QTest::keyClick(f, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(f, text);
            QTest::keyClick(f, Qt::Key_Tab);
        };
        typeIn("redPercent", "50");
        // With a decimal comma this is 25.5 percent, 65.025 of 255, which gives byte 65 and 25
        // whole percent.
        typeIn("greenPercent", "25,5");
        typeIn("bluePercent", "20.5");   // not a number here
        // Set back before the comparisons, because a failing QCOMPARE returns at once and would
        // leave German numbers to the tests that follow.
        QLocale::setDefault(QLocale::c());
        QCOMPARE(german.findChild<QLineEdit *>("redPercent")->text(), "50,19608");
        QCOMPARE(german.findChild<QLineEdit *>("byteShow")->text(), "rgb(128,65,0)");
        QCOMPARE(german.findChild<QLineEdit *>("percentShow")->text(), "rgb(50%,25%,0%)");
    }

    void missingDataFiles()
    {
        QTemporaryDir empty;
        // Forgets whatever was recorded before this point, so the three messages counted below
        // come from the bare form.
        testDouble::reset();
        frmMain bare(empty.path());
        const QStringList messages = testDouble::messages();
        // One message for each missing file, in the order the form tries them: a failed file does
        // not stop the next from being tried.
        QCOMPARE(messages.size(), 3);
        QVERIFY(messages.at(0).contains(empty.filePath("netscape.pal")));
        QVERIFY(messages.at(1).contains(empty.filePath("windows.pal")));
        QVERIFY(messages.at(2).contains(empty.filePath("color_names.txt")));
        QVERIFY(bare.namedColors.isEmpty());
        QVERIFY(bare.findChild<QLineEdit *>("txtRgbName")->text().isEmpty());
        // Without its palette the box cannot claim even black.
        QVERIFY(!bare.findChild<QToolButton *>("chkNetscape")->isChecked());
        // The form still comes up on black and can show colors; what is lost is the names and the
        // palettes.
        QCOMPARE(bare.findChild<QLineEdit *>("byteShow")->text(), "rgb(0,0,0)");
    }
};

// Supplies main with a QApplication, which the widgets need. The moc file is included because the
// Q_OBJECT class is defined in this source, not in a header.
QTEST_MAIN(tst_FrmMain)
#include "tst_frmmain.moc"
