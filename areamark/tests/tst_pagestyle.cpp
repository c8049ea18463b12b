/*
 * Checks that a map written back into a page keeps the style of the markup it came from, and that
 * XHTML stays well-formed. open() reads the first map of a page into a place and a store of
 * shapes; writtenBack() edits that store by small text steps, rewrites the map element and puts it
 * back into the page, which the tests compare byte by byte. areaStyle() and xhtmlByName() look at
 * the detected style itself, without writing. xmlError() parses a page as XML, and
 * xhtmlInChromium() has a browser do the same.
 */
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QXmlStreamReader>

#include "modmap.h"
#include "modpagemap.h"

using namespace modMap;
using modPageMap::AreaStyle;

namespace {

// A documentation generator's XHTML page: an XML declaration, self-closed areas with " />".
const QByteArray generatorXhtml =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" \"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">\n"
    "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>Graph</title></head><body>\n"
    "<div><img src=\"graph.png\" usemap=\"#graph\" alt=\"Graph\" /></div>\n"
    "<map name=\"graph\" id=\"graph\">\n"
    "  <area shape=\"rect\" coords=\"5,5,80,30\" href=\"a.html\" alt=\"A\" />\n"
    "</map>\n"
    "</body></html>\n";

// A blog engine's XHTML template with an empty map, nothing but xmlns to tell.
const QByteArray emptyXhtml =
    "<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"en\"><head><title>Map</title></head><body>\n"
    "<p><img src=\"m.png\" usemap=\"#m\" alt=\"m\" /></p>\n"
    "<map id=\"m\" name=\"m\">\n"
    "</map>\n"
    "</body></html>\n";

struct Opened
{
    MapPlace place;
    ShapeStore store;
};

// A page without a picture map gives an Opened with nothing filled in; areaStyle() tells that case
// by place.start. Just the first map of the page is read.
Opened open(const QByteArray &page)
{
    Opened opened;
    const QList<PictureMap> pictures = pictureMaps(page);
    if (pictures.isEmpty())
        return opened;
    opened.place = pictures.first().place;
    modPageMap::takeAreas(opened.store, opened.place);
    return opened;
}

Shape rectangle(int x1, int y1, int x2, int y2, const QString &link, const QString &alt = QString())
{
    Shape shape;
    shape.kind = ShapeKind::Rectangle;
    shape.rect = RectShape{qint16(x1), qint16(y1), qint16(x2), qint16(y2), true};
    shape.link = link;
    shape.alt = alt;
    return shape;
}

// The page back after the edits: "delete N", or a rectangle drawn ("draw" with its link).
QByteArray writtenBack(const QByteArray &page, const QStringList &edits)
{
    Opened opened = open(page);
    // Steps run in order on the same store, so the number in a later "delete" counts the shapes
    // left by the steps before it.
    for (const QString &step : edits) {
        // "delete " is 7 characters long, so mid(7) is the number. "unlink" clears the link of the
        // first shape, and whatever else is given counts as a drawing, put in after the last
        // shape. For "draw b.html B" the link is b.html and the alternative text B; "draw
        // Nothing", with two blanks, has an empty second section and so no link. The alternative
        // text is the whole rest and may hold blanks itself.
        if (step.startsWith("delete "))
            modMisc::removeShape(opened.store, step.mid(7).toInt());
        else if (step == "unlink") {
            Shape shape = modMisc::shapeAt(opened.store, 0);
            shape.link.clear();
            modMisc::replaceShape(opened.store, 0, shape);
        } else
            modMisc::insertShape(opened.store, opened.store.shapeCount, rectangle(20, 30, 60, 70, step.section(' ', 1, 1),
                                                                                   step.section(' ', 2)));
    }
    const modPageMap::Rewritten rewritten = modPageMap::rewriteMap(opened.place, opened.store);
    const Replaced replaced = replaceElement(page, opened.place, rewritten.element);
    // A refused replacement comes back as its problem text, so a failing comparison shows the
    // reason in place of the page.
    return replaced.ok() ? replaced.page : replaced.problem.toUtf8();
}

// Empty for well-formed XML. atEnd() also turns true at an error, so the loop stops at the first
// one and its line is reported.
QString xmlError(const QByteArray &page)
{
    QXmlStreamReader reader(page);
    while (!reader.atEnd())
        reader.readNext();
    return reader.hasError() ? QString("line %1: %2").arg(reader.lineNumber()).arg(reader.errorString()) : QString();
}

} // namespace

