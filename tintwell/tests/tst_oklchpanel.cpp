/*
 * Works the OKLCH plane and the hue strip by key and mouse and checks the color that results with
 * a conversion of its own. A test usually enters a start color in the CSS field, acts on the plane
 * or the strip, reads the color back from the three hex fields and turns it into lightness, chroma
 * and hue with oklchOfHex(). planePoint() and stripPoint() go the other way, from wanted values to
 * the pixel to click. Results are compared within tolerances because colors are rounded to bytes
 * and clicks to whole pixels. Each row gets a main window from init(), which cleanup() closes.
 */
#include <QAccessible>
#include <QScrollBar>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

#include <cmath>

#include "formtest.h"
#include "oklchpanel.h"

using namespace formTest;

namespace {

// Lightness runs from 0 for black to 1 for white, chroma from 0 for grey upwards, and hue in
// degrees from 0 to below 360.
struct Oklch
{
    double l, c, h;
};

// OKLab straight from linear sRGB by Ottosson's published matrices: not the XYZ road the
// program takes, so that the two check each other.
Oklch oklchOfHex(const QString &hex)
{
    // Takes the position of a channel's two digits, so the string must be six digits without "#".
    // In 336699 position 0 gives 33, which is 51 / 255 = 0.2 and about 0.033 in linear light.
    // Small values lie on the straight part of the sRGB curve.
    auto linear = [&](int at) {
        const double c = hex.mid(at, 2).toInt(nullptr, 16) / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    const double r = linear(0), g = linear(2), b = linear(4);
    // The factors of each row add up to 1, so white gives three values of 1; from these the next
    // matrix makes lightness 1 and leaves A and B at 0, as they are for any grey.
    const double l = std::cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
    const double m = std::cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
    const double s = std::cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);
    const double L = 0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s;
    const double A = 1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s;
    const double B = 0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s;
    // atan2 answers from -180 to 180, so -30 becomes 330. For a grey A and B are next to nothing
    // and the angle is meaningless, so the hue of a grey must not be compared.
    double h = std::atan2(B, A) * 180 / M_PI;
    if (h < 0)
        h += 360;
    return {L, std::hypot(A, B), h};
}

// Goes the shorter way round the circle: 359 and 1 differ by 358, which gives 2.
double hueDistance(double a, double b)
{
    const double d = std::fmod(std::abs(a - b), 360.0);
    return std::min(d, 360 - d);
}

} // namespace

// The OKLCH plane and the hue strip in the main window: keys, drags, greys, colors outside
// sRGB, and every other view following.
class tst_OklchPanel : public QObject
{
    Q_OBJECT

    std::unique_ptr<frmMain> form;

    QLineEdit *field(const char *name) { return form->findChild<QLineEdit *>(name); }
    OklchPanel *panel() { return form->findChild<OklchPanel *>("oklchPanel"); }
    OklchPlane *plane() { return form->findChild<OklchPlane *>("picPlane"); }
    HueStrip *strip() { return form->findChild<HueStrip *>("picHue"); }
    // Six capital digits without "#", the form that oklchOfHex() takes and that the start colors
    // in keys_data() are written in.
    QString hex() { return field("redHex")->text() + field("greenHex")->text() + field("blueHex")->text(); }

    // Return is needed after the typing for the field to take the text as the color.
    void enter(const QString &css)
    {
        type(field("txtCssColor"), css);
        QTest::keyClick(field("txtCssColor"), Qt::Key_Return);
    }

