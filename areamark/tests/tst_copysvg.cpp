/*
 * Checks the SVG made from a picture and its areas, first as XML and then as something to click
 * on. One test builds a store directly, parses the markup and compares the names and links read
 * back with the expected ones. The other draws overlapping shapes in the real window, copies the
 * SVG through the shortcut, and has a headless browser compare its links with those of the HTML
 * map at three widths. The browser part needs chromium and is skipped without it; xmllint is used
 * only if found.
 */
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include "areamark.h"
#include "formtest.h"
#include "mapmarkup.h"
#include "testdouble.h"

using namespace toolkit;
using namespace formTest;

namespace {

// The page's script: at every point of a grid over the picture, the link that the map at full
// size gives and the one that each SVG gives at the same place of its picture, whatever its width.
// Within a pixel of an outline the two engines may round either way: a point counts where the map
// gives the same link a pixel to every side of it too.
const char *hitScript = R"(<script>
function link(e) {
    if (!e) return "?";
    const a = e.closest("a[href], area[href]");
    return a ? a.getAttribute("href") : "-";
}
const pic = document.getElementById("pic").getBoundingClientRect();
const found = new Set();
let wrong = [];
let compared = 0;
for (const box of document.querySelectorAll("svg")) {
    const r = box.getBoundingClientRect();
    const s = r.width / pic.width;
    for (let y = 1.5; y < pic.height; y += 6) {
        for (let x = 1.5; x < pic.width; x += 6) {
            const inMap = link(document.elementFromPoint(pic.left + x, pic.top + y));
            let clear = true;
            for (const [dx, dy] of [[-1, -1], [1, -1], [-1, 1], [1, 1], [0, 1], [0, -1], [1, 0], [-1, 0]])
                clear = clear && link(document.elementFromPoint(pic.left + x + dx, pic.top + y + dy)) === inMap;
            if (!clear) continue;
            ++compared;
            const inSvg = link(document.elementFromPoint(r.left + x * s, r.top + y * s));
            found.add(inMap);
            if (inMap !== inSvg && wrong.length < 5) wrong.push(r.width + "px " + x + "," + y + ": " + inMap + " / " + inSvg);
        }
    }
}
document.getElementById("hits").textContent = document.querySelectorAll("svg").length + " widths; "
    + (compared > 0.9 * 3 * 67 * 50 ? "most points" : compared + " points") + "; found "
    + [...found].sort().join(" ") + "; " + (wrong.length ? wrong.join("; ") : "same everywhere");
</script>)";

} // namespace

class tst_CopySvg : public QObject
{
    Q_OBJECT
private:
    // Holds the picture, the page and the browser profile. The page names photo.png without a
    // path, so both files must lie in this one directory.
    QTemporaryDir dir;

private slots:
    // Qt Test runs this before every test function and every data row. The drawing test queues one
    // answer per shape, which leaves none for a question about alternative text.
    void init()
    {
        testDouble::enable();
        askAltText(false);
    }

    // What the SVG says when read as XML: the picture's name, then per link its href and name.
    void wellFormedXml_data()
    {
        QTest::addColumn<QString>("image");
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("alt");
        QTest::addColumn<QString>("readImage");
        QTest::addColumn<QString>("readLink");
        QTest::addColumn<QString>("readAlt");
        QTest::newRow("ampersand in a query") << "pic.gif" << "find.cgi?a=1&b=2" << "Tom & Jerry" << "pic.gif"
                                              << "find.cgi?a=1&b=2" << "Tom & Jerry";
        QTest::newRow("less-than and quotes") << "a<b.png" << "x.html#<top>" << "5 < 6, \"big\""
                                              << "a<b.png" << "x.html#<top>" << "5 < 6, \"big\"";
        // What is already a reference must not be escaped again, or R&amp;amp;D.gif would read
        // back as R&amp;D.gif. Numeric ones count too: &#50; is the character with code 50, the
        // digit 2.
        QTest::newRow("references XML knows stay") << "R&amp;D.gif" << "p.html?a=1&amp;b=&#50;" << "caf&#xE9; &lt;"
                                                   << "R&D.gif" << "p.html?a=1&b=2" << QString::fromUtf8("caf\u00e9 <");
        // XML predefines only amp, lt, gt, quot and apos. An unescaped &nbsp; would be an
        // undefined entity and stop the parser, so its ampersand has to be escaped and the name
        // reads back as plain text.
        QTest::newRow("HTML-only names are text") << "pic.gif" << "a.html?x&copy=1" << "&nbsp;&"
                                                  << "pic.gif" << "a.html?x&copy=1" << "&nbsp;&";
        // XML 1.0 has no way to write U+0001, so it is dropped. Tab and newline must survive in an
        // attribute, where a parser turns raw ones into spaces, so they have to be written as
        // character references. The literal is split because \x01b would be read as one longer hex
        // escape.
        QTest::newRow("controls") << "pic.gif" << QString("a\x01" "b.html") << QString("line\ttab\nend")
                                  << "pic.gif" << "ab.html" << "line\ttab\nend";
    }

