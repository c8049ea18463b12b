/*
 * Checks that an image map is kept in the pixels of the page that shows the photo, not in the
 * photo's own. intoPage() writes a page, loads the 400 x 300 photo with three areas into a form,
 * saves the map into that page and returns the bytes; scaled() compares them with expected markup,
 * and halfSizeInChromium() lets a browser hit-test them. checkMapAtPageSize() goes the other way
 * and opens a page that already holds a map. The photo comes from initTestCase(), and dialogs are
 * answered by testDouble, so an answer is queued before the menu handler that asks for it runs.
 */
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include "areamark.h"
#include "hittest.h"
#include "mapmarkup.h"
#include "pagefiles.h"
#include "testdouble.h"

using namespace toolkit;
using namespace pageFiles;

namespace {

// A photo of 400 x 300 with three areas in its own pixels.
const QList<MapArea> photoAreas = {{ShapeKind::Rectangle, {40, 60, 200, 160}, "r.html", "R"},
                                   {ShapeKind::Circle, {300, 100, 41}, "c.html", "C"},
                                   {ShapeKind::Polygon, {210, 200, 390, 200, 301, 290}, "p.html", "P"}};

// The leading line break adds to the one that already ends the img's line, so scaled() expects an
// empty line between the img and the map.
QByteArray mapOf(const QByteArray &areas)
{
    return "\r\n<map name=\"imapa\">\r\n" + areas + "</map>\r\n";
}

// As mapMarkup writes the areas at the page's size: each number scaled, a half to the even.
const QByteArray atHalf = "<area shape=rect coords=\"20,30,100,80\" href=\"r.html\" alt=\"R\">\r\n"
                          "<area shape=circle coords=\"150,50,20\" href=\"c.html\" alt=\"C\">\r\n"
                          "<area shape=poly coords=\"105,100,195,100,150,145\" href=\"p.html\" alt=\"P\">\r\n";
const QByteArray unscaled = "<area shape=rect coords=\"40,60,200,160\" href=\"r.html\" alt=\"R\">\r\n"
                            "<area shape=circle coords=\"300,100,41\" href=\"c.html\" alt=\"C\">\r\n"
                            "<area shape=poly coords=\"210,200,390,200,301,290\" href=\"p.html\" alt=\"P\">\r\n";
// 600 x 150: x by 1.5, y by 0.5, the radius by the smaller.
const QByteArray stretched = "<area shape=rect coords=\"60,30,300,80\" href=\"r.html\" alt=\"R\">\r\n"
                             "<area shape=circle coords=\"450,50,20\" href=\"c.html\" alt=\"C\">\r\n"
                             "<area shape=poly coords=\"315,100,585,100,452,145\" href=\"p.html\" alt=\"P\">\r\n";

} // namespace