    // Where a point of the plane lies, the inverse of what the plane shows.
    QPoint planePoint(double lightness, double chroma)
    {
        // Two pixels on each side lie outside the scale. Chroma grows from 0 at the left edge,
        // lightness from 0 at the bottom, so 0.4 lies six tenths of the way down. Width and height
        // less one put the largest values on the last pixel. This must agree with the plane's own
        // scale, or every click lands on another color.
        const QRect area = plane()->rect().adjusted(2, 2, -2, -2);
        return {area.left() + int(std::lround(chroma / oklchPick::maxChroma * (area.width() - 1))),
                area.top() + int(std::lround((1 - lightness) * (area.height() - 1)))};
    }
    QPoint stripPoint(double hue)
    {
        // The same border as on the plane; only the horizontal position stands for the hue, and
        // the middle of the height is taken.
        const QRect area = strip()->rect().adjusted(2, 2, -2, -2);
        return {area.left() + int(std::lround(hue / 360 * (area.width() - 1))), area.center().y()};
    }

private slots:
    void initTestCase()
    {
        // Test mode has to be on before anything asks for a standard path. The stored settings are
        // then emptied once, before init() opens the first window.
        QStandardPaths::setTestModeEnabled(true);
        QSettings("tintwell", "tintwell").clear();
    }
    void init() { QVERIFY(open(form)); }
    void cleanup() { close(form); }

