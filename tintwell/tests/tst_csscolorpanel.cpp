/*
 * Drives the CSS row of a real frmMain with simulated keys and clicks, then reads the result back
 * from widgets found by object name. A new form is opened before each test function or data row
 * and closed after it, so colors do not carry over. The chosen notation does carry over, because
 * the form restores it when opened again; the settings are cleared once, at the start. The typing
 * test comes first and expects hex output, so it depends on that clearing, and several later tests
 * put hex back when they finish.
 */
#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTest>

#include "csscolor.h"
#include "formtest.h"

using namespace formTest;

// The CSS color row of the main window: typing a color in, the current color shown out.
class tst_CssColorPanel : public QObject
{
    Q_OBJECT

    std::unique_ptr<frmMain> form;

    // Gives null when no line edit has that object name. The callers use the result unchecked, so
    // a control renamed in the form crashes the test instead of failing a comparison.
    QLineEdit *field(const char *name) { return form->findChild<QLineEdit *>(name); }
    QComboBox *notations() { return form->findChild<QComboBox *>("cboNotation"); }
    QString shownMessage() { return form->findChild<QLabel *>("lblCssMessage")->text(); }
    QString shown() { return field("txtCssShow")->text(); }
    QStringList channels(const char *a, const char *b, const char *c)
    {
        return {field(a)->text(), field(b)->text(), field(c)->text()};
    }

    // Picks by the item's data, not its visible text. For an unknown name findData gives -1, which
    // clears the selection instead of reporting an error.
    void choose(const QString &notation)
    {
        notations()->setCurrentIndex(notations()->findData(notation));
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        // A notation kept by an earlier run would otherwise decide what the typing test sees.
        QSettings("tintwell", "tintwell").clear();
    }
    void init() { QVERIFY(open(form)); }
    void cleanup() { close(form); }