class tst_PageStyle : public QObject
{
    Q_OBJECT
private slots:
    // The style a new area takes from the map's last area.
    void areaStyle_data()
    {
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<QByteArray>("element");
        QTest::addColumn<bool>("upperNames");
        QTest::addColumn<bool>("upperShape");
        QTest::addColumn<QByteArray>("quote");
        QTest::addColumn<bool>("quoteShape");
        QTest::addColumn<QByteArray>("close");
        // The map's one area has its shape in quotes and a blank before the slash, and a new area
        // is expected to copy both.
        QTest::newRow("XHTML generator") << generatorXhtml << QByteArray("area") << false << false << QByteArray("\"") << true
                                         << QByteArray(" />");
        // There is no area to copy here, so the xmlns on the html element has to decide for quoted
        // shapes and the " />" end.
        QTest::newRow("empty XHTML map") << emptyXhtml << QByteArray("area") << false << false << QByteArray("\"") << true
                                         << QByteArray(" />");
        QTest::newRow("empty HTML map: mapMarkup's form")
            << QByteArray("<img src=a.gif usemap=#m><map name=m></map>") << QByteArray("area") << false << false
            << QByteArray("\"") << false << QByteArray(">");
        QTest::newRow("FrontPage, upper case, bare shape")
            << QByteArray("<IMG SRC=a.gif USEMAP=\"#m\"><MAP NAME=\"m\"><AREA SHAPE=RECT COORDS=\"1,2,3,4\" HREF=\"a.htm\"></MAP>")
            << QByteArray("AREA") << true << true << QByteArray("\"") << false << QByteArray(">");
        // The end is copied as it stands, without a blank before the slash; a fixed " />" would
        // fail this row.
        QTest::newRow("PHP template, apostrophes, self-closed without a blank")
            << QByteArray("<img src='a.gif' usemap='#m'><map name='m'><area shape='circle' coords='1,2,3' href='a.php'/></map>")
            << QByteArray("area") << false << false << QByteArray("'") << true << QByteArray("/>");
        // With no shape attribute to copy, the quotes around the other values decide that a shape
        // is quoted too.
        QTest::newRow("no shape attribute, every value quoted")
            << QByteArray("<img src=a.gif usemap=#m><map name=m><area coords=\"1,2,3,4\" href=\"a.htm\"></map>")
            << QByteArray("area") << false << false << QByteArray("\"") << true << QByteArray(">");
        // The element's name keeps its mixed case, yet Area and Shape do not count as upper case.
        // No value has a quote to copy, so the double quote is expected for values that need one,
        // while the shape stays bare.
        QTest::newRow("all bare")
            << QByteArray("<img src=a.gif usemap=#m><map name=m><Area Shape=rect coords=1,2,3,4 href=a.htm></map>")
            << QByteArray("Area") << false << false << QByteArray("\"") << false << QByteArray(">");
    }
    void areaStyle()
    {
        QFETCH(QByteArray, page);
        QFETCH(QByteArray, element);
        QFETCH(bool, upperNames);
        QFETCH(bool, upperShape);
        QFETCH(QByteArray, quote);
        QFETCH(bool, quoteShape);
        QFETCH(QByteArray, close);
        const Opened opened = open(page);
        QVERIFY(opened.place.start >= 0);
        const AreaStyle style = modPageMap::areaStyle(opened.place);
        QCOMPARE(style.element, element);
        QCOMPARE(style.upperNames, upperNames);
        QCOMPARE(style.upperShape, upperShape);
        // The style holds its quote as one character; the column is a QByteArray, so it is made
        // into a string of length 1.
        QCOMPARE(QByteArray(1, style.quote), quote);
        QCOMPARE(style.quoteShape, quoteShape);
        QCOMPARE(style.close, close);
    }