    void wellFormedXml()
    {
        QFETCH(QString, image);
        QFETCH(QString, link);
        QFETCH(QString, alt);
        ShapeStore store;
        QCOMPARE(modMisc::appendAreas(store, {{ShapeKind::Rectangle, {10, 10, 50, 40}, link, alt},
                                              {ShapeKind::Circle, {80, 60, 20}, "second.html", {}}}),
                 2);
        const QString svg = modMisc::svgMarkup(store, {200, 100}, image);
        QXmlStreamReader xml(svg);
        QStringList read;
        while (!xml.atEnd()) {
            // Only opening tags matter here. After a syntax error atEnd() turns true as well, so
            // the loop ends and hasError() below tells the two cases apart.
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            const QXmlStreamAttributes attributes = xml.attributes();
            // A title is appended to the entry before it, so it must come after the image or a
            // link. The first row gives "image pic.gif img", and its title makes that "image
            // pic.gif img pic.gif".
            if (xml.name() == QLatin1String("image"))
                read << "image " + attributes.value("href").toString() + " " + attributes.value("role").toString();
            else if (xml.name() == QLatin1String("title"))
                read.last() += " " + xml.readElementText();
            else if (xml.name() == QLatin1String("a"))
                read << "a " + attributes.value("href").toString() + " | " + attributes.value("aria-label").toString();
        }
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString() + "\n" + svg));
        QFETCH(QString, readImage);
        QFETCH(QString, readLink);
        QFETCH(QString, readAlt);
        QCOMPARE(read, QStringList({"image " + readImage + " img " + readImage, "a " + readLink + " | " + readAlt,
                                    "a second.html | "}));

        // libxml2 reads it as XML as well.
        const QString xmllint = QStandardPaths::findExecutable("xmllint");
        // Without xmllint the row passes on Qt's parser alone.
        if (xmllint.isEmpty())
            return;
        QProcess check;
        check.start(xmllint, {"--noout", "-"});
        QVERIFY(check.waitForStarted());
        check.write(svg.toUtf8());
        // xmllint reads standard input up to its end; with the channel left open it would wait
        // until the timeout below.
        check.closeWriteChannel();
        QVERIFY(check.waitForFinished(30000));
        QVERIFY2(check.exitCode() == 0, check.readAllStandardError().constData());
    }

    void sameLinksAtEveryWidth()
    {
        const QString picture = dir.filePath("photo.png");
        savePicture(picture, {400, 300}, QColor(0x40, 0x80, 0xC0));
        Areamark form;
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        form.imagePath = picture;
        QVERIFY(form.loadPicture());

        // A rectangle over a circle that lies partly under it, a no-link area over a part of the
        // circle, and a triangle: where they overlap, the first one drawn wins.
        QWidget *area = picMapOf(form);
        // The answers are queued before drawing, in the order of the shapes: the empty third one
        // makes the area without a link.
        testDouble::answerInput("r.html");
        testDouble::answerInput("c.html");
        testDouble::answerInput("");
        testDouble::answerInput("p.html");
        drag(area, {40, 30}, {200, 150});
        item(form, "mnuEditCircle")->trigger();
        drag(area, {200, 150}, {280, 150});
        item(form, "mnuEditRect")->trigger();
        drag(area, {250, 200}, {320, 260});
        item(form, "mnuEditPoly")->trigger();
        for (const QPoint &at : {QPoint(20, 200), QPoint(180, 280), QPoint(60, 290), QPoint(20, 200)})
            click(area, at);
        // The fourth click returns to the first corner and closes the triangle; only then are
        // there four shapes.
        QCOMPARE(int(form.editor.store().shapeCount), 4);

        QTest::keySequence(&form, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
        const QString svg = testDouble::clipboard();
        // The markup names the picture by file name alone, although the form was given its full
        // path.
        QCOMPARE(svg, modMisc::svgMarkup(form.editor.store(), {400, 300}, "photo.png"));
        QVERIFY(svg.startsWith("<!-- "));
        // Map order; the circle under the rectangle and the no-link area over the circle are
        // cut by what lies before them.
        QStringList order;
        // Parsing starts behind the leading comment that the check above has just confirmed.
        QXmlStreamReader xml(svg.mid(svg.indexOf("-->") + 3));
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() != QLatin1String("svg")
                && xml.name() != QLatin1String("title"))
                order << xml.name().toString() + (xml.name() == QLatin1String("a") ? " " + xml.attributes().value("href").toString() : QString());
        }
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        // The uncut rectangle and triangle keep their own elements, while the two cut shapes
        // become paths. The second path has no "a" before it, as that area has no link.
        QCOMPARE(order, QStringList({"image", "a r.html", "rect", "a c.html", "path", "path", "a p.html", "polygon"}));

        const QString browser = QStandardPaths::findExecutable("chromium");
        if (browser.isEmpty())
            QSKIP("chromium is not installed");
        QString page = "<!DOCTYPE html><html><body style=\"margin: 0\">\n"
                       "<img id=\"pic\" src=\"photo.png\" width=\"400\" height=\"300\" usemap=\"#imapa\" "
                       "style=\"display: block\">\n"
            + form.mapMarkup() + "\n";
        // The script scales each grid point by SVG width over picture width, here 1, 0.5 and 0.3:
        // the point 121.5,61.5 is looked up at 36.45,18.45 in the narrowest SVG.
        for (int width : {400, 200, 120})
            page += "<div style=\"width: " + QString::number(width) + "px\">" + svg + "</div>\n";
        // The script runs as soon as the parser reaches it, so the SVGs and the element that takes
        // the result must come first.
        page += "<pre id=\"hits\"></pre>\n" + QString(hitScript) + "\n</body></html>\n";
        const QString pagePath = dir.filePath("page.html");
        QFile file(pagePath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(page.toUtf8());
        file.close();

        QProcess chromium;
        // The window has to hold the picture and all three SVGs, about 840 pixels in height,
        // because elementFromPoint() gives null outside the viewport. The dumped DOM includes the
        // text the script wrote.
        chromium.start(browser, {"--headless", "--no-sandbox", "--disable-gpu", "--window-size=1200,1400",
                                 "--user-data-dir=" + dir.filePath("profile"), "--virtual-time-budget=5000",
                                 "--dump-dom", "file://" + pagePath});
        QVERIFY(chromium.waitForFinished(60000));
        const QString dom = QString::fromUtf8(chromium.readAllStandardOutput());
        const QRegularExpressionMatch hits = QRegularExpression("<pre id=\"hits\">([^<]*)</pre>").match(dom);
        QVERIFY2(hits.hasMatch(), qPrintable(dom.left(400)));
        // The grid has 67 by 50 points, so 10050 for three widths, and "most points" needs more
        // than 9045 of them clear of outlines. This keeps the test from passing on a handful of
        // points. The dash stands for places without a link and sorts before the letters; finding
        // all three links shows that every linked shape was hit.
        QCOMPARE(hits.captured(1), QString("3 widths; most points; found - c.html p.html r.html; same everywhere"));
    }
};

// Widgets are shown here, so this test needs a full QApplication.
QTEST_MAIN(tst_CopySvg)
#include "tst_copysvg.moc"