class tst_PageSize : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir dir;
    QString photo;

    // into HTML on the page with the photo's areas; the page as written.
    QByteArray intoPage(const QByteArray &page, QStringList *messages = nullptr)
    {
        const QString pagePath = dir.filePath("page.htm");
        // QVERIFY leaves a function with a bare return, which one that returns bytes cannot do. A
        // failed step is told by a text in brackets instead, which matches no expected page.
        if (!writeAll(pagePath, page))
            return "(not written)";
        Areamark form;
        form.imagePath = photo;
        // setMap() gives the number of areas it took, so fewer than the three of photoAreas ends
        // the attempt here.
        if (!form.loadPicture() || form.setMap(photoAreas) != 3)
            return "(not loaded)";
        testDouble::answerFile(pagePath);
        form.mnuFileSaveHTML_Click();
        if (messages)
            *messages = testDouble::messages();
        return readAll(pagePath);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        photo = dir.filePath("photo.png");
        // The expected factors rest on this size: a width of 200 gives 200 / 400 = 0.5, a height
        // of 150 gives 150 / 300 = 0.5.
        QImage image(400, 300, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        QVERIFY(image.save(photo));
    }
    // Qt Test calls init() and cleanup() around every data row, not once for a test function.
    void init() { testDouble::enable(); }
    void cleanup() { testDouble::disable(); }

    // The map in the page's pixels where its img gives another size, and a message that says so.
    void scaled_data()
    {
        QTest::addColumn<QByteArray>("img");
        QTest::addColumn<QByteArray>("areas");
        QTest::addColumn<QStringList>("messages");
        const QStringList half{"Coordinates scaled to the page's size, 200 x 150."};
        // The missing height follows from the width: 300 * 0.5 = 150. Two numbers fall on a half
        // and go to the even neighbour: the radius 41 * 0.5 = 20.5 to 20, and the polygon's 301 *
        // 0.5 = 150.5 to 150.
        QTest::newRow("width alone") << QByteArray("<img src=\"photo.png\" width=\"200\">") << atHalf << half;
        QTest::newRow("height alone, upper case") << QByteArray("<IMG SRC=\"photo.png\" HEIGHT=150>") << atHalf << half;
        // The fraction has to go before the areas are scaled. With 200.4 / 400 = 0.501 the
        // polygon's 301 would come to 150.8 and be written as 151, where atHalf has 150.
        QTest::newRow("both, a fraction") << QByteArray("<img width='200.4' src=\"photo.png\" height='150'>") << atHalf << half;
        // Here 301 * 1.5 = 451.5 goes up to 452, the even neighbour. The radius takes the factor
        // 0.5, not 1.5: 41 * 0.5 = 20.5, written as 20.
        QTest::newRow("width and height out of proportion")
            << QByteArray("<img src=\"photo.png\" width=\"600\" height=\"150\">") << stretched
            << QStringList{"Coordinates scaled to the page's size, 600 x 150."};
        // A size equal to the photo's changes nothing, so no message is expected either.
        QTest::newRow("the photo's own size") << QByteArray("<img src=\"photo.png\" width=\"400\" height=\"300\">") << unscaled
                                              << QStringList();
        QTest::newRow("a percentage, which Areamark cannot know")
            << QByteArray("<img src=\"photo.png\" width=\"50%\">") << unscaled << QStringList();
        QTest::newRow("no size given") << QByteArray("<img src=\"photo.png\">") << unscaled << QStringList();
    }
    void scaled()
    {
        QFETCH(QByteArray, img);
        QFETCH(QByteArray, areas);
        QFETCH(QStringList, messages);
        QStringList shown;
        const QByteArray written = intoPage("<html><body>\r\n" + img + "\r\n</body></html>\r\n", &shown);
        QByteArray withUsemap = img;
        // The 10 is the length of photo.png with its closing quote, so the usemap goes in right
        // after the src value. A new row must put its src in double quotes with the name last, or
        // this position is wrong.
        withUsemap.insert(img.indexOf("photo.png\"") + 10, " usemap=\"#imapa\"");
        QCOMPARE(written, "<html><body>\r\n" + withUsemap + "\r\n" + mapOf(areas) + "</body></html>\r\n");
        QCOMPARE(shown, messages);
    }

    // Chromium follows the map written for a page that shows the photo at half its size: at
    // every point of a grid the area it finds is the one Areamark's scaled shapes hold there.
    void halfSizeInChromium()
    {
        const QString chromium = QStandardPaths::findExecutable("chromium");
        if (chromium.isEmpty())
            QSKIP("chromium is not installed (scripts/setup installs it)");
        // Without a margin and with the img as a block, the photo starts at the page's 0,0, so the
        // script's points are map coordinates too. x runs 2, 6 ... 198 and y runs 2, 6 ... 146.
        const QByteArray written = intoPage(
            "<!DOCTYPE html><html><body style=\"margin:0\">\r\n"
            "<img src=\"photo.png\" width=\"200\" style=\"display:block\">\r\n"
            "<pre id=\"out\"></pre><script>\r\n"
            "window.onload = () => { let out = '';\r\n"
            "for (let y = 2; y < 150; y += 4) for (let x = 2; x < 200; x += 4) {\r\n"
            "  const e = document.elementFromPoint(x, y);\r\n"
            "  out += x + ' ' + y + ' ' + (e && e.tagName == 'AREA' ? e.getAttribute('href') : '-') + '\\n'; }\r\n"
            "document.getElementById('out').textContent = out; };\r\n</script>\r\n</body></html>\r\n");
        QVERIFY(written.contains("usemap=\"#imapa\""));
        QProcess browser;
        browser.start(chromium, {"--headless", "--no-sandbox", "--disable-gpu", "--allow-file-access-from-files",
                                 "--virtual-time-budget=5000", "--dump-dom",
                                 QUrl::fromLocalFile(dir.filePath("page.htm")).toString()});
        QVERIFY(browser.waitForFinished(120000));
        // The text between the pre's start tag and the next end tag holds one line for each point:
        // x, y and the link, or "-" where no area was hit.
        const QString out = QString::fromUtf8(browser.readAllStandardOutput()).section("<pre id=\"out\">", 1).section("</pre>", 0, 0);

        ShapeStore store;
        QCOMPARE(modMisc::appendAreas(store, photoAreas), 3);
        // The same areas scaled by the same factors as the page's, so the comparison is between
        // the browser's hit test and shapeAtPoint().
        const ShapeStore half = modMisc::scaledStore(store, 0.5, 0.5);
        int points = 0, inAreas = 0;
        for (const QString &line : out.split('\n', Qt::SkipEmptyParts)) {
            const QStringList f = line.split(' ');
            QCOMPARE(f.size(), 3);
            const QPoint at(f[0].toInt(), f[1].toInt());
            const int picked = modMisc::shapeAtPoint(half, at, -1);
            const QString taken = picked < 0 ? "-" : half.shapes[size_t(picked)].link;
            QVERIFY2(taken == f[2], qPrintable(QString("at %1,%2 the browser follows %3, Areamark's map has %4")
                                                   .arg(at.x()).arg(at.y()).arg(f[2], taken)));
            ++points;
            inAreas += f[2] != "-";
        }
        // 50 columns by 37 rows. Without this count a script that did not run would leave no
        // lines, and the loop above would pass with nothing compared.
        QCOMPARE(points, 50 * 37);
        // Guards against both sides agreeing on "-" everywhere. The scaled rectangle alone covers
        // 80 x 50 pixels, about 250 points of a grid with a step of 4.
        QVERIFY(inAreas > 200);
    }

    // Check Map judges a map opened at the page's size by that size.
    void checkMapAtPageSize()
    {
        const QString pagePath = dir.filePath("half.htm");
        // The second area starts at x = 250: inside the photo's 400 pixels, but past the 200 at
        // which the page shows it.
        QVERIFY(writeAll(pagePath, "<img src=\"photo.png\" usemap=\"#m\" width=\"200\">\n<map name=\"m\">\n"
                                   "<area coords=\"10,10,50,50\" href=\"in.html\" alt=\"In\">\n"
                                   "<area coords=\"250,10,300,60\" href=\"out.html\" alt=\"Out\">\n</map>\n"));
        Areamark form;
        testDouble::answerFile(pagePath);
        form.mnuFileOpenMap_Click();
        QCOMPARE(form.editor.store().shapeCount, 2);
        testDouble::answerChoice(std::nullopt);
        form.mnuEditCheckMap_Click();
        const QList<testDouble::Shown> boxes = testDouble::shown(testDouble::Kind::ChoiceBox);
        QCOMPARE(boxes.size(), 1);
        // One item means that the first area, 10,10 to 50,50, was not reported.
        QCOMPARE(boxes.first().items.size(), 1);
        QVERIFY2(boxes.first().items.first().contains("wholly outside the picture"), qPrintable(boxes.first().items.first()));
    }
};

QTEST_MAIN(tst_PageSize)
#include "tst_pagesize.moc"