    // A page served as XHTML by its name alone gets XHTML's areas in an empty map.
    void xhtmlByName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("close");
        QTest::newRow(".xhtml") << "templates/map.xhtml" << QByteArray(" />");
        QTest::newRow(".XHTML") << "MAP.XHTML" << QByteArray(" />");
        QTest::newRow(".html") << "map.html" << QByteArray(">");
    }
    void xhtmlByName()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, close);
        // The page's bytes are the same in each row. Its img ends in "/>", but the map.html row
        // still expects ">", so that slash alone must not make a page XHTML.
        const OpenedPage opened = openPage("<img src=\"m.png\" usemap=\"#m\" alt=\"\"/><map name=\"m\"></map>", name);
        QCOMPARE(opened.pictures.size(), 1);
        QCOMPARE(opened.note, QString());
        QCOMPARE(modPageMap::areaStyle(opened.pictures.first().place).close, close);
    }

    // XHTML pages stay well-formed XML whatever is drawn, deleted or unlinked.
    void xhtmlStaysXml_data()
    {
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<QStringList>("edits");
        QTest::addColumn<QByteArray>("expected");
        // The replacement works on a copy, since the rows share the constant page. "</map>" stands
        // in it once, and the new line takes the two blanks of indentation from the area above it.
        QTest::newRow("a drawn area in the areas' style")
            << generatorXhtml << QStringList{"draw b.html B"}
            << QByteArray(generatorXhtml).replace("</map>", "  <area shape=\"rect\" coords=\"20,30,60,70\" href=\"b.html\" alt=\"B\" />\n</map>");
        // XML has no attributes without a value, so a shape without a link needs nohref="nohref"
        // where HTML takes a bare nohref.
        QTest::newRow("a no-link area drawn")
            << generatorXhtml << QStringList{"draw  Nothing"}
            << QByteArray(generatorXhtml).replace("</map>", "  <area shape=\"rect\" coords=\"20,30,60,70\" nohref=\"nohref\" alt=\"Nothing\" />\n</map>");
        QTest::newRow("a link taken away")
            << generatorXhtml << QStringList{"unlink"} << QByteArray(generatorXhtml).replace("href=\"a.html\"", "nohref=\"nohref\"");
        // In an XML attribute value & and < must be written as references, while > may stand as it
        // is. So y=<2> becomes y=&lt;2>.
        QTest::newRow("a link with & and <")
            << generatorXhtml << QStringList{"draw b.html?x=1&y=<2> Me & you"}
            << QByteArray(generatorXhtml).replace("</map>", "  <area shape=\"rect\" coords=\"20,30,60,70\" href=\"b.html?x=1&amp;y=&lt;2>\" alt=\"Me &amp; you\" />\n</map>");
        // No area gives an indentation here, so the new line starts at the margin.
        QTest::newRow("into an empty map")
            << emptyXhtml << QStringList{"draw a.html A"}
            << QByteArray(emptyXhtml).replace("</map>", "<area shape=\"rect\" coords=\"20,30,60,70\" href=\"a.html\" alt=\"A\" />\n</map>");
    }
    void xhtmlStaysXml()
    {
        QFETCH(QByteArray, page);
        QFETCH(QStringList, edits);
        QFETCH(QByteArray, expected);
        // The page is parsed before the edits as well, so an error found afterwards comes from the
        // rewriting and not from the test's own text.
        QCOMPARE(xmlError(page), QString());
        const QByteArray written = writtenBack(page, edits);
        QCOMPARE(written, expected);
        // Reached only when the bytes match, so this also proves the expected text in the data row
        // to be well-formed.
        QCOMPARE(xmlError(written), QString());
    }

    // Chromium loads the page written as application/xhtml+xml, with every area.
    void xhtmlInChromium()
    {
        const QString chromium = QStandardPaths::findExecutable("chromium");
        if (chromium.isEmpty())
            QSKIP("chromium is not installed (scripts/setup installs it)");
        QByteArray page = writtenBack(generatorXhtml, {"draw b.html B", "draw  Nothing"});
        // In a page parsed as XML the script's text is markup too, so it is kept free of < and &,
        // which would end the parse with an error.
        page.replace("</body>", "<pre id=\"out\"></pre><script>document.getElementById('out').textContent = "
                                "'areas ' + document.getElementsByTagName('area').length;</script></body>");
        QTemporaryDir web;
        // For a local file Chromium goes by the name's ending, and .xhtml selects its XML parser.
        // Under .html the lenient HTML parser would hide a malformed page.
        QFile file(web.filePath("graph.xhtml"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(page);
        // Closing writes out what is still buffered, so the browser started next reads the whole
        // page.
        file.close();
        QProcess browser;
        browser.start(chromium, {"--headless", "--no-sandbox", "--disable-gpu", "--dump-dom",
                                 QUrl::fromLocalFile(file.fileName()).toString()});
        QVERIFY(browser.waitForFinished(120000));
        const QByteArray dom = browser.readAllStandardOutput();
        // On malformed XML Chromium puts a parsererror element into the document it shows, and the
        // dump would hold that name.
        QVERIFY2(!dom.contains("parsererror"), dom.constData());
        // The page's own area and the two drawn ones. The script's source is in the dump as well,
        // but there a quote follows "areas ", so only the computed text can match.
        QVERIFY2(dom.contains("areas 3"), dom.constData());
    }

    // Deleting an area and drawing one leaves no empty line, wherever the area stood.
    void noEmptyLine_data()
    {
        QTest::addColumn<QByteArray>("map");
        QTest::addColumn<QByteArray>("expected");
        // The map has no area left when the new one is drawn, yet the shape comes out in quotes as
        // the deleted one had it. In an HTML map empty from the start it would be bare, so the
        // style must come from the page as it was read.
        QTest::newRow("the area on the end tag's line")
            << QByteArray("<map name=\"m\">\r\n<area shape=\"rect\" coords=\"1,1,9,9\" href=\"old.html\"></map>")
            << QByteArray("<map name=\"m\">\r\n<area shape=\"rect\" coords=\"20,30,60,70\" href=\"new.html\"></map>");
        QTest::newRow("indented, on the end tag's line")
            << QByteArray("<map name=\"m\">\n    <area shape=rect coords=\"1,1,9,9\" href=\"old.html\"></map>")
            << QByteArray("<map name=\"m\">\n    <area shape=rect coords=\"20,30,60,70\" href=\"new.html\"></map>");
        // The deleted area shared the start tag's line and had a line break after it. The new one
        // goes on a line of its own, with a single break on either side.
        QTest::newRow("the area on the start tag's line")
            << QByteArray("<map name=\"m\"><area shape=rect coords=\"1,1,9,9\" href=\"old.html\">\n</map>")
            << QByteArray("<map name=\"m\">\n<area shape=rect coords=\"20,30,60,70\" href=\"new.html\">\n</map>");
        // A map without line breaks gets none from the edit.
        QTest::newRow("a map on one line")
            << QByteArray("<map name=\"m\"><area shape=rect coords=\"1,1,9,9\" href=\"old.html\"></map>")
            << QByteArray("<map name=\"m\"><area shape=rect coords=\"20,30,60,70\" href=\"new.html\"></map>");
    }
    void noEmptyLine()
    {
        QFETCH(QByteArray, map);
        QFETCH(QByteArray, expected);
        // The text around the map is compared too, so a line break lost or added next to the map
        // element fails the row.
        const QByteArray page = "<p><img src=\"m.gif\" usemap=\"#m\">\n" + map + "\n</p>\n";
        QCOMPARE(writtenBack(page, {"delete 0", "draw new.html"}), "<p><img src=\"m.gif\" usemap=\"#m\">\n" + expected + "\n</p>\n");
    }
};

// These tests create no widgets, so a core application without a display is enough. QProcess works
// with it as well.
QTEST_GUILESS_MAIN(tst_PageStyle)
#include "tst_pagestyle.moc"
