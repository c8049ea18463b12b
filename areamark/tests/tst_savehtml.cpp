/*
 * Runs the command that puts an image map into an existing HTML page on real files in temporary
 * folders, then compares the page byte for byte. Dialogs are answered through testDouble: a test
 * queues the chosen file, and a Yes or No where a question is expected, before the command runs,
 * and afterwards reads back the boxes shown and the clipboard. The first tests set page texts
 * against the expected text and map name; the later ones cover how the file gets written, with
 * permissions, ownership, links, mounts, full disks and size limits. Folder listings taken before
 * and after reveal leftover files.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include "areamark.h"
#include "modpage.h"
#include "pagefiles.h"
#include "testdouble.h"

#include <csignal>

#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace toolkit;
using namespace pageFiles;

namespace {

// The HTML form of the rectangle that saveIntoPage sets up, with shape unquoted and the tag not
// closed. The two must be changed together, since the expected pages are built from this text.
const QByteArray area = "<area shape=rect coords=\"1,2,3,4\" href=\"a.htm\">";

// The into-HTML command on the chosen page, as the form runs it with a map of the one area;
// gives the map name the form keeps.
QString saveIntoPage(const QString &pagePath, const QString &imagePath, const QString &mapName)
{
    // Each call makes a fresh form, so nothing but the returned name carries over from one run to
    // the next.
    Areamark form;
    form.setMap({{ShapeKind::Rectangle, {1, 2, 3, 4}, "a.htm", ""}});
    form.imagePath = imagePath;
    form.mapName = mapName;
    // The answer has to be queued before the command starts, because the command asks for the file
    // while it runs.
    testDouble::answerFile(pagePath);
    form.mnuFileSaveHTML_Click();
    return form.mapName;
}

// The lines a map adds in front of an end of body.
QByteArray map(const QByteArray &name, const QByteArray &end = "\r\n")
{
    // The leading line end gives an empty line above the map when the text before it is already a
    // complete line. The block therefore adds four lines: the empty one, the opening tag, the area
    // and the closing tag.
    return end + "<map name=\"" + name + "\">" + end + area + end + "</map>" + end;
}

// Compared as a whole, so the two blanks after "reference" and the bare CR count. pages() also
// tells by this text which boxes must offer Yes and No.
const QString question = "Didn't find the image reference  (it should be in the same folder or in a folder below the "
                         "HTML file).\rPaste map anyway and copy the map-name to clipboard?";

// Builds a page of fillers + 2 lines, each ended by CR LF: 1998 fillers give 2000 lines, 1999 give
// 2001.
QByteArray lines(const QByteArray &first, int fillers, const QByteArray &last)
{
    // The first line ends in CR LF, which is also the line end a map put into this page is
    // expected to take.
    QByteArray page = first + "\r\n";
    for (int i = 0; i < fillers; ++i)
        page += "<p>filler line</p>\r\n";
    return page + last + "\r\n";
}

// A page of exactly three 4 KiB blocks, as it is and with the map, which needs a fourth.
const QByteArray paragraph = "<p>" + QByteArray(3 * 4096 - 39, 'p') + "</p>\r\n";
// The 39 bytes left out of the paragraph are the rest of the page: 21 for the image line, 9 for
// the tags and line end of the paragraph, 9 for the end of body. The sum is 12288 bytes, so a
// single byte more needs another block.
const QByteArray threeBlocks = "<img src=\"pic.gif\">\r\n" + paragraph + "</body>\r\n";
// The attribute adds 16 bytes and the map 79, so the page grows from 12288 to 12383 bytes and
// reaches into a fourth block.
const QByteArray threeBlocksMapped =
    "<img src=\"pic.gif\" usemap=\"#imapa\">\r\n" + paragraph + map("imapa") + "</body>\r\n";

} // namespace

class tst_SaveHtml : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls init and cleanup around each data row too, not just around each test function.
    // The tests compare the whole list of messages, so a row must not see those of the row before.
    void init() { testDouble::enable(); }
    void cleanup() { testDouble::disable(); }

    void pages_data()
    {
        QTest::addColumn<QString>("pageFile");
        QTest::addColumn<QString>("imageFile");
        QTest::addColumn<QString>("mapName");
        QTest::addColumn<QByteArray>("page");
        // Yes or No for the question whether to paste anyway; empty where the question must not
        // come up, and then no answer is queued.
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<QString>("expectedName");
        // The texts of all message boxes in order; an empty list means that the command has to
        // finish without showing one.
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("clipboard");

        const QString none;
        const QString attrA = "usemap=\"#imapa\"";
        const QString tooLong = "Interrupted (file exceeds 2000 lines)";

        // The basic case: the attribute goes right behind the src value, and the map in front of
        // the line that holds the end of body.
        QTest::newRow("same folder")
            << "index.htm" << "pic.gif" << "imapa" << QByteArray("<body>\r\n<img src=\"pic.gif\">\r\n</body>\r\n")
            << none << "<body>\r\n<img src=\"pic.gif\" usemap=\"#imapa\">\r\n" + map("imapa") + "</body>\r\n"
            << "imapa" << QStringList() << none;
        // The reference is the picture's path relative to the page's folder, here img/pic.gif. Tag
        // and attribute names match in either case and keep their spelling, and the added
        // attribute is quoted even where src is not.
        QTest::newRow("subfolder, unquoted upper-case SRC")
            << "index.htm" << "img/pic.gif" << "imapa" << QByteArray("<IMG SRC=img/pic.gif border=0>\r\n</BODY>\r\n")
            << none << "<IMG SRC=img/pic.gif usemap=\"#imapa\" border=0>\r\n" + map("imapa") + "</BODY>\r\n"
            << "imapa" << QStringList() << none;
        // A src in single quotes does not count as a reference. After No the page must be byte for
        // byte what it was, and the name stays.
        QTest::newRow("single quotes not found, No")
            << "index.htm" << "pic.gif" << "imapa" << QByteArray("<img src='pic.gif'>\r\n</body>\r\n") << "No"
            << QByteArray("<img src='pic.gif'>\r\n</body>\r\n") << "imapa" << QStringList{question} << none;
        // The reference is compared as text, so ./pic.gif is not pic.gif although both name the
        // same file. After Yes the map goes in, the image tag stays as it is, and the attribute to
        // paste by hand is on the clipboard.
        QTest::newRow("leading ./ not found, Yes")
            << "index.htm" << "pic.gif" << "imapa" << QByteArray("<img src=\"./pic.gif\">\r\n</body>\r\n") << "Yes"
            << "<img src=\"./pic.gif\">\r\n" + map("imapa") + "</body>\r\n" << "imapa" << QStringList{question}
            << attrA;
        QTest::newRow("blanks around = not found")
            << "index.htm" << "pic.gif" << "imapa" << QByteArray("<img src = \"pic.gif\">\r\n</body>\r\n") << "No"
            << QByteArray("<img src = \"pic.gif\">\r\n</body>\r\n") << "imapa" << QStringList{question} << none;
        // The picture lies outside the page's folder, so neither tag may be taken: ../pic.gif is
        // not searched for, and plain pic.gif would name sub/pic.gif, another file.
        QTest::newRow("picture in the parent folder")
            << "sub/index.htm" << "pic.gif" << "imapa"
            << QByteArray("<img src=\"../pic.gif\">\r\n<img src=\"pic.gif\">\r\n</body>\r\n") << "Yes"
            << "<img src=\"../pic.gif\">\r\n<img src=\"pic.gif\">\r\n" + map("imapa") + "</body>\r\n" << "imapa"
            << QStringList{question} << attrA;
        // A name the page already uses is moved on by its last letter. The old usemap stays behind
        // the new one; HTML parsers keep the first of two attributes with the same name, so the
        // new map is the one in effect.
        QTest::newRow("page holds imapa")
            << "index.htm" << "pic.gif" << "imapa"
            << QByteArray("<img src=\"pic.gif\" usemap=\"#imapa\">\r\n</body>\r\n") << none
            << "<img src=\"pic.gif\" usemap=\"#imapb\" usemap=\"#imapa\">\r\n" + map("imapb") + "</body>\r\n"
            << "imapb" << QStringList() << none;
        // The next name can be taken as well: imapa gives way to imapb, which is also in use, and
        // so to imapc.
        QTest::newRow("page holds imapa, then imapb")
            << "index.htm" << "pic.gif" << "imapa"
            << QByteArray("<img src=\"a.gif\" usemap=\"#imapa\">\r\n<img src=\"pic.gif\" usemap=\"#imapb\">\r\n"
                          "</body>\r\n")
            << none
            << "<img src=\"a.gif\" usemap=\"#imapa\">\r\n<img src=\"pic.gif\" usemap=\"#imapc\" usemap=\"#imapb\">\r\n"
                   + map("imapc") + "</body>\r\n"
            << "imapc" << QStringList() << none;
        // The order matters here. One pass down the page starting with imapa would pass over
        // imapb, step to imapb at the second line and end on a name in use; the expected imapc
        // needs each new name checked against the whole page.
        QTest::newRow("imapb above imapa")
            << "index.htm" << "pic.gif" << "imapa"
            << QByteArray("<img src=\"b.gif\" usemap=\"#imapb\">\r\n<img src=\"a.gif\" usemap=\"#imapa\">\r\n"
                          "<img src=\"pic.gif\">\r\n</body>\r\n")
            << none
            << "<img src=\"b.gif\" usemap=\"#imapb\">\r\n<img src=\"a.gif\" usemap=\"#imapa\">\r\n"
               "<img src=\"pic.gif\" usemap=\"#imapc\">\r\n" + map("imapc") + "</body>\r\n"
            << "imapc" << QStringList() << none;
        // The limit counts the lines of the page as read, not as written: 2000 lines are accepted
        // although the map brings the result to 2004.
        QTest::newRow("exactly 2000 lines")
            << "index.htm" << "pic.gif" << "imapa" << lines("<img src=\"pic.gif\">", 1998, "</body>") << none
            << lines("<img src=\"pic.gif\" usemap=\"#imapa\">", 1998, map("imapa") + "</body>") << "imapa"
            << QStringList() << none;
        // One line over the limit leaves the page as it was. The page holds imapa already, so the
        // unchanged name also shows that a refused page does not move the name on.
        QTest::newRow("2001 lines")
            << "index.htm" << "pic.gif" << "imapa" << lines("<img src=\"pic.gif\" usemap=\"#imapa\">", 1999, "</body>")
            << none << lines("<img src=\"pic.gif\" usemap=\"#imapa\">", 1999, "</body>") << "imapa"
            << QStringList{tooLong} << none;
        // With no line in the page there is no line end to copy, and the map falls back to CR LF.
        QTest::newRow("empty page, Yes") << "index.htm" << "pic.gif" << "imapa" << QByteArray() << "Yes"
                                         << map("imapa") << "imapa" << QStringList{question} << attrA;
        QTest::newRow("empty page, No") << "index.htm" << "pic.gif" << "imapa" << QByteArray() << "No"
                                        << QByteArray() << "imapa" << QStringList{question} << none;
        // The map goes in front of the whole line with the end of body, not in front of the tag
        // itself, so here it lands above the image.
        QTest::newRow("reference and end of body on one line")
            << "index.htm" << "pic.gif" << "imapa" << QByteArray("<p>\r\n<img src=\"pic.gif\"></body>\r\n") << none
            << "<p>\r\n" + map("imapa") + "<img src=\"pic.gif\" usemap=\"#imapa\"></body>\r\n" << "imapa"
            << QStringList() << none;
        // Without an end of body the map goes behind the last line, even behind the end of html.
        QTest::newRow("no end of body")
            << "index.htm" << "pic.gif" << "imapa" << QByteArray("<img src=\"pic.gif\">\r\n</html>\r\n") << none
            << "<img src=\"pic.gif\" usemap=\"#imapa\">\r\n</html>\r\n" + map("imapa") << "imapa" << QStringList()
            << none;
        // The unfinished last line is completed with the page's own line end first; otherwise the
        // map's leading line end would only finish that line and the empty line above the map
        // would be missing.
        QTest::newRow("no end of body, LF page, last line without line end")
            << "index.htm" << "pic.gif" << "imapa" << QByteArray("<p>\n<img src=pic.gif>\n<p>the end") << none
            << "<p>\n<img src=pic.gif usemap=\"#imapa\">\n<p>the end\n" + map("imapa", "\n") << "imapa"
            << QStringList() << none;
        QTest::newRow("no end of body, CR page")
            << "index.htm" << "pic.gif" << "imapa" << QByteArray("<img src=pic.gif>\r<p>\r") << none
            << "<img src=pic.gif usemap=\"#imapa\">\r<p>\r" + map("imapa", "\r") << "imapa" << QStringList()
            << none;
        // A page without a line end gives nothing to copy, so both the completed line and the map
        // take CR LF.
        QTest::newRow("no end of body, one line without line end")
            << "index.htm" << "pic.gif" << "imapa" << QByteArray("<img src=\"pic.gif\">") << none
            << "<img src=\"pic.gif\" usemap=\"#imapa\">\r\n" + map("imapa") << "imapa" << QStringList() << none;
        QTest::newRow("no end of body, name moved on")
            << "index.htm" << "pic.gif" << "imapa" << QByteArray("<img src=pic.gif usemap=\"#imapa\">\r\n") << none
            << "<img src=pic.gif usemap=\"#imapb\" usemap=\"#imapa\">\r\n" + map("imapb") << "imapb"
            << QStringList() << none;
        QTest::newRow("no end of body, No")
            << "index.htm" << "pic.gif" << "imapa" << QByteArray("<img src=other.gif>\r\n") << "No"
            << QByteArray("<img src=other.gif>\r\n") << "imapa" << QStringList{question} << none;
        // An end of body on an unfinished last line still gets the map in front of it, and the
        // line itself is written with a line end.
        QTest::newRow("last line without line end")
            << "index.htm" << "pic.gif" << "imapa" << QByteArray("<img src=\"pic.gif\">\n</body>") << none
            << "<img src=\"pic.gif\" usemap=\"#imapa\">\n" + map("imapa", "\n") + "</body>\n" << "imapa"
            << QStringList() << none;
        QTest::newRow("one line without line end")
            << "index.htm" << "pic.gif" << "imapa" << QByteArray("<img src=pic.gif></body>") << none
            << map("imapa") + "<img src=pic.gif usemap=\"#imapa\"></body>\r\n" << "imapa" << QStringList() << none;
        QTest::newRow("LF page")
            << "index.htm" << "pic.gif" << "imapa" << QByteArray("<p>\n<img src=\"pic.gif\">\n</body>\n") << none
            << "<p>\n<img src=\"pic.gif\" usemap=\"#imapa\">\n" + map("imapa", "\n") + "</body>\n" << "imapa"
            << QStringList() << none;
        // A lone CR ends a line too. If it did not, the whole page would be one line and the map
        // would land at its top.
        QTest::newRow("CR page")
            << "index.htm" << "pic.gif" << "imapa" << QByteArray("<p>\r<img src=\"pic.gif\">\r</body>\r") << none
            << "<p>\r<img src=\"pic.gif\" usemap=\"#imapa\">\r" + map("imapa", "\r") + "</body>\r" << "imapa"
            << QStringList() << none;
        // Existing lines keep the ends they have. What is added, the map and the end of the
        // unfinished last line, takes that of the first line, here CR LF, although the lines next
        // to the map end in LF and CR.
        QTest::newRow("mixed, first line CR LF")
            << "index.htm" << "pic.gif" << "imapa" << QByteArray("<p>\r\n<img src=pic.gif>\n</body>\r</html>")
            << none << "<p>\r\n<img src=pic.gif usemap=\"#imapa\">\n" + map("imapa") + "</body>\r</html>\r\n"
            << "imapa" << QStringList() << none;
        // The reverse case: the first line ends in LF, so the map does too, between two lines that
        // end in CR LF.
        QTest::newRow("mixed, first line LF")
            << "index.htm" << "pic.gif" << "imapa" << QByteArray("<p>\n<img src=pic.gif>\r\n</body>\r\n") << none
            << "<p>\n<img src=pic.gif usemap=\"#imapa\">\r\n" + map("imapa", "\n") + "</body>\r\n" << "imapa"
            << QStringList() << none;
        // The byte order mark has to stay at the very start, and a path with a letter outside
        // ASCII has to be found in the UTF-8 bytes of the page.
        QTest::newRow("UTF-8 page and path")
            << "index.htm" << "bilder/straße.gif" << "imapa"
            << QByteArray("\xEF\xBB\xBF<p>Grüße – 東京</p>\n<img src=\"bilder/straße.gif\" alt=\"Straße\">\n"
                          "</body>\n")
            << none
            << "\xEF\xBB\xBF<p>Grüße – 東京</p>\n<img src=\"bilder/straße.gif\" usemap=\"#imapa\" "
               "alt=\"Straße\">\n" + map("imapa", "\n") + "</body>\n"
            << "imapa" << QStringList() << none;
        // The bytes E9 and FF here are not valid UTF-8. Decoding the page to text and encoding it
        // again would replace them, so they show that the untouched parts keep their bytes.
        QTest::newRow("bytes that are not UTF-8 stay")
            << "index.htm" << "pic.gif" << "imapa"
            << QByteArray("<p>caf\xE9 \xFF</p>\r\n<img src=pic.gif>\r\n</body>\r\n")
            << none << "<p>caf\xE9 \xFF</p>\r\n<img src=pic.gif usemap=\"#imapa\">\r\n" + map("imapa") + "</body>\r\n"
            << "imapa" << QStringList() << none;
        // An unquoted value has to end where the file name ends. In pic.gif.bak it goes on, so
        // that tag is left alone; in pic.gif/> it ends at the slash, and the attribute goes in
        // front of the slash.
        QTest::newRow("pic.gif.bak is not cut open")
            << "index.htm" << "pic.gif" << "imapa" << QByteArray("<img src=pic.gif.bak>\r\n<img src=pic.gif/>\r\n")
            << none << "<img src=pic.gif.bak>\r\n<img src=pic.gif usemap=\"#imapa\"/>\r\n" + map("imapa") << "imapa"
            << QStringList() << none;
        QTest::newRow("only pic.gif.bak")
            << "index.htm" << "pic.gif" << "imapa" << QByteArray("<img src=pic.gif.bak>\r\n</body>\r\n") << "No"
            << QByteArray("<img src=pic.gif.bak>\r\n</body>\r\n") << "imapa" << QStringList{question} << none;
        // Two rules in one page: on each line the first reference gets the attribute and a second
        // one on the same line stays as it is, and each end of body gets its own copy of the map.
        // The tab behind the src value is kept after the new attribute.
        QTest::newRow("every reference, every end of body")
            << "index.htm" << "pic.gif" << "imapa"
            << QByteArray("<img src=\"pic.gif\"><img src=\"pic.gif\">\r\n</body>\r\n<img\tsrc=pic.gif\tid=2>\r\n"
                          "</BODY>\r\n")
            << none
            << "<img src=\"pic.gif\" usemap=\"#imapa\"><img src=\"pic.gif\">\r\n" + map("imapa")
                   + "</body>\r\n<img\tsrc=pic.gif usemap=\"#imapa\"\tid=2>\r\n" + map("imapa") + "</BODY>\r\n"
            << "imapa" << QStringList() << none;
    }
    void pages()
    {
        QFETCH(QString, pageFile);
        QFETCH(QString, imageFile);
        QFETCH(QString, mapName);
        QFETCH(QByteArray, page);
        QFETCH(QString, answer);
        QFETCH(QByteArray, expected);
        QFETCH(QString, expectedName);
        QFETCH(QStringList, messages);
        QFETCH(QString, clipboard);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString pagePath = dir.filePath(pageFile);
        // Needed for the row whose page lies in a subfolder; for the others the folder exists
        // already.
        QVERIFY(QDir().mkpath(QFileInfo(pagePath).path()));
        QVERIFY(writeAll(pagePath, page));
        // Listed after the page is written and before the command runs, so the comparison at the
        // end shows just what the command left behind.
        const QStringList entries = entriesOf(QFileInfo(pagePath).path());
        if (!answer.isEmpty())
            testDouble::answerMessage(answer == "Yes" ? Answer::Yes : Answer::No);

        // No picture is created here: the command works from the picture's path alone.
        const QString kept = saveIntoPage(pagePath, dir.filePath(imageFile), mapName);

        QCOMPARE(readAll(pagePath), expected);
        QCOMPARE(kept, expectedName);
        QCOMPARE(testDouble::messages(), messages);
        // The question needs Yes and No, while the message about too many lines can only be
        // acknowledged.
        for (const testDouble::Shown &box : testDouble::shown(testDouble::Kind::MessageBox)) {
            QCOMPARE(box.title, QString("Areamark"));
            QCOMPARE(box.buttons, box.text == question ? Buttons::YesNo : Buttons::Ok);
        }
        QCOMPARE(testDouble::clipboard(), clipboard);
        // No temporary file is left beside the page.
        QCOMPARE(entriesOf(QFileInfo(pagePath).path()), entries);
    }

    // An XHTML page gets a map its XML parser takes: quoted, self-closed, escaped; the rest of
    // the page as into HTML always writes it.
    void xhtmlPage_data()
    {
        // Each row carries one sign of XHTML and lacks the other two: the XML declaration, the
        // namespace on the html tag, or the file name. Each must be enough by itself.
        QTest::addColumn<QString>("pageFile");
        QTest::addColumn<QByteArray>("head");
        QTest::newRow("XML declaration") << "index.htm" << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<html><body>\n");
        QTest::newRow("xmlns on html")
            << "index.html" << QByteArray("<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"en\"><body>\n");
        QTest::newRow("an .xhtml name") << "index.xhtml" << QByteArray("<html><body>\n");
    }
    void xhtmlPage()
    {
        QFETCH(QString, pageFile);
        QFETCH(QByteArray, head);
        QTemporaryDir dir;
        const QString pagePath = dir.filePath(pageFile);
        QVERIFY(writeAll(pagePath, head + "<p><img src=\"pic.gif\" alt=\"\" /></p>\n</body></html>\n"));
        Areamark form;
        // The link holds &, < and >, and the alternative text holds quotes, the characters that
        // matter inside an attribute. The circle has no link, which takes the nohref form. The
        // result is the number of shapes set.
        QCOMPARE(form.setMap({{ShapeKind::Rectangle, {1, 2, 3, 4}, "a.htm?x=1&y=<2>", "A \"b\""},
                              {ShapeKind::Circle, {5, 6, 7}, "", ""}}),
                 2);
        form.imagePath = dir.filePath("pic.gif");
        form.mapName = "imapa";
        testDouble::answerFile(pagePath);
        form.mnuFileSaveHTML_Click();
        QCOMPARE(testDouble::messages(), QStringList());
        const QByteArray written = readAll(pagePath);
        // In the link & and < are escaped and > stays, which XML allows in an attribute value; the
        // quotes become &quot;. The attribute nohref gets a value, since XML has none without one.
        // The line ends follow the first line of the head, LF.
        QCOMPARE(written, head + "<p><img src=\"pic.gif\" usemap=\"#imapa\" alt=\"\" /></p>\n\n<map name=\"imapa\">\n"
                                 "<area shape=\"rect\" coords=\"1,2,3,4\" href=\"a.htm?x=1&amp;y=&lt;2>\" alt=\"A &quot;b&quot;\" />\n"
                                 "<area shape=\"circle\" coords=\"5,6,7\" nohref=\"nohref\" />\n</map>\n</body></html>\n");
        // The comparison above fixes the text; parsing it shows independently that the whole page
        // is well-formed.
        QXmlStreamReader reader(written);
        int areas = 0;
        // The reader is also at its end after an error, so the loop finishes on a broken page, and
        // the error has to be asked for afterwards.
        while (!reader.atEnd()) {
            if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == QLatin1String("area"))
                ++areas;
        }
        QVERIFY2(!reader.hasError(), qPrintable(reader.errorString()));
        QCOMPARE(areas, 2);
    }

    void runTwice()
    {
        QTemporaryDir dir;
        const QString pagePath = dir.filePath("index.htm");
        QVERIFY(writeAll(pagePath, "<img src=\"pic.gif\">\r\n</body>\r\n"));
        const QString image = dir.filePath("pic.gif");
        // The second run starts from the name the first one kept, as a second save from the same
        // form would. That name is in the page by then and has to move on.
        const QString first = saveIntoPage(pagePath, image, "imapa");
        const QString second = saveIntoPage(pagePath, image, first);
        QCOMPARE(first, QString("imapa"));
        QCOMPARE(second, QString("imapb"));
        // The second attribute goes directly behind src and so in front of the first, while the
        // second map goes directly in front of the end of body and so behind the first map.
        QCOMPARE(readAll(pagePath), "<img src=\"pic.gif\" usemap=\"#imapb\" usemap=\"#imapa\">\r\n" + map("imapa")
                                        + map("imapb") + "</body>\r\n");
        QVERIFY(testDouble::messages().isEmpty());
    }

    void failures_data()
    {
        // Selects how failures() prepares the disk; the texts are compared there, so a row with a
        // new one needs its own branch.
        QTest::addColumn<QString>("setup");
        // The verb the message must use, which tells at which step the command gave up; empty
        // where the save has to succeed.
        QTest::addColumn<QString>("verb");
        QTest::newRow("page does not exist") << "missing" << "read";
        QTest::newRow("page is a folder") << "folder" << "read";
        QTest::newRow("folder of the page is a file") << "file as folder" << "read";
        QTest::newRow("page without write permission") << "read-only page" << "write";
        QTest::newRow("page nobody may write, even root") << "no write bits" << "write";
        // Nothing can be made beside it, but the page itself may be written: it is, in place.
        QTest::newRow("page in a read-only folder") << "read-only folder" << "";
    }
    void failures()
    {
        QFETCH(QString, setup);
        QFETCH(QString, verb);
        QTemporaryDir dir;
        const QString folder = dir.filePath("web");
        QVERIFY(QDir().mkpath(folder));
        QString pagePath = folder + "/index.htm";
        // The page uses imapa already, so a successful save keeps imapb. A name that is still
        // imapa after a failure shows that the form takes the new name only once the page is
        // written.
        const QByteArray page = "<img src=\"pic.gif\" usemap=\"#imapa\">\r\n</body>\r\n";
        if (setup == "folder") {
            QVERIFY(QDir().mkpath(pagePath));
        } else if (setup == "file as folder") {
            QVERIFY(writeAll(folder + "/plain", page));
            // The path leads through a plain file as if it were a folder, so opening the page
            // fails.
            pagePath = folder + "/plain/index.htm";
        } else if (setup != "missing") {
            QVERIFY(writeAll(pagePath, page));
        }

        // No immutable flag is set for this row: root could open the page in spite of its mode,
        // and the command still has to refuse.
        if (setup == "no write bits")
            QVERIFY(QFile::setPermissions(pagePath, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        // Permission bits do not stop root; the immutable flag does, where it can be set.
        QString locked;
        if (setup == "read-only page" || setup == "read-only folder") {
            const QString target = setup == "read-only page" ? pagePath : folder;
            // The folder keeps its execute bit, without which the page inside could not be reached
            // at all; only making and removing entries is barred.
            QVERIFY(QFile::setPermissions(target, setup == "read-only page"
                                                      ? QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther
                                                      : QFile::ReadOwner | QFile::ExeOwner));
            // Tries whether the bits stop this process instead of asking for its user. For the
            // folder the try is to create a file in it.
            const bool bitsHold = setup == "read-only page" ? !canOpenForWriting(pagePath)
                                                            : !QFile(folder + "/probe").open(QIODevice::WriteOnly);
            // If the try for the folder succeeded it left a file, which has to go before the
            // folder is locked and its entries are listed.
            if (!bitsHold) {
                QFile::remove(folder + "/probe");
                // An immutable folder takes no new entries, but files already in it can still be
                // written, which is what the row for the read-only folder needs.
                if (!setImmutable(target, true))
                    QSKIP("permission bits do not stop this process (root) and the immutable flag cannot be set");
                // Set only after the flag is in place, so the guard below clears no flag that was
                // not set.
                locked = target;
            }
        }
        // Unlocked again whatever happens, so the temporary folder can go.
        const auto unlock = qScopeGuard([&] {
            // The flag goes first, because the mode of an immutable folder cannot be changed, not
            // even by root.
            if (!locked.isEmpty())
                setImmutable(locked, false);
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        });
        const QStringList entries = entriesOf(folder);

        const QString kept = saveIntoPage(pagePath, folder + "/pic.gif", "imapa");

        // The save into the read-only folder: the page is rewritten where it is and the name moves
        // on as usual.
        if (verb.isEmpty()) {
            QCOMPARE(kept, QString("imapb"));
            QVERIFY2(testDouble::messages().isEmpty(), qPrintable(testDouble::messages().join('|')));
            QCOMPARE(readAll(pagePath), "<img src=\"pic.gif\" usemap=\"#imapb\" usemap=\"#imapa\">\r\n" + map("imapb")
                                            + "</body>\r\n");
            QCOMPARE(entriesOf(folder), entries);
            return;
        }
        QCOMPARE(kept, QString("imapa"));
        const QStringList messages = testDouble::messages();
        // A failed comparison leaves the test function, so messages[0] below is not reached with
        // an empty list.
        QCOMPARE(messages.size(), 1);
        const QString prefix = (verb == "read" ? "Cannot read \"" : "Cannot write \"") + pagePath + "\": ";
        QVERIFY2(messages[0].startsWith(prefix), qPrintable(messages[0]));
        // The reason comes from the system and differs between rows, so only its presence is
        // checked.
        QVERIFY2(messages[0].size() > prefix.size(), "the reason is missing");
        QCOMPARE(testDouble::shown(testDouble::Kind::MessageBox)[0].title, QString("Areamark"));
        QCOMPARE(entriesOf(folder), entries);
        if (verb == "write")
            QCOMPARE(readAll(pagePath), page);
        // A failed save must not create the page that was missing; in the other rows the page, or
        // the folder in its place, is still there.
        QCOMPARE(QFileInfo::exists(pagePath), setup != "missing" && setup != "file as folder");
    }

    void keepsFileAttributes_data()
    {
        QTest::addColumn<uint>("mode");
        QTest::addColumn<bool>("otherOwner");   // owned by nobody and nogroup
        QTest::addColumn<int>("names");
        QTest::addColumn<bool>("attribute");    // an extended attribute
        QTest::addColumn<bool>("byNobody");     // written by nobody, who may not give files away
        // Tells by the inode number whether the page was replaced or rewritten in place. Replacing
        // is expected where the new file can get the same owner and mode and nothing else hangs on
        // the old one; further names, an extended attribute or an owner that cannot be restored
        // call for writing in place.
        QTest::addColumn<bool>("replaced");     // a new file takes the page's place
        QTest::newRow("owner writes, group reads") << 0640u << false << 1 << false << false << true;
        QTest::newRow("set-group-ID and execute bits") << 02755u << false << 1 << false << false << true;
        QTest::newRow("owned by another user") << 0664u << true << 1 << false << false << true;
        // A new file would take over one name only, and the other would go on showing the old
        // page.
        QTest::newRow("two names") << 0644u << false << 2 << false << false << false;
        QTest::newRow("three names, another owner") << 0606u << true << 3 << false << false << false;
        QTest::newRow("extended attribute") << 0644u << false << 1 << true << false << false;
        QTest::newRow("written by a user who is not the owner") << 0666u << false << 1 << false << true << false;
    }
    void keepsFileAttributes()
    {
        QFETCH(uint, mode);
        QFETCH(bool, otherOwner);
        QFETCH(int, names);
        QFETCH(bool, attribute);
        QFETCH(bool, byNobody);
        QFETCH(bool, replaced);
        if (byNobody && ::geteuid() != 0)
            QSKIP("only root can write as nobody");
        QTemporaryDir dir;
        const QString pagePath = dir.filePath("index.htm");
        const QByteArray page = "<img src=\"pic.gif\">\r\n</body>\r\n";
        QVERIFY(writeAll(pagePath, page));
        const QByteArray file = QFile::encodeName(pagePath);
        // Further names are hard links to one file, so each of them has to show the new page
        // afterwards.
        const QStringList paths = withNames(pagePath, names);
        QCOMPARE(paths.size(), names);
        if (otherOwner && ::chown(file.constData(), 65534, 65534) != 0)
            QSKIP("only root can give the page to another user");
        // Comes after the change of owner, which can clear the set-user-ID and set-group-ID bits.
        // Setting the mode explicitly also makes it independent of the umask.
        QCOMPARE(::chmod(file.constData(), mode), 0);
        if (attribute && ::setxattr(file.constData(), "user.areamark", "kept", 4, 0) != 0)
            QSKIP("the file system keeps no extended attributes");
        struct stat before;
        QCOMPARE(::stat(file.constData(), &before), 0);
        const QStringList entries = entriesOf(dir.path());
        if (byNobody) {
            // Lets nobody create files in the folder. A new file beside the page is then possible,
            // and what stands against replacing is the owner it could not be given.
            QCOMPARE(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
            // Changes the effective user alone, so the process can go back to root. That happens
            // right after the save, before a check can leave the function and before the folder is
            // cleaned up.
            QCOMPARE(::seteuid(65534), 0);
        }
        const QString kept = saveIntoPage(pagePath, dir.filePath("pic.gif"), "imapa");
        if (byNobody)
            QCOMPARE(::seteuid(0), 0);

        QCOMPARE(kept, QString("imapa"));

        QVERIFY2(testDouble::messages().isEmpty(), qPrintable(testDouble::messages().join('|')));
        for (const QString &path : paths)
            QCOMPARE(readAll(path), "<img src=\"pic.gif\" usemap=\"#imapa\">\r\n" + map("imapa") + "</body>\r\n");
        struct stat after;
        QCOMPARE(::stat(file.constData(), &after), 0);
        // The mask keeps the permission bits with set-user-ID, set-group-ID and sticky, and drops
        // the file type.
        QCOMPARE(after.st_mode & 07777, before.st_mode & 07777);
        // Comparing with the state before is not enough: a bit that never took hold would be
        // missing both times and pass.
        QCOMPARE(after.st_mode & 07777, mode_t(mode));
        QCOMPARE(after.st_uid, before.st_uid);
        QCOMPARE(after.st_gid, before.st_gid);
        QCOMPARE(after.st_nlink, before.st_nlink);
        QCOMPARE(after.st_ino != before.st_ino, replaced);
        if (attribute) {
            // The attribute was stored as four bytes without a terminator. The zeroed, longer
            // buffer supplies it, so the value can be read as a C string below.
            char value[8] = {};
            QCOMPARE(::getxattr(file.constData(), "user.areamark", value, sizeof value), ssize_t(4));
            QCOMPARE(QByteArray(value), QByteArray("kept"));
        }
        QCOMPARE(entriesOf(dir.path()), entries);
    }

    void fullDisk_data()
    {
        QTest::addColumn<int>("names");
        // The mapped page takes four blocks. With one name they are enough for a new file that
        // replaces the old. With two names the old file itself has to grow from three blocks to
        // four, so room for the new text beside it takes 4 + 1 = 5.
        QTest::addColumn<int>("room");   // free 4 KiB blocks beside the page
        QTest::addColumn<bool>("written");
        QTest::newRow("full, one name") << 1 << 0 << false;
        QTest::newRow("full, two names") << 2 << 0 << false;
        QTest::newRow("room for the new page, one name") << 1 << 4 << true;
        QTest::newRow("room for the new page beside the old, two names") << 2 << 4 << false;
        QTest::newRow("room for the new page and the longer old, two names") << 2 << 5 << true;
    }
    void fullDisk()
    {
        QFETCH(int, names);
        QFETCH(int, room);
        QFETCH(bool, written);
        SmallDisk disk;
        if (!disk.mount(256))
            QSKIP("cannot mount a small file system here (it takes root)");
        const QString pagePath = disk.filePath("index.htm");
        const QByteArray page = threeBlocks;
        QVERIFY(writeAll(pagePath, page));
        const QStringList paths = withNames(pagePath, names);
        QCOMPARE(paths.size(), names);
        // Filled after the page and its names exist, so the blocks left are free in addition to
        // the three the page holds.
        QVERIFY(fillBut(disk.filePath("filler"), room));
        const QStringList entries = entriesOf(disk.path());

        const QString kept = saveIntoPage(pagePath, disk.filePath("pic.gif"), "imapa");

        QCOMPARE(kept, QString("imapa"));
        // Guards the arithmetic behind threeBlocks: a page of another length would need another
        // number of blocks, and the rows would no longer sit at the edge.
        QCOMPARE(page.size(), 3 * 4096);
        // All or nothing: when there is no room, each name must still show the complete old page,
        // not a part of the new one.
        const QByteArray expected = written ? threeBlocksMapped : page;
        for (const QString &path : paths)
            QCOMPARE(readAll(path), expected);
        QCOMPARE(testDouble::messages(),
                 written ? QStringList() : QStringList{"Cannot write \"" + pagePath + "\": No space left on device"});
        QCOMPARE(entriesOf(disk.path()), entries);
    }

    void fileSizeLimit()
    {
        // Writes past the limit fail with the system's reason, for root too.
        QTemporaryDir dir;
        const QString pagePath = dir.filePath("index.htm");
        const QByteArray page = threeBlocks;
        QVERIFY(writeAll(pagePath, page));
        const QStringList entries = entriesOf(dir.path());
        struct rlimit limit;
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &limit), 0);
        // Exceeding the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets
        // the write fail with an error that the command can report.
        const auto signal = ::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = limit;
        // The limit is the size of the old page, 12288 bytes, so that page could be written again
        // in full, while the mapped one of 12383 bytes cannot. Only the soft limit is lowered, so
        // it can be raised again afterwards.
        small.rlim_cur = rlim_t(page.size());
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
        const QString kept = saveIntoPage(pagePath, dir.filePath("pic.gif"), "imapa");
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::signal(SIGXFSZ, signal);

        QCOMPARE(kept, QString("imapa"));
        // The limit holds for any file, a copy beside the page as well as the page itself, and the
        // old text must survive it.
        QCOMPARE(readAll(pagePath), page);
        QCOMPARE(testDouble::messages(), QStringList{"Cannot write \"" + pagePath + "\": File too large"});
        QCOMPARE(entriesOf(dir.path()), entries);
    }

    void pageMountedInItsPlace()
    {
        // A file mounted over the page, as containers mount single files, cannot be replaced by
        // another file; it is rewritten in place.
        QTemporaryDir dir;
        const QString source = dir.filePath("source.htm");
        const QString pagePath = dir.filePath("index.htm");
        QVERIFY(writeAll(source, "<img src=\"pic.gif\">\r\n</body>\r\n"));
        QVERIFY(writeAll(pagePath, "covered\r\n"));
        // The order matters: the mount is tried only once the process has its own mount namespace,
        // which keeps it away from the rest of the system.
        if (!ownMountNamespace()
            || ::mount(QFile::encodeName(source).constData(), QFile::encodeName(pagePath).constData(), nullptr,
                       MS_BIND, nullptr) != 0)
            QSKIP("cannot mount a file over another here (it takes root)");
        // Declared after the temporary folder and so run before that is removed; a file that is
        // still a mount point cannot be deleted. Detaching works even while the file is in use.
        const auto unmount = qScopeGuard([&] { ::umount2(QFile::encodeName(pagePath).constData(), MNT_DETACH); });
        const QStringList entries = entriesOf(dir.path());

        QCOMPARE(saveIntoPage(pagePath, dir.filePath("pic.gif"), "imapa"), QString("imapa"));

        QVERIFY2(testDouble::messages().isEmpty(), qPrintable(testDouble::messages().join('|')));
        const QByteArray expected = "<img src=\"pic.gif\" usemap=\"#imapa\">\r\n" + map("imapa") + "</body>\r\n";
        QCOMPARE(readAll(pagePath), expected);
        // The mounted file is the one that has to change; the path of the page merely leads to it.
        QCOMPARE(readAll(source), expected);
        QCOMPARE(entriesOf(dir.path()), entries);
    }

    void rewritesTheTargetOfALink()
    {
        QTemporaryDir dir;
        QVERIFY(QDir().mkpath(dir.filePath("real")));
        const QString target = dir.filePath("real/index.htm");
        const QString link = dir.filePath("index.htm");
        QVERIFY(writeAll(target, "<img src=\"pic.gif\">\r\n"));
        QVERIFY(QFile::link(target, link));
        // The reference is looked for from the chosen page's folder, that of the link.
        saveIntoPage(link, dir.filePath("pic.gif"), "imapa");
        // Putting a new file at the chosen path would turn the link into a plain file and leave
        // the target with the old text.
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(QFileInfo(link).symLinkTarget(), target);
        // From the link's folder the picture is pic.gif and is found; from the target's folder it
        // would be ../pic.gif, which the page does not hold.
        QCOMPARE(readAll(target), "<img src=\"pic.gif\" usemap=\"#imapa\">\r\n" + map("imapa"));
        // Hidden files are listed too, so a temporary file whose name starts with a dot would show
        // up beside the target.
        QCOMPARE(QDir(dir.filePath("real")).entryList(QDir::Files | QDir::Hidden), QStringList{"index.htm"});
    }

    void formCommand()
    {
        QTemporaryDir dir;
        const QString pagePath = dir.filePath("index.htm");
        QVERIFY(writeAll(pagePath, "<img src=\"pic.gif\" usemap=\"#imapa\">\r\n</body>\r\n"));
        Areamark form;
        form.imagePath = dir.filePath("pic.gif");
        form.mapName = "imapa";

        // No file chosen stands for a cancelled dialog: the command has to end without a message
        // and leave the name alone.
        testDouble::answerFile(std::nullopt);
        form.mnuFileSaveHTML_Click();
        QCOMPARE(form.mapName, QString("imapa"));
        QVERIFY(testDouble::messages().isEmpty());

        testDouble::answerFile(pagePath);
        form.mnuFileSaveHTML_Click();
        const auto dialogs = testDouble::shown(testDouble::Kind::SaveFile);
        // The cancelled dialog is recorded as well, so the one under test is the second.
        QCOMPARE(dialogs.size(), 2);
        QCOMPARE(dialogs[1].filter, QString("HTML|*.htm;*.html|All Files|*.*|"));
        // The dialog opens in the folder of the picture, given with a slash at its end.
        QCOMPARE(dialogs[1].folder, dir.path() + "/");
        QCOMPARE(form.mapName, QString("imapb"));
        // The form has no shapes here, so the expected map comes from the form itself. It is asked
        // for after the save, when its markup already carries the new name imapb.
        QCOMPARE(readAll(pagePath), "<img src=\"pic.gif\" usemap=\"#imapb\" usemap=\"#imapa\">\r\n\r\n"
                                        + form.mapMarkup().toUtf8() + "\r\n</body>\r\n");
    }

    void formKeepsNameWhenPageFails()
    {
        QTemporaryDir dir;
        Areamark form;
        form.imagePath = dir.filePath("pic.gif");
        // A name other than that of the other tests, so one put back to imapa after the failure
        // would be noticed.
        form.mapName = "imapc";
        testDouble::answerFile(dir.filePath("missing.htm"));
        form.mnuFileSaveHTML_Click();
        QCOMPARE(form.mapName, QString("imapc"));
        QCOMPARE(testDouble::messages().size(), 1);
    }
};

// Makes the main function that runs the private slots as tests. The class with Q_OBJECT is defined
// in a source file, so the generated moc code has to be included behind it.
QTEST_MAIN(tst_SaveHtml)
#include "tst_savehtml.moc"