    void typing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("byReturn");
        QTest::addColumn<QStringList>("bytes");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("alpha");
        QTest::newRow("oklch, Return") << "oklch(62.8% 0.2577 29.23)" << true << QStringList{"255", "0", "0"} << ""
                                       << 100;
        QTest::newRow("hsl, Tab") << "hsl(210 50% 40%)" << false << QStringList{"51", "102", "153"} << "" << 100;
        // Hex 80 is 128, and 128 of 255 is 50.2 percent, shown as 50 in the alpha field.
        QTest::newRow("alpha kept") << "#ff000080" << true << QStringList{"255", "0", "0"} << "" << 50;
        QTest::newRow("gamut mapped") << "color(display-p3 1 0 0)" << false << QStringList{"255", "11", "12"}
                                      << "outside sRGB: brought in by CSS gamut mapping (less chroma in OKLCH)" << 100;
        // The closing bracket is the eighth character, counted from 1. The bytes stay at the black
        // the form opened with: the two numbers that could be read are not applied.
        QTest::newRow("refused, color kept") << "rgb(1 2)" << true << QStringList{"0", "0", "0"}
                                             << "column 8: expected a number, a percentage or \"none\", not \")\""
                                             << 100;
    }
    void typing()
    {
        QFETCH(QString, text);
        QFETCH(bool, byReturn);
        QFETCH(QStringList, bytes);
        QFETCH(QString, message);
        QFETCH(int, alpha);
        type(field("txtCssColor"), text);
        QTest::keyClick(field("txtCssColor"), byReturn ? Qt::Key_Return : Qt::Key_Tab);
        QCOMPARE(channels("redByte", "greenByte", "blueByte"), bytes);
        QStringList hexes;
        for (const QString &b : bytes)
            hexes << QString::asprintf("%02X", b.toInt());
        QCOMPARE(channels("redHex", "greenHex", "blueHex"), hexes);
        QCOMPARE(form->findChild<QScrollBar *>("greenSlide")->value(), bytes[1].toInt());
        QCOMPARE(field("byteShow")->text(), "rgb(" + bytes.join(u',') + ")");
        // Percent back to a byte, rounded half up: 50 gives 127.5 + 0.5 = 128, hex 80. Full alpha
        // is left out of the printed color, so nothing is appended for 100.
        const QString alphaHex = alpha < 100 ? QString::asprintf("%02x", int(alpha * 255 / 100.0 + 0.5)) : QString();
        QCOMPARE(shown(), QStringLiteral("#%1").arg(hexes.join(QString())).toLower() + alphaHex);
        QCOMPARE(form->findChild<QSpinBox *>("txtCssAlpha")->value(), alpha);
        QCOMPARE(shownMessage(), message);
        // What was typed stays as it is, even when it was refused or gamut mapped; it is not
        // rewritten in the current notation.
        QCOMPARE(field("txtCssColor")->text(), text);
        // Errors of this row belong in its label, so no message box may open.
        QVERIFY(toolkit::testDouble::messages().isEmpty());
    }

    void messageGoesWhenMended()
    {
        QLineEdit *css = field("txtCssColor");
        type(css, "rgb(1 2)");
        QTest::keyClick(css, Qt::Key_Return);
        QVERIFY(shownMessage().startsWith("column 8:"));
        // Takes off the bracket and leaves seven characters. The error now lies at the end of the
        // text, which is still column 8.
        QTest::keyClick(css, Qt::Key_Backspace);
        QVERIFY(shownMessage().startsWith("column 8:"));   // still not a color
        QTest::keyClicks(css, " 3)");
        QCOMPARE(shownMessage(), QString());
        QCOMPARE(field("redByte")->text(), "0");          // applied only when left
        QTest::keyClick(css, Qt::Key_Tab);
        QCOMPARE(channels("redByte", "greenByte", "blueByte"), (QStringList{"1", "2", "3"}));
    }

    void leavingWithoutTypingChangesNothing()
    {
        QLineEdit *css = field("txtCssColor");
        type(css, "red");
        QTest::keyClick(css, Qt::Key_Tab);
        type(field("blueByte"), "200");
        QTest::keyClick(field("blueByte"), Qt::Key_Tab);
        // Applying the untouched "red" a second time would put blue back to 0.
        css->setFocus();
        QTest::keyClick(css, Qt::Key_Tab);
        QCOMPARE(channels("redByte", "greenByte", "blueByte"), (QStringList{"255", "0", "200"}));
    }

    // The texts all stand for the bytes 102, 0, 0. As 102 of 255 is 40 percent, hwb has 60 percent
    // black and hsl a lightness of (40 + 0) / 2 = 20 percent.
    void notationFollowsEveryView_data()
    {
        QTest::addColumn<QString>("notation");
        QTest::addColumn<QString>("text");
        QTest::newRow("hex") << "hex" << "#660000";
        QTest::newRow("rgb") << "rgb" << "rgb(102 0 0)";
        QTest::newRow("hsl") << "hsl" << "hsl(0 100% 20%)";
        QTest::newRow("hwb") << "hwb" << "hwb(0 0% 60%)";
        QTest::newRow("lab") << "lab" << "lab(19.87 41.23 30.76)";
        QTest::newRow("lch") << "lch" << "lch(19.87 51.44 36.73)";
        QTest::newRow("oklab") << "oklab" << "oklab(32% 0.1147 0.0642)";
        QTest::newRow("oklch") << "oklch" << "oklch(32% 0.1315 29.23)";
        QTest::newRow("p3") << "p3" << "color(display-p3 0.3644 0.0551 0.0293)";
    }
    void notationFollowsEveryView()
    {
        QFETCH(QString, notation);
        QFETCH(QString, text);
        choose(notation);
        // Choosing a notation must reprint the color at once, before any color changes. This check
        // takes its expected text from print; the fixed text of the row then checks print itself.
        QCOMPARE(shown(), cssColor::print({0, 0, 0}, *cssColor::notationFromName(notation)));
        QScrollBar *red = form->findChild<QScrollBar *>("redSlide");
        red->setValue(102);
        QCOMPARE(shown(), text);
        // The rounded decimals must still read back to the same three bytes.
        QVERIFY(cssColor::read(text).color == (cssColor::Rgb8{102, 0, 0}));
        typeAndLeave(field("txtRgbName"), "White");
        QCOMPARE(shown(), cssColor::print({255, 255, 255}, *cssColor::notationFromName(notation)));
    }

    void choiceKeptBetweenRuns()
    {
        choose("oklch");
        close(form);
        QVERIFY(open(form));
        QCOMPARE(notations()->currentData().toString(), "oklch");
        // Black has no chroma and so no hue, which is printed as "none".
        QCOMPARE(shown(), "oklch(0% 0 none)");
        // The choice outlives this test, so hex is put back for the tests that follow.
        choose("hex");
    }

    // The field's alpha goes into every notation, and stays while the color changes elsewhere.
    void alphaField()
    {
        choose("rgb");
        typeAndLeave(field("txtCssColor"), "#336699");
        auto *alpha = form->findChild<QSpinBox *>("txtCssAlpha");
        alpha->setFocus();
        // Selects the old number so that the typed 25 replaces it.
        QTest::keyClick(alpha, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(alpha, "25");
        QTest::keyClick(alpha, Qt::Key_Tab);
        QCOMPARE(shown(), "rgb(51 102 153 / 0.25)");
        form->findChild<QScrollBar *>("redSlide")->setValue(0);
        QCOMPARE(shown(), "rgb(0 102 153 / 0.25)");
        QCOMPARE(field("byteShow")->text(), "rgb(0,102,153)");
        choose("hex");
        // 25 percent of 255 is 63.75, rounded to 64, hex 40.
        QCOMPARE(shown(), "#00669940");
        typeAndLeave(field("txtCssColor"), "red");
        // A color typed without alpha is opaque and resets the field, whereas the slider move
        // above left it at 25.
        QCOMPARE(alpha->value(), 100);
        QCOMPARE(shown(), "#ff0000");
    }

    void copy()
    {
        choose("hsl");
        typeAndLeave(field("txtCssColor"), "#336699");
        QTest::mouseClick(form->findChild<QPushButton *>("cmdCssCopy"), Qt::LeftButton);
        // The bytes are 20, 40 and 60 percent: lightness (60 + 20) / 2 = 40, saturation (60 - 20)
        // / (60 + 20) = 50 percent.
        QCOMPARE(toolkit::testDouble::clipboard(), "hsl(210 50% 40%)");
        choose("hex");
    }

    // The original controls keep their places; the row lies below them all.
    void placedBelow()
    {
        QWidget *panel = form->findChild<QWidget *>("cssColorPanel");
        // geometry() is relative to the parent widget, so these comparisons need the panel and the
        // three controls to lie directly in the central widget. bottom() is the last pixel row
        // inside, hence the strict comparison.
        const QRect row = panel->geometry();
        for (const char *name : {"picBack", "rgbSetSpace", "rgbName"})
            QVERIFY(form->findChild<QWidget *>(name)->geometry().bottom() < row.top());
        QVERIFY(form->centralWidget()->rect().contains(row));
        for (QWidget *child : panel->findChildren<QWidget *>())
            QVERIFY(panel->rect().contains(child->geometry()));
    }

    // The list is read with its label, which stands where it can be seen: on this platform a
    // combo box's own name is its value, and readers take what it is from the label relation.
    void notationLabel()
    {
        auto *label = form->findChild<QLabel *>("lblNotation");
        QVERIFY(label);
        QCOMPARE(label->text(), "Notation");
        QCOMPARE(label->buddy(), notations());
        QVERIFY(label->isVisibleTo(form.get()));
        QCOMPARE(QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name), "Notation");
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(notations());
        // Pairs of an accessible interface and its relation to the list; the label must be the
        // object behind one of them.
        const auto labelled = list->relations(QAccessible::Label);
        QVERIFY(std::any_of(labelled.begin(), labelled.end(), [label](const auto &relation) {
            return relation.first->object() == label;
        }));
    }
};

QTEST_MAIN(tst_CssColorPanel)
#include "tst_csscolorpanel.moc"