    // Starts are worked out with oklchOfHex; each row's expected values are the start moved by
    // the key, which the bytes reach within their rounding.
    void keys_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("shift");
        QTest::addColumn<double>("lightness");
        QTest::addColumn<double>("chroma");
        QTest::addColumn<double>("hue");
        // #336699 is L 0.49931, C 0.09866, h 250.433; #996633 0.55433, 0.09374, 63.662;
        // #4080C0 0.58721, 0.11864, 250.534; #2E8B57 0.56853, 0.11871, 154.949;
        // #C06040 0.59780, 0.13174, 38.922.
        QTest::newRow("up, a point lighter") << "336699" << "picPlane" << int(Qt::Key_Up) << false << 0.50931 << 0.09866 << 250.433;
        // Shift makes ten steps of one: 0.49931 becomes 0.59931, where the plain key gives
        // 0.50931.
        QTest::newRow("shift up, ten points") << "336699" << "picPlane" << int(Qt::Key_Up) << true << 0.59931 << 0.09866 << 250.433;
        QTest::newRow("down, a point darker") << "336699" << "picPlane" << int(Qt::Key_Down) << false << 0.48931 << 0.09866 << 250.433;
        QTest::newRow("shift down") << "4080C0" << "picPlane" << int(Qt::Key_Down) << true << 0.48721 << 0.11864 << 250.534;
        // A step of chroma is 0.005, and 0.05 with Shift.
        QTest::newRow("right, more chroma") << "996633" << "picPlane" << int(Qt::Key_Right) << false << 0.55433 << 0.09874 << 63.662;
        QTest::newRow("left, less chroma") << "996633" << "picPlane" << int(Qt::Key_Left) << false << 0.55433 << 0.08874 << 63.662;
        QTest::newRow("shift left") << "996633" << "picPlane" << int(Qt::Key_Left) << true << 0.55433 << 0.04374 << 63.662;
        // A step of hue is one degree, and 15 with Shift: 154.949 becomes 155.949 here and 139.949
        // in the next row.
        QTest::newRow("hue right") << "2E8B57" << "picHue" << int(Qt::Key_Right) << false << 0.56853 << 0.11871 << 155.949;
        QTest::newRow("hue shift left") << "2E8B57" << "picHue" << int(Qt::Key_Left) << true << 0.56853 << 0.11871 << 139.949;
        QTest::newRow("hue home") << "C06040" << "picHue" << int(Qt::Key_Home) << false << 0.59780 << 0.13174 << 0.0;
        // The end of the strip is 359, as 360 would be the same hue as 0.
        QTest::newRow("hue end") << "C06040" << "picHue" << int(Qt::Key_End) << false << 0.59780 << 0.13174 << 359.0;
    }
    void keys()
    {
        QFETCH(QString, start);
        QFETCH(QString, control);
        QFETCH(int, key);
        QFETCH(bool, shift);
        QFETCH(double, lightness);
        QFETCH(double, chroma);
        QFETCH(double, hue);
        enter("#" + start);
        // Makes sure that the start was taken and came through unchanged before the key is blamed
        // for anything.
        QCOMPARE(hex(), start);
        auto *widget = form->findChild<QWidget *>(control);
        widget->setFocus();
        QTest::keyClick(widget, Qt::Key(key), shift ? Qt::ShiftModifier : Qt::NoModifier);
        const Oklch after = oklchOfHex(hex());
        // The tolerance is smaller than the smallest step of lightness, 0.01, and of chroma,
        // 0.005, so a key that did nothing fails.
        QVERIFY2(std::abs(after.l - lightness) < 0.004, qPrintable(hex()));
        QVERIFY2(std::abs(after.c - chroma) < 0.004, qPrintable(hex()));
        // Two degrees are more than a single step of hue, so for "hue right" it is the strip's
        // value below that proves the move: 155.949 rounds to 156, the start to 155.
        QVERIFY2(hueDistance(after.h, hue) < 2, qPrintable(hex()));
        // The strip keeps the hue chosen, not the one the bytes round to.
        if (control == "picHue")
            QCOMPARE(strip()->value(), int(std::lround(hue)));
    }

    void dragOnThePlane()
    {
        // Sets the hue, which a drag on the plane must leave alone.
        enter("#336699");
        const QPoint from = planePoint(0.4, 0.05);
        const QPoint to = planePoint(0.7, 0.08);
        QTest::mousePress(plane(), Qt::LeftButton, {}, from);
        QTest::mouseMove(plane(), planePoint(0.55, 0.06));
        QTest::mouseMove(plane(), to);
        QTest::mouseRelease(plane(), Qt::LeftButton, {}, to);
        const Oklch after = oklchOfHex(hex());
        // Wider than in keys(), since the pointer's place is rounded to a pixel on top of the
        // rounding to bytes.
        QVERIFY2(std::abs(after.l - 0.7) < 0.006, qPrintable(hex()));
        QVERIFY2(std::abs(after.c - 0.08) < 0.006, qPrintable(hex()));
        QVERIFY2(hueDistance(after.h, 250.433) < 2, qPrintable(hex()));
        // The press also gives the plane the focus, so the arrow keys can carry on from where the
        // mouse left off.
        QVERIFY(plane()->hasFocus());
    }

    // Through cyan, where this chroma lies outside sRGB, to orange, where it lies inside again.
    void dragOnTheStrip()
    {
        enter("#2E8B57");
        QTest::mousePress(strip(), Qt::LeftButton, {}, stripPoint(150));
        QTest::mouseMove(strip(), stripPoint(200));
        // The chroma of #2E8B57 is 0.11871; at hue 200 less than that fits into sRGB, and the
        // current color shows the reduced value.
        QVERIFY(panel()->current().chroma < 0.11);
        QTest::mouseMove(strip(), stripPoint(40));
        QTest::mouseRelease(strip(), Qt::LeftButton, {}, stripPoint(40));
        const Oklch after = oklchOfHex(hex());
        QVERIFY2(std::abs(after.l - 0.56853) < 0.004, qPrintable(hex()));
        // The chroma is back at its start value: the drag remembers what it began with and does
        // not go on from the reduced one.
        QVERIFY2(std::abs(after.c - 0.11871) < 0.004, qPrintable(hex()));
        // A pixel of the strip is a degree and a half wide.
        QVERIFY2(hueDistance(after.h, 40) < 3, qPrintable(hex()));
        QVERIFY(std::abs(strip()->value() - 40) <= 2);
    }

    // A grey has no hue: the strip keeps its last one, and chroma moved up gives that hue.
    void greyKeepsTheStripsHue_data()
    {
        QTest::addColumn<QString>("grey");
        QTest::addColumn<int>("tensUp");   // Shift+Up (Shift+Down when negative) to a middle lightness
        // The grey 128 is of middle lightness already. White goes down by 4 x 0.1 and black up by
        // 6 x 0.1, both to about 0.6, because next to white or black there is hardly room for any
        // chroma.
        QTest::newRow("by bytes") << "rgb(128,128,128)" << 0;
        QTest::newRow("white") << "white" << -4;
        QTest::newRow("black") << "#000" << 6;
    }
    void greyKeepsTheStripsHue()
    {
        QFETCH(QString, grey);
        QFETCH(int, tensUp);
        enter("#4080C0");
        const int hue = strip()->value();
        // The hue of #4080C0 is 250.534, which the strip shows rounded.
        QCOMPARE(hue, 251);
        enter(grey);
        QCOMPARE(strip()->value(), hue);
        QCOMPARE(panel()->current().chroma, 0.0);
        plane()->setFocus();
        // Each step gives another grey, so the hue has to survive a whole row of colors that have
        // none.
        for (int i = 0; i < std::abs(tensUp); ++i) {
            QTest::keyClick(plane(), tensUp > 0 ? Qt::Key_Up : Qt::Key_Down, Qt::ShiftModifier);
            QCOMPARE(strip()->value(), hue);
        }
        QTest::keyClick(plane(), Qt::Key_Right, Qt::ShiftModifier);
        const Oklch after = oklchOfHex(hex());
        // Shift+Right adds 0.05 of chroma; 0.03 is enough to show that the color is no grey any
        // more and has a hue worth comparing.
        QVERIFY2(after.c > 0.03, qPrintable(hex()));
        QVERIFY2(hueDistance(after.h, hue) < 2, qPrintable(hex()));
    }

    // A pick outside sRGB becomes what the CSS field makes of the same oklch(), and the ring
    // stands where it came in.
    void outsideSrgbMappedAsTheCssField_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<double>("lightness");
        QTest::addColumn<double>("chroma");
        QTest::newRow("red, far out") << "#FF0000" << 0.62 << 0.35;
        QTest::newRow("blue, light") << "#0000FF" << 0.85 << 0.25;
        QTest::newRow("green, dark") << "#008000" << 0.2 << 0.2;
    }
    void outsideSrgbMappedAsTheCssField()
    {
        QFETCH(QString, start);
        QFETCH(double, lightness);
        QFETCH(double, chroma);
        enter(start);
        // Taken from the panel and not from the strip, whose value is a whole number of degrees.
        const double hue = panel()->current().hue;
        const QPoint at = planePoint(lightness, chroma);
        QTest::mouseClick(plane(), Qt::LeftButton, {}, at);
        const QString picked = hex();
        const oklchPick::Lch ring = panel()->current();
        // The ring must stand clearly to the left of the click, or the point was not outside sRGB
        // and the row tests nothing.
        QVERIFY(ring.chroma < chroma - 0.02);
        QCOMPARE(ring.hue, hue);

        // The same point as the plane reads it, typed as CSS.
        const QRect area = plane()->rect().adjusted(2, 2, -2, -2);
        // Reads lightness and chroma back from the pixel, since planePoint() rounded them: the
        // plane never saw exactly 0.62 and 0.35.
        const double l = 1 - double(at.y() - area.top()) / (area.height() - 1);
        const double c = double(at.x() - area.left()) / (area.width() - 1) * oklchPick::maxChroma;
        // Another color in between, so that the fields cannot still be showing the pick when the
        // two are compared.
        enter("#123456");
        // 17 significant digits bring a double back exactly, so the CSS field gets the same
        // numbers as the plane.
        enter(QStringLiteral("oklch(%1 %2 %3)").arg(l, 0, 'g', 17).arg(c, 0, 'g', 17).arg(hue, 0, 'g', 17));
        QCOMPARE(picked, hex());
        const Oklch came = oklchOfHex(picked);
        QVERIFY(std::abs(ring.chroma - came.c) < 0.001);
        QVERIFY(std::abs(ring.lightness - came.l) < 0.001);
    }

    // Every view follows a pick, and the plane follows every other view.
    void viewsFollow()
    {
        // No start color is entered: three times Shift+Up raises the lightness of the opening
        // color by 0.3.
        plane()->setFocus();
        QTest::keyClick(plane(), Qt::Key_Up, Qt::ShiftModifier);
        QTest::keyClick(plane(), Qt::Key_Up, Qt::ShiftModifier);
        QTest::keyClick(plane(), Qt::Key_Up, Qt::ShiftModifier);
        const QString picked = hex();
        QVERIFY(picked != "000000");
        const int byte = field("redByte")->text().toInt();
        // A byte of 10 is "a" in base 16 and has to be shown as "0A".
        QCOMPARE(field("redHex")->text(), QString::number(byte, 16).toUpper().rightJustified(2, '0'));
        QCOMPARE(form->findChild<QScrollBar *>("redSlide")->value(), byte);
        QCOMPARE(field("hexShow")->text(), "=\"#" + picked + "\"");
        QCOMPARE(field("byteShow")->text().left(4), "rgb(");

        // Another view: a slider moved, and the ring and the handle go with it.
        form->findChild<QScrollBar *>("blueSlide")->setValue(255);
        const Oklch now = oklchOfHex(hex());
        // Much tighter than after a key or a click, because here the panel takes its values from
        // the finished color.
        QVERIFY(std::abs(panel()->current().lightness - now.l) < 0.0005);
        QVERIFY(std::abs(panel()->current().chroma - now.c) < 0.0005);
        // A hue of 359.7 rounds to 360, which the strip shows as 0.
        QCOMPARE(strip()->value(), int(std::lround(now.h)) % 360);
        const QPointF ring = plane()->ringCenter();
        const QPoint expected = planePoint(now.l, now.c);
        // One pixel is allowed because planePoint() rounds to whole pixels and the center of the
        // ring may lie between two.
        QVERIFY(std::abs(ring.x() - expected.x()) <= 1 && std::abs(ring.y() - expected.y()) <= 1);
    }

    void accessibleNamesAndValues()
    {
        enter("oklch(62% 0.12 250)");
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(plane());
        QVERIFY(face);
        // What a screen reader says: the plane gives both its numbers in one text, while the strip
        // reports itself as a slider with a numeric value and a range.
        QCOMPARE(face->text(QAccessible::Name), "Lightness and chroma");
        QCOMPARE(face->text(QAccessible::Value), "lightness 62 %, chroma 0.12");
        QAccessibleInterface *hue = QAccessible::queryAccessibleInterface(strip());
        QVERIFY(hue);
        QCOMPARE(hue->text(QAccessible::Name), "Hue");
        QCOMPARE(hue->role(), QAccessible::Slider);
        QVERIFY(hue->valueInterface());
        QCOMPARE(hue->valueInterface()->currentValue().toInt(), 250);
        QCOMPARE(hue->valueInterface()->maximumValue().toInt(), 359);
        QCOMPARE(hue->text(QAccessible::Value), "250 degrees");
    }

    // Nothing is drawn before the window is seen; a drag of lightness and chroma draws no new
    // plane, a new hue draws one.
    void drawnWhenShownAndCachedPerHue()
    {
        // The window from init() has been shown already, so it is replaced by one made by hand and
        // not yet shown, the only state in which the count can be 0.
        close(form);
        toolkit::testDouble::enable();
        form = std::make_unique<frmMain>(QStringLiteral(TINTWELL_TEST_DATA));
        QCOMPARE(plane()->cachedHues(), 0);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QTRY_COMPARE(plane()->cachedHues(), 1);
        QTest::mouseClick(plane(), Qt::LeftButton, {}, planePoint(0.5, 0.05));
        QTest::mouseClick(plane(), Qt::LeftButton, {}, planePoint(0.6, 0.08));
        // A count that must stay the same cannot be waited for, as it is right from the start; the
        // pause gives a late repaint the time to spoil it.
        QTest::qWait(20);
        QCOMPARE(plane()->cachedHues(), 1);
        strip()->setFocus();
        QTest::keyClick(strip(), Qt::Key_Right, Qt::ShiftModifier);
        // The repaint comes some time after the key, so the count is polled until it gets there.
        QTRY_COMPARE(plane()->cachedHues(), 2);
        QTest::keyClick(strip(), Qt::Key_Left, Qt::ShiftModifier);
        QTest::qWait(20);
        // Back at the first hue nothing new is drawn: its plane was kept while the other hue was
        // shown.
        QCOMPARE(plane()->cachedHues(), 2);
    }
};

// As the class stands in a source file, the output of moc has to be included after it.
QTEST_MAIN(tst_OklchPanel)
#include "tst_oklchpanel.moc"
