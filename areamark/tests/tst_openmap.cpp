/*
 * Drives the Areamark form through its own menu actions to test how an image map is read from an
 * HTML page, edited, and written back into the same bytes of that page. A test first writes a page
 * to disk and queues the answers to coming dialogs in testDouble, then triggers an action, and
 * finally compares the form, the recorded messages and the page's bytes. Opening a map sets
 * form.mapSource, and the save action is enabled only while the form has one. The tests share one
 * temporary folder and mostly one page, site/index.htm, which they write anew before use. A test
 * that puts further files into site has to remove them, because back() compares the list of files
 * there.
 */
#include <QAction>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include "areamark.h"
#include "pagefiles.h"
#include "testdouble.h"

#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace toolkit;
using namespace pageFiles;

namespace {

// Expected title of the choice box in choicesNameThePictures(). The local variable of the same
// name in svgTitleFromThePage() hides it there.
const QString title = "Areamark";

// A map as into HTML writes it into a CR LF page.
const QByteArray writtenMap = "<map name=\"imapa\">\r\n"
                              "<area shape=rect coords=\"10,20,110,80\" href=\"folder/file.html\" alt=\"Say &quot;hi&quot;\">\r\n"
                              "<area shape=circle coords=\"150,100,30\" nohref>\r\n"
                              "<area shape=poly coords=\"5,5,60,5,30,50\" href=\"#anchor\">\r\n"
                              "</map>";

// Wraps a map in a page with CR LF line ends and text outside ASCII, so that a comparison of the
// whole page also notices a changed line end or a re-encoded letter far away from the map. The
// picture refers to "#imapa", so a map passed in has to carry that name to be found.
QByteArray page(const QByteArray &map, const QByteArray &src = "img/pic.png")
{
    return "<html><body>\r\n<p>Grüße, 日本</p>\r\n<p><img src=\"" + src + "\" usemap=\"#imapa\"></p>\r\n\r\n" + map
           + "\r\n</body>\r\n</html>\r\n";
}

// Looks the action up by its object name, not by its text. The name has to exist: findChild gives
// null otherwise, and the callers use the result without a check.
QAction *item(Areamark &form, const char *name)
{
    return form.findChild<QAction *>(name);
}

// The singular is for exactly 1, so 0 gives "0 areas", as the choice box is expected to write it
// too.
QString areas(int count)
{
    return QString::number(count) + (count == 1 ? " area" : " areas");
}

// The opening message when areas stay in the page: "@taken defaults ignored past" in a row.
QString keptMessage(const QString &row, const QString &mapName, const QString &pagePath)
{
    // mid(1) drops the "@" and the four numbers follow in fixed order. "@2 1 3 1" gives taken 2,
    // defaults 1, ignored 3 and past 1, so kept is 5 and the first line says "5 more stay". A row
    // with fewer than four numbers would read past the end of the list.
    const QStringList n = row.mid(1).split(' ');
    const int taken = n[0].toInt(), defaults = n[1].toInt(), ignored = n[2].toInt(), past = n[3].toInt();
    const int kept = defaults + ignored + past;
    QStringList lines{"Areamark took " + areas(taken) + " of the map \"" + mapName + "\" in the page \"" + pagePath
                      + "\"; " + QString::number(kept) + (kept == 1 ? " more stays" : " more stay")
                      + " in the page as written there, not offered for editing:"};
    // A reason gets its line only when its count is not zero. "@101 0 0 1" therefore yields just
    // the first line, with "1 more stays", and the line about the limits.
    if (defaults)
        lines << areas(defaults) + " of shape default, which covers the whole picture";
    if (ignored)
        lines << areas(ignored)
                     + " that browsers ignore: too few coordinates, a circle of negative radius or a polygon of fewer "
                       "than 3 points";
    if (past)
        lines << areas(past)
                     + " past Areamark's limits of 101 rectangles, 101 circles, 101 polygons of at most 40 points, 301 "
                       "shapes and coordinates from -32768 to 32767";
    // The lines are parted by a single carriage return, and since the text is compared whole, a
    // line feed here would make the comparison fail.
    return lines.join('\r');
}

} // namespace

// Qt Test runs the private slots as tests, once per row where a slot has a partner ending in
// _data. The helpers stand outside the slots section so that they are not taken for tests
// themselves.
class tst_OpenMap : public QObject
{
    Q_OBJECT
private:
    // Lives as long as the test object and removes its folder with it, so what one test leaves
    // here is still there for the next one.
    QTemporaryDir dir;
    // The page most tests open. They write it before opening it, so a test does not depend on the
    // content an earlier one left.
    QString pagePath;
    QString picture;      // the picture the page refers to
    QString current;      // the picture on the screen before each command

    // The form with another picture and one shape on it, as the user had them.
    void prepare(Areamark &form)
    {
        // loadPicture() reads the file named by imagePath, so the path is set first. A failing
        // check in this helper returns from the helper alone: the test is marked as failed, but
        // its remaining lines still run.
        form.imagePath = current;
        QVERIFY(form.loadPicture());
        QCOMPARE(form.setMap({{ShapeKind::Rectangle, {1, 2, 3, 4}, "before.html", ""}}), 1);
    }

    void openMap(Areamark &form, const QString &path)
    {
        // The answer has to be queued before the trigger, because the command asks for the file
        // while trigger() is still running.
        testDouble::answerFile(path);
        item(form, "mnuFileOpenMap")->trigger();
    }

private slots:
    void initTestCase()
    {
        // Runs once before the other tests. Without the folder and the pictures made here the
        // later failures would say nothing about the form, so each step is checked.
        QVERIFY(dir.isValid());
        QVERIFY(QDir(dir.path()).mkpath("site/img"));
        pagePath = dir.filePath("site/index.htm");
        picture = dir.filePath("site/img/pic.png");
        current = dir.filePath("current.png");
        QImage image(200, 150, QImage::Format_RGB32);
        image.fill(Qt::white);
        QVERIFY(image.save(picture));
        // The blank in the name lets open_data() check that "my%20pic.png" in a src is decoded
        // before the file is looked for.
        QVERIFY(image.save(dir.filePath("site/img/my pic.png")));
        // The picture on the screen before a command has a path of its own, so a test can tell
        // from imagePath whether the command replaced the picture.
        image.fill(Qt::gray);
        QVERIFY(image.save(current));
    }
    // Called before each test function and again for each data row, with cleanup() after it. The
    // dialogs are answered by the double in between, so no test waits for a user.
    void init() { testDouble::enable(); }
    void cleanup() { testDouble::disable(); }

    void menuItems()
    {
        Areamark form;
        QAction *open = item(form, "mnuFileOpenMap");
        QCOMPARE(open->text(), QString("Open &Map from Page..."));
        QVERIFY(open->isEnabled());
        QAction *back = item(form, "mnuFileSavePage");
        QCOMPARE(back->text(), QString("back into &Page"));
        QCOMPARE(back->shortcut(), QKeySequence("Ctrl+Shift+H"));
        // A new form has no page behind it, so the action starts out disabled. It is checked again
        // after a plain picture, after a map from a page, and after the next plain picture.
        QVERIFY(!back->isEnabled());
        // Drawn on a picture of its own, a map has no page to go back to.
        prepare(form);
        QVERIFY(!back->isEnabled());
        QVERIFY(writeAll(pagePath, page(writtenMap)));
        openMap(form, pagePath);
        QVERIFY(back->isEnabled());
        // Loading a picture by itself cuts the tie to the page: mapSource is dropped and the
        // action is disabled again. Otherwise a map drawn on the new picture could be written into
        // the old page.
        form.imagePath = current;
        QVERIFY(form.loadPicture());
        QVERIFY(!back->isEnabled());
        QVERIFY(!form.mapSource);
    }

    void open_data()
    {
        // Rows for open(). A message beginning with "@" holds the four counts that keptMessage()
        // spells out, for a map named "m"; in other messages "@" stands for the page's path. A
        // choice of nullopt cancels the choice box.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QList<std::optional<int>>>("choices");
        QTest::addColumn<QString>("markup");     // empty: the picture and its shapes stay
        QTest::addColumn<QStringList>("messages");

        const QString written = QString::fromUtf8(writtenMap);
        QTest::newRow("a map into HTML wrote") << page(writtenMap) << QList<std::optional<int>>() << written
                                               << QStringList();
        // The first map is found by its name and the second by its id. The attributes are partly
        // unquoted and the lines end in LF, while the expected markup is in the form's own style,
        // with quotes, CR LF and a name in place of the id.
        const QByteArray two = "<img src=img/pic.png usemap=#one><img src=\"img/my%20pic.png\" usemap=#two>\n"
                               "<map name=one><area coords=1,1,2,2></map>\n"
                               "<map id=two><area shape=circle coords=\"50,50,20\" href=\"b.html\" alt=Ball></map>\n";
        // Choices count from zero, so 1 is the second picture.
        QTest::newRow("two pictures, the second chosen, its map found by id")
            << two << QList<std::optional<int>>{1}
            << "<map name=\"two\">\r\n<area shape=circle coords=\"50,50,20\" href=\"b.html\" alt=\"Ball\">\r\n</map>"
            << QStringList();
        QTest::newRow("two pictures, the choice cancelled") << two << QList<std::optional<int>>{std::nullopt}
                                                            << QString() << QStringList();

        // Taken are the percentages, read as plain numbers (10,10,20,20), and 1,2,3,4. The default
        // area stays in the page. Ignored are three: the circle of radius -1, the polygon of two
        // points and the rectangle of three coordinates. With the long polygon added below this
        // makes the row "@2 1 3 1".
        QByteArray bad = "<img src=img/pic.png usemap=#m><map name=m>"
                         "<area shape=default href=x><area coords=\"10%,10%,20%,20%\"><area coords=1,2,3,4>"
                         "<area shape=circle coords=5,5,-1><area shape=poly coords=1,1,5,5><area coords=1,2,3>";
        // Builds "0,0,1,0,2,0" and so on up to "40,0": 41 points, one more than a polygon may
        // have. The area is well formed, so it counts as past the limit and not as ignored.
        QByteArray points;
        for (int i = 0; i < 41; ++i)
            points += QByteArray(i ? "," : "") + QByteArray::number(i) + ",0";
        bad += "<area shape=poly coords=\"" + points + "\"></map>";
        QTest::newRow("areas that cannot be taken and past the limits")
            << bad << QList<std::optional<int>>()
            << "<map name=\"m\">\r\n<area shape=rect coords=\"10,10,20,20\" nohref>\r\n"
               "<area shape=rect coords=\"1,2,3,4\" nohref>\r\n</map>"
            << QStringList{"@2 1 3 1"};
        // 102 rectangles go into the page, numbered 0 to 101 by their first coordinate, but the
        // expected markup gets only 0 to 100. This shows that the last one is left out, not the
        // first.
        QByteArray many = "<img src=img/pic.png usemap=#m><map name=m>";
        QString manyMarkup = "<map name=\"m\">";
        for (int i = 0; i < 102; ++i) {
            many += "<area coords=" + QByteArray::number(i) + ",0,1,1>";
            if (i < 101)
                manyMarkup += "\r\n<area shape=rect coords=\"" + QString::number(i) + ",0,1,1\" nohref>";
        }
        QTest::newRow("the 102nd rectangle is past the limit")
            << many + "</map>" << QList<std::optional<int>>() << manyMarkup + "\r\n</map>" << QStringList{"@101 0 0 1"};
        // The area lies inside a paragraph within the map and is still taken. The paragraph and
        // its text do not show up in the form's markup.
        QTest::newRow("a map with other content")
            << QByteArray("<img src=img/pic.png usemap=#m><map name=m><p>Links: <area coords=1,2,3,4></p></map>")
            << QList<std::optional<int>>() << "<map name=\"m\">\r\n<area shape=rect coords=\"1,2,3,4\" nohref>\r\n</map>"
            << QStringList();
        // The picture names a map that is not there and the map present is used by no picture, so
        // there is no pair to offer.
        QTest::newRow("no picture with a map")
            << QByteArray("<img src=img/pic.png usemap=#gone><map name=other></map>") << QList<std::optional<int>>()
            << QString() << QStringList{"The page \"@\" has no picture that uses an image map of the page."};
        QTest::newRow("a picture that is not there")
            << page(writtenMap, "img/missing.png") << QList<std::optional<int>>() << QString()
            << QStringList{"Nothing was opened: the picture \"img/missing.png\" of the page \"@\" was not located. The page "
                           "stays as it is."};
        // An http address ends like a missing file. No second answer is queued for locating the
        // picture, which counts as a cancelled dialog.
        QTest::newRow("a picture that is not a file here")
            << page(writtenMap, "http://example.org/pic.png") << QList<std::optional<int>>() << QString()
            << QStringList{"Nothing was opened: the picture \"http://example.org/pic.png\" of the page \"@\" was not "
                           "located. The page stays as it is."};
        QTest::newRow("a byte that is not the declared UTF-8")
            << QByteArray("<meta charset=\"utf-8\">\n<p>Caf\xE9</p>\n<img src=img/pic.png usemap=#m><map name=m>"
                          "<area coords=1,2,3,4 href=a.html alt=\"Caf\xE9\"></map>\n")
            << QList<std::optional<int>>()
            << "<map name=\"m\">\r\n<area shape=rect coords=\"1,2,3,4\" href=\"a.html\" alt=\"Caf\uFFFD\">\r\n</map>"
            << QStringList{"The page \"@\" is not all UTF-8 as it says: line 2 holds a byte that does not read as UTF-8 "
                           "(shown as \u201C\uFFFD\u201D). Every byte Areamark does not edit is written back as it is."};
        // In windows-1252 the byte E9 is the letter é, so the alternative text reads correctly
        // here, unlike in the row before. The declaration is in upper case and uses http-equiv, so
        // that form has to be understood as well.
        QTest::newRow("an encoding nobody knows")
            << QByteArray("<META HTTP-EQUIV=Content-Type CONTENT=\"text/html; charset=x-mac-klingon\">\r\n"
                          "<img src=img/pic.png usemap=#m><map name=m><area coords=1,2,3,4 href=a.html alt=\"Th\xE9\"></map>\r\n")
            << QList<std::optional<int>>()
            << "<map name=\"m\">\r\n<area shape=rect coords=\"1,2,3,4\" href=\"a.html\" alt=\"Th\u00E9\">\r\n</map>"
            << QStringList{"The page \"@\" declares the encoding \"x-mac-klingon\", which Areamark does not know. It reads "
                           "the page as windows-1252; every byte it does not edit is written back as it is."};
        // The length has to be given: the text holds zero bytes, and without it the QByteArray
        // would end at the first one. The 10 bytes are the byte order mark and four characters of
        // two bytes each.
        QTest::newRow("a page in UTF-16")
            << QByteArray("\xFF\xFE<\0i\0m\0g\0", 10) << QList<std::optional<int>>() << QString()
            << QStringList{"The page \"@\" is written in UTF-16, whose bytes Areamark cannot read a map from. Saved as UTF-8, "
                           "it can."};
        QTest::newRow("a page that is no picture's")
            << page(writtenMap, "") << QList<std::optional<int>>() << QString()
            << QStringList{"The picture \"\" of the page \"@\" cannot be loaded: Unsupported image format"};
    }
    void open()
    {
        QFETCH(QByteArray, content);
        QFETCH(QList<std::optional<int>>, choices);
        QFETCH(QString, markup);
        QFETCH(QStringList, messages);
        QVERIFY(writeAll(pagePath, content));
        Areamark form;
        prepare(form);
        // Kept for the rows in which nothing may be opened; the shape set by prepare() must still
        // be there afterwards.
        const QString before = form.mapMarkup();
        // Queued before the command for the same reason as the file's name in openMap().
        for (const std::optional<int> &choice : choices)
            testDouble::answerChoice(choice);
        openMap(form, pagePath);

        QStringList expected;
        for (const QString &message : messages) {
            if (message.startsWith("@"))
                expected.append(keptMessage(message, "m", pagePath));
            else
                expected.append(QString(message).replace("@", pagePath));
        }
        QCOMPARE(testDouble::messages(), expected);
        // The box has to appear once for each queued choice, so a page with a single picture must
        // open without a question.
        QCOMPARE(testDouble::shown(testDouble::Kind::ChoiceBox).size(), choices.size());
        // An empty markup marks a row where the command opens nothing. Picture, shapes and the
        // disabled save action are then all as before.
        if (markup.isEmpty()) {
            QCOMPARE(form.imagePath, current);
            QCOMPARE(form.mapMarkup(), before);
            QVERIFY(!form.mapSource);
            QVERIFY(!item(form, "mnuFileSavePage")->isEnabled());
            return;
        }
        QCOMPARE(form.mapMarkup(), markup);
        // Opening is not a step that can be undone, so Undo cannot bring the shapes of the earlier
        // picture back over the new one.
        QCOMPARE(form.editor.undoStack().count(), 0);
        QVERIFY(form.mapSource);
        QCOMPARE(form.mapSource->pagePath, pagePath);
        // The section from -2 on is the last two parts of the path, folder and file. Of the rows
        // that get this far, only the one that chose the second picture has a choice, hence the
        // two expected names.
        QCOMPARE(QFileInfo(form.imagePath).canonicalFilePath().section('/', -2),
                 choices.isEmpty() ? QString("img/pic.png") : QString("img/my pic.png"));
    }

    // Pictures kept elsewhere than beside the page: from the site's root, found in the nearest
    // folder above the page that holds them; named by a template or found nowhere, located by
    // the user in a dialog titled with the src, which leaves the page as it is.
    void pictureElsewhere_data()
    {
        // Rows for pictureElsewhere(). The answer decides how many dialogs are expected: none
        // given means the page's dialog alone, and anything else, "-" included, means a second one
        // for the picture.
        QTest::addColumn<QString>("page");      // under the site's folder
        QTest::addColumn<QString>("src");
        QTest::addColumn<QString>("answer");    // the file the dialog gives; empty: no dialog, "-": Cancel
        QTest::addColumn<QString>("opened");    // the picture opened; empty: none
        QTest::newRow("from the root, one folder up") << "shop/index.htm" << "/img/pic.png" << "" << "img/pic.png";
        // The page lies in shop/en, so the search has to climb past shop to the site's folder to
        // find img/pic.png.
        QTest::newRow("from the root, two folders up") << "shop/en/index.htm" << "/img/pic.png" << "" << "img/pic.png";
        // The src has %20 where the file's name has a blank, and the file lies in shop/img, one
        // folder above the page's.
        QTest::newRow("from the root, the nearest wins") << "shop/en/index.htm" << "/img/x%20y.png" << "" << "shop/img/x y.png";
        QTest::newRow("from the root, beside the page") << "index.htm" << "/img/pic.png" << "" << "img/pic.png";
        QTest::newRow("from the root, found nowhere") << "shop/index.htm" << "/pictures/none.png" << "img/pic.png" << "img/pic.png";
        // The src of this row and the next ones holds template code that only a server would fill
        // in, so it names no file and the user is asked.
        QTest::newRow("JSP's ${...}") << "shop/index.jsp" << "${ctx}/img/map.png" << "img/pic.png" << "img/pic.png";
        QTest::newRow("JSF's #{...}") << "shop/index.xhtml" << "#{resource['img/map.png']}" << "shop/img/x y.png"
                                      << "shop/img/x y.png";
        QTest::newRow("Handlebars' {{...}}") << "index.hbs" << "{{root}}/map.png" << "img/pic.png" << "img/pic.png";
        QTest::newRow("ASP's <%...%>") << "index.asp" << "<%= base %>/map.png" << "img/pic.png" << "img/pic.png";
        QTest::newRow("PHP's <?...?>, cancelled") << "shop/index.php" << "<?php echo $img; ?>" << "-" << "";
    }
    void pictureElsewhere()
    {
        QFETCH(QString, page);
        QFETCH(QString, src);
        QFETCH(QString, answer);
        QFETCH(QString, opened);
        // A site of its own, which the other tests do not see.
        const QString site = dir.filePath("elsewhere/");
        // The path ends in a slash because the names below are simply appended to it.
        QVERIFY(QDir(site).mkpath("shop/en") && QDir(site).mkpath("shop/img") && QDir(site).mkpath("img"));
        QImage image(60, 40, QImage::Format_RGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(site + "shop/img/x y.png"));
        image.fill(Qt::white);
        QVERIFY(image.save(site + "img/pic.png"));
        const QString path = site + page;
        QByteArray src8 = src.toUtf8();
        // The ampersand has to be replaced first. Done last, it would also change the ones just
        // written, turning &quot; into &amp;quot;, and the src read back would no longer be the
        // one in the row.
        src8.replace("&", "&amp;").replace("\"", "&quot;").replace("<", "&lt;");
        const QByteArray content = "<img src=\"" + src8 + "\" usemap=\"#m\">\n<map name=\"m\"><area coords=\"1,2,3,4\" href=\"a\"></map>\n";
        QVERIFY(writeAll(path, content));
        Areamark form;
        prepare(form);
        testDouble::answerFile(path);
        // The queue is used in order: the page was answered first, the picture comes second. For
        // "-" nothing is queued, and the dialog then counts as cancelled.
        if (!answer.isEmpty() && answer != "-")
            testDouble::answerFile(site + answer);
        item(form, "mnuFileOpenMap")->trigger();
        const QList<testDouble::Shown> dialogs = testDouble::shown(testDouble::Kind::OpenFile);
        QCOMPARE(dialogs.size(), answer.isEmpty() ? 1 : 2);
        if (!answer.isEmpty()) {
            QCOMPARE(dialogs[1].title, "Where is the picture \"" + src + "\"?");
            // The dialog for the picture starts in the page's folder, and the folder is given with
            // a slash at its end.
            QCOMPARE(dialogs[1].folder, QFileInfo(path).path() + "/");
        }
        // Holds for rows with and without a picture: the file the user located is not written into
        // the page as a new src.
        QCOMPARE(readAll(path), content);
        if (opened.isEmpty()) {
            QCOMPARE(testDouble::messages(), QStringList{"Nothing was opened: the picture \"" + src + "\" of the page \"" + path
                                                         + "\" was not located. The page stays as it is."});
            QCOMPARE(form.imagePath, current);
            QVERIFY(!form.mapSource);
            return;
        }
        QCOMPARE(testDouble::messages(), QStringList());
        // Canonical paths are compared, so a path that reaches the same file through ".." still
        // counts as equal.
        QCOMPARE(QFileInfo(form.imagePath).canonicalFilePath(), QFileInfo(site + opened).canonicalFilePath());
        QVERIFY(form.mapSource);
        QCOMPARE(form.editor.store().shapeCount, 1);
    }

    // Only the areas' bytes are written back, so the picture's reference inside the map stays.
    void pictureInsideItsMap()
    {
        // The img element stands between the start of the map and its area. Replacing the map from
        // its first to its last byte by new markup would delete the page's picture.
        const QByteArray content = "<map name=m><p><img src=img/pic.png usemap=#m></p><area coords=1,2,3,4 href=a></map>";
        QVERIFY(writeAll(pagePath, content));
        Areamark form;
        openMap(form, pagePath);
        QCOMPARE(form.mapMarkup(), QString("<map name=\"m\">\r\n<area shape=rect coords=\"1,2,3,4\" href=\"a\">\r\n</map>"));
        QVERIFY(testDouble::messages().isEmpty());
        QVERIFY(item(form, "mnuFileSavePage")->isEnabled());
        // Selects the rectangle with a click, so that the arrow key has a shape to move. Without a
        // selected shape the key would not count as used.
        form.editor.chooseTool(Tool::Select);
        form.editor.press(1, 2, 3);
        form.editor.release(1, 2, 3);
        QVERIFY(form.editor.key(Qt::Key_Right, 0).used);
        item(form, "mnuFileSavePage")->trigger();
        QVERIFY(testDouble::messages().isEmpty());
        // One step to the right turns x 1 and 3 into 2 and 4, and y stays. The coordinates and
        // href stay without quotes as the page wrote them, so a changed area keeps its own
        // spelling. The copy is needed because replace() changes the array it is called on.
        QCOMPARE(readAll(pagePath), QByteArray(content).replace("coords=1,2,3,4", "coords=2,2,4,4"));
    }

    // Copy as SVG titles the picture with the page's alternative text, or else its file name.
    void svgTitleFromThePage_data()
    {
        // The expected titles are in escaped form. The alternative text is decoded when the page
        // is read and escaped again for the SVG; escaping it without decoding would give
        // "&amp;amp;". An empty alt counts like a missing one.
        QTest::addColumn<QByteArray>("img");
        QTest::addColumn<QString>("title");
        QTest::newRow("alt") << QByteArray("<IMG SRC=img/pic.png USEMAP=#m ALT=\"Tom &amp; Jerry's &lt;house&gt;\">")
                             << "Tom &amp; Jerry's &lt;house&gt;";
        QTest::newRow("no alt") << QByteArray("<img src=img/pic.png usemap=#m>") << "pic.png";
        QTest::newRow("empty alt") << QByteArray("<img src='img/pic.png' usemap='#m' alt=''>") << "pic.png";
    }

    void svgTitleFromThePage()
    {
        QFETCH(QByteArray, img);
        QVERIFY(writeAll(pagePath, "<p>" + img + "</p><MAP NAME=m><AREA COORDS=1,2,3,4 HREF=a></MAP>"));
        Areamark form;
        openMap(form, pagePath);
        item(form, "mnuEditCopySvg")->trigger();
        QFETCH(QString, title);
        // The clipboard is passed as the failure message, since a failed contains() alone would
        // not show what was copied.
        QVERIFY2(testDouble::clipboard().contains(" role=\"img\"><title>" + title + "</title></image>"),
                 qPrintable(testDouble::clipboard()));
        // Another picture opened is titled by its name again.
        form.imagePath = current;
        QVERIFY(form.loadPicture());
        item(form, "mnuEditCopySvg")->trigger();
        QVERIFY(testDouble::clipboard().contains("<title>current.png</title>"));
    }

    void choicesNameThePictures()
    {
        // The three pictures do not exist, which does not matter: no choice is queued, so the box
        // is cancelled before a picture is loaded. The list has to be made from the page alone.
        QVERIFY(writeAll(pagePath, "<img src=a.png usemap=#one><img src=b.png usemap=#two><img src=c.png usemap=#three>"
                                   "<map name=one></map><map name=two><area coords=1,2,3,4><area coords=x></map>"
                                   "<map name=three><area coords=1,2,3,4></map>"));
        Areamark form;
        openMap(form, pagePath);
        const QList<testDouble::Shown> boxes = testDouble::shown(testDouble::Kind::ChoiceBox);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].title, title);
        QCOMPARE(boxes[0].text, "The page \"" + pagePath
                                    + "\" has several pictures with image maps. Which map do you want to open?");
        // The number counts the area elements in the page, not the shapes that can be taken: map
        // "two" has 2 although "coords=x" is no usable rectangle. A map without areas is offered
        // too.
        QCOMPARE(boxes[0].items, QStringList({"a.png (map \"one\", 0 areas)", "b.png (map \"two\", 2 areas)",
                                              "c.png (map \"three\", 1 area)"}));
    }

    // Two long names in one long folder differ at their beginning, the folder after them.
    void choicesShowTheFileNameFirst()
    {
        // The folder is long on purpose. The short names in the test before are shown as they are
        // in the src; here the entry is turned round to "file in folder", and an http address is
        // split in the same way.
        const QByteArray folder = "pictures/of/the/summer/holidays/at/the/sea/";
        QVERIFY(writeAll(pagePath, "<img src=" + folder + "beach-in-the-morning-light.png usemap=#one>"
                                   "<img src=\"http://example.org/" + folder + "beach-in-the-evening-light.png\" usemap=#two>"
                                   "<map name=one></map><map name=two><area shape=default></map>"));
        Areamark form;
        openMap(form, pagePath);
        const QList<testDouble::Shown> boxes = testDouble::shown(testDouble::Kind::ChoiceBox);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].items,
                 QStringList({"beach-in-the-morning-light.png in " + folder + " (map \"one\", 0 areas)",
                              "beach-in-the-evening-light.png in http://example.org/" + folder + " (map \"two\", 1 area)"}));
    }

    // Zoomed in from the page's size, the picture shows its own pixels, and what is drawn is
    // still in the page's pixels.
    void zoomedFromThePageSize()
    {
        // The picture is twice the size the page gives it. The blue line is one pixel wide, so it
        // can only be seen unharmed when the original pixels are drawn and not an enlarged copy of
        // the 200 x 150 picture.
        QImage image(400, 300, QImage::Format_RGB32);
        image.fill(Qt::red);
        for (int y = 0; y < 300; ++y)
            image.setPixel(201, y, qRgb(0, 0, 255));
        QVERIFY(image.save(dir.filePath("site/img/large.png")));
        const QByteArray content = "<p><img src=img/large.png width=200 height=150 usemap=#m></p>\r\n<map name=m>\r\n"
                                   "</map>\r\n";
        QVERIFY(writeAll(pagePath, content));
        Areamark form;
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        openMap(form, pagePath);
        // 1.0 means the page's size, not the picture's own, so the 400 pixels of the file are
        // shown in 200.
        QCOMPARE(form.zoom(), 1.0);
        // A window smaller than the picture, so that the fit lies below 100%.
        form.resize(180, 150);
        // One step up from 100% is 200%, which makes 200 x 150 into 400 x 300: one screen pixel
        // for each pixel of the file.
        QTest::keySequence(&form, QKeySequence(Qt::CTRL | Qt::Key_Equal));
        QCOMPARE(form.windowTitle(), QString("Areamark (shown at the page's size, 200 x 150) - 200%"));
        auto *area = form.findChild<QWidget *>("picMap");
        QCOMPARE(area->size(), QSize(400, 300));
        // The one blue column of the picture, which the page's size alone would lose.
        const QImage onScreen = area->grab().toImage();
        // Column 201 is blue and its neighbour 200 is red. An enlarged small picture would show
        // columns 200 and 201 alike, as both would come from its column 100.
        QCOMPARE(QColor(onScreen.pixel(201, 100)), QColor(Qt::blue));
        QCOMPARE(QColor(onScreen.pixel(200, 100)), QColor(Qt::red));

        // Drawing a shape asks for its link, so the answer is queued before the mouse moves.
        testDouble::answerInput("new.html");
        // At 200% the drag from 40,60 to 120,140 on the screen is halved to 20,30 and 60,70, the
        // coordinates expected in the page.
        QTest::mousePress(area, Qt::LeftButton, {}, {40, 60});
        QTest::mouseMove(area, {120, 140});
        QTest::mouseRelease(area, Qt::LeftButton, {}, {120, 140});
        item(form, "mnuFileSavePage")->trigger();
        QVERIFY(testDouble::messages().isEmpty());
        QCOMPARE(readAll(pagePath), QByteArray(content).replace(
                                        "</map>", "<area shape=rect coords=\"20,30,60,70\" href=\"new.html\">\r\n</map>"));
    }

    // The map's coordinates are in the page's pixels: the picture is shown at the size the page
    // gives it, so that a shape drawn lies where the browser shows the picture under it.
    void shownAtThePageSize_data()
    {
        QTest::addColumn<QByteArray>("size");    // the img element's width and height
        QTest::addColumn<QSize>("shown");
        QTest::newRow("half the width and height") << QByteArray("width=200 height=150") << QSize(200, 150);
        // The missing side follows from the file's 400 x 300: a width of 200 gives 300 * 200 / 400
        // = 150, and in the next row a height of 75 gives 400 * 75 / 300 = 100.
        QTest::newRow("the width alone keeps the proportions") << QByteArray("width=\"200\"") << QSize(200, 150);
        QTest::newRow("the height alone, in px") << QByteArray("height=\"75px\"") << QSize(100, 75);
        // With both sides given the proportions are not kept: the width is doubled while the
        // height is halved.
        QTest::newRow("stretched") << QByteArray("width=800 height=150") << QSize(800, 150);
        QTest::newRow("the picture's own size") << QByteArray("width=400 height=300") << QSize(400, 300);
        // A percentage refers to the width of a browser window, which the form does not have, so
        // the picture keeps its own size.
        QTest::newRow("a percentage") << QByteArray("width=50%") << QSize(400, 300);
        QTest::newRow("none") << QByteArray() << QSize(400, 300);
    }
    void shownAtThePageSize()
    {
        QFETCH(QByteArray, size);
        QFETCH(QSize, shown);
        QImage image(400, 300, QImage::Format_RGB32);
        image.fill(Qt::red);
        // Red on the left and blue on the right: the border has to lie in the middle of the shown
        // picture at every size, which tells a scaled picture from one that is cut off.
        for (int y = 0; y < 300; ++y)
            for (int x = 200; x < 400; ++x)
                image.setPixel(x, y, qRgb(0, 0, 255));
        QVERIFY(image.save(dir.filePath("site/img/large.png")));
        const QByteArray content = "<p><img src=img/large.png " + size + " usemap=#m></p>\r\n<map name=m>\r\n"
                                   "<area coords=\"10,10,50,50\" href=a.html>\r\n</map>\r\n";
        QVERIFY(writeAll(pagePath, content));
        Areamark form;
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        openMap(form, pagePath);
        auto *area = form.findChild<QWidget *>("picMap");
        QCOMPARE(area->size(), shown);
        // The title mentions the page's size only when it differs from the picture's own.
        QCOMPARE(form.windowTitle(), shown == QSize(400, 300) ? QString("Areamark")
                                                               : QString("Areamark (shown at the page's size, %1 x %2)")
                                                                     .arg(shown.width()).arg(shown.height()));
        const QImage onScreen = area->grab().toImage();
        // Three pixels to either side of the middle leave room for colours blended at the border.
        // Near the lower edge the points stay clear of the map's rectangle, which ends at y 50:
        // the smallest picture, 100 x 75, is probed at 47,72 and 53,72.
        QCOMPARE(QColor(onScreen.pixel(shown.width() / 2 - 3, shown.height() - 3)), QColor(Qt::red));
        QCOMPARE(QColor(onScreen.pixel(shown.width() / 2 + 3, shown.height() - 3)), QColor(Qt::blue));

        testDouble::answerInput("new.html");
        // The zoom is 100% here, so screen and page coordinates are the same in each row. The end
        // point 60,70 still lies inside the smallest picture.
        QTest::mousePress(area, Qt::LeftButton, {}, {20, 30});
        QTest::mouseMove(area, {60, 70});
        QTest::mouseRelease(area, Qt::LeftButton, {}, {60, 70});
        item(form, "mnuFileSavePage")->trigger();
        QVERIFY(testDouble::messages().isEmpty());
        QCOMPARE(readAll(pagePath), QByteArray(content).replace(
                                        "</map>", "<area shape=rect coords=\"20,30,60,70\" href=\"new.html\">\r\n</map>"));
        // Chromium shows the picture at the size Areamark showed it, and follows the new area
        // where it was drawn. A percentage depends on the browser's window.
        const QString chromium = QStandardPaths::findExecutable("chromium");
        if (!chromium.isEmpty() && !size.contains('%')) {
            const QString check = dir.filePath("site/check.htm");
            // The script asks which element lies at 55,60 from the picture's corner. That point is
            // inside the new area (20 to 60, 30 to 70) but outside the old one, which ends at 50,
            // so only the new link can be the right answer.
            QVERIFY(writeAll(check, readAll(pagePath) + "<pre id=out></pre><script>window.onload = () => {"
                                    "const b = document.querySelector('img').getBoundingClientRect();"
                                    "const e = document.elementFromPoint(b.left + 55, b.top + 60);"
                                    "document.getElementById('out').textContent = b.width + 'x' + b.height + ' '"
                                    " + e.tagName + ' ' + e.getAttribute('href'); };</script>"));
            QProcess browser;
            // The browser prints the document as it is after the script has run, so the result can
            // be read from its standard output.
            browser.start(chromium, {"--headless", "--no-sandbox", "--disable-gpu", "--virtual-time-budget=5000",
                                     "--dump-dom", QUrl::fromLocalFile(check).toString()});
            QVERIFY(browser.waitForFinished(120000));
            // The page is written with id=out, but the browser prints attributes in quotes.
            // Searching for the quoted form therefore finds the printed document's element, and
            // the text up to the next closing tag is the result.
            const QString out = QString::fromUtf8(browser.readAllStandardOutput()).section("<pre id=\"out\">", 1).section("</pre>", 0, 0);
            QCOMPARE(out, QString("%1x%2 AREA new.html").arg(shown.width()).arg(shown.height()));
            // The file has to go, because back() expects index.htm to be the only file in this
            // folder.
            QFile::remove(check);
        }
        // Another picture is shown at its own size again.
        form.imagePath = current;
        QVERIFY(form.loadPicture());
        QCOMPARE(form.windowTitle(), QString("Areamark"));
    }

    void pageThatCannotBeRead()
    {
        Areamark form;
        prepare(form);
        openMap(form, dir.filePath("site/none.htm"));
        // The message ends with the system's own reason. Nothing of the form may have changed by
        // then, as the page is read before the picture is replaced.
        QCOMPARE(testDouble::messages(),
                 QStringList{"Cannot read \"" + dir.filePath("site/none.htm") + "\": No such file or directory"});
        QCOMPARE(form.imagePath, current);
        QVERIFY(!form.mapSource);
    }

    void cancelChangesNothing()
    {
        Areamark form;
        prepare(form);
        const QString before = form.mapMarkup();
        // Triggered without a queued answer, which the double treats as Cancel.
        item(form, "mnuFileOpenMap")->trigger();
        QCOMPARE(testDouble::shown(testDouble::Kind::OpenFile).size(), 1);
        QCOMPARE(testDouble::shown(testDouble::Kind::OpenFile).first().filter, QString("HTML|*.htm;*.html|All Files|*.*|"));
        QCOMPARE(form.mapMarkup(), before);
        QVERIFY(testDouble::messages().isEmpty());
    }

    // back into Page, after the map was opened and then changed (or not): the page compared whole.
    void back_data()
    {
        // Rows for back(). Where a message is given, the expected page is left empty and not used:
        // back() then compares with what was on disk just before the command.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("drawRectangle");
        QTest::addColumn<QByteArray>("editedMeanwhile");   // the page on disk by then; empty: as read
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<QString>("message");

        // The new area goes after the existing ones, on a line of its own before the closing tag.
        const QByteArray withRect = QByteArray(writtenMap).replace(
            "\r\n</map>", "\r\n<area shape=rect coords=\"20,30,60,70\" href=\"new.html\">\r\n</map>");
        QTest::newRow("unchanged map, page byte for byte") << page(writtenMap) << false << QByteArray()
                                                          << page(writtenMap) << QString();
        QTest::newRow("a new shape, in place") << page(writtenMap) << true << QByteArray() << page(withRect)
                                               << QString();
        // Every line end is LF here, and the expected page has none in CR LF, so the line end of
        // the added area has to follow the page and not the form's own markup.
        QByteArray lfPage = page(writtenMap);
        lfPage.replace("\r\n", "\n");
        QTest::newRow("LF page keeps its line ends")
            << lfPage << true << QByteArray() << QByteArray(page(withRect)).replace("\r\n", "\n") << QString();
        // Text added behind the map does not move it, so the map is still found at its place. The
        // addition has to survive: the page is read again when saving, not written from memory.
        QTest::newRow("page edited after the map")
            << page(writtenMap) << true << page(writtenMap) + "<!-- later -->\r\n" << page(withRect) + "<!-- later -->\r\n"
            << QString();
        // The comment in front moves the map by 14 bytes. The command refuses to write rather than
        // search for the map or overwrite whatever now stands at the old place.
        QTest::newRow("page edited before the map")
            << page(writtenMap) << true << "<!-- first -->" + page(writtenMap) << QByteArray()
            << "The page \"@\" was not written. The map is no longer where it was read: the page has changed since.";
        // Here the start of the map is where it was, but its content is not, so comparing the
        // position alone would not be enough to notice the change.
        const QByteArray otherMap = QByteArray(writtenMap).replace("folder/file.html", "elsewhere.html");
        QTest::newRow("map edited in between")
            << page(writtenMap) << true << page(otherMap) << QByteArray()
            << "The page \"@\" was not written. The map is no longer where it was read: the page has changed since.";
    }
    void back()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, drawRectangle);
        QFETCH(QByteArray, editedMeanwhile);
        QFETCH(QByteArray, expected);
        QFETCH(QString, message);
        QVERIFY(writeAll(pagePath, content));
        Areamark form;
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        openMap(form, pagePath);
        // Also stops a row whose map could not be opened, before the shortcut below would fail for
        // a less obvious reason.
        QVERIFY(form.mapSource);
        if (drawRectangle) {
            QWidget *area = form.findChild<QWidget *>("picMap");
            testDouble::answerInput("new.html");
            QTest::mousePress(area, Qt::LeftButton, {}, {20, 30});
            QTest::mouseMove(area, {60, 70});
            QTest::mouseRelease(area, Qt::LeftButton, {}, {60, 70});
            // Three shapes come from the page and the fourth was drawn. Checking this here
            // separates a failed drawing from a failed save.
            QCOMPARE(form.editor.store().shapeCount, 4);
        }
        if (!editedMeanwhile.isEmpty())
            QVERIFY(writeAll(pagePath, editedMeanwhile));
        // Read after the edit made in between, since a refused save has to leave that edited page
        // alone and not bring back the first one.
        const QByteArray onDisk = readAll(pagePath);
        testDouble::reset();
        // Uses the shortcut instead of trigger(), so the key binding is tested too. This needs an
        // active window, which is why the form was shown and waited for.
        QTest::keyClick(&form, Qt::Key_H, Qt::ControlModifier | Qt::ShiftModifier);
        if (message.isEmpty()) {
            QVERIFY(testDouble::messages().isEmpty());
            QCOMPARE(readAll(pagePath), expected);
        } else {
            QCOMPARE(testDouble::messages(), QStringList{QString(message).replace("@", pagePath)});
            QCOMPARE(readAll(pagePath), onDisk);
        }
        // The picture's reference is never touched, and no other file is left beside the page.
        QVERIFY(readAll(pagePath).contains("<img src=\"img/pic.png\" usemap=\"#imapa\">"));
        // The filter leaves out folders such as img and does not list hidden files. Hidden ones
        // are covered by the tests that use entriesOf() or compare such files themselves.
        QCOMPARE(QDir(dir.filePath("site")).entryList(QDir::Files), QStringList{"index.htm"});
    }

    void backTwice()
    {
        QVERIFY(writeAll(pagePath, page(writtenMap)));
        Areamark form;
        openMap(form, pagePath);
        // setMap() replaces the whole map with the one circle. The three areas written to the page
        // become one, so the map in the page changes its length.
        QCOMPARE(form.setMap({{ShapeKind::Circle, {9, 9, 9}, "one.html", ""}}), 1);
        item(form, "mnuFileSavePage")->trigger();
        // The second save only works if the first has updated what the form knows of the map in
        // the page. With the old bytes still in mapSource it would be refused as a page changed
        // since.
        QCOMPARE(form.setMap({{ShapeKind::Circle, {8, 8, 8}, "", "two"}}), 1);
        item(form, "mnuFileSavePage")->trigger();
        QVERIFY(testDouble::messages().isEmpty());
        QCOMPARE(readAll(pagePath), page("<map name=\"imapa\">\r\n<area shape=circle coords=\"8,8,8\" nohref alt=\"two\">\r\n</map>"));
    }

    // After into HTML has moved the map name on, the page's own map keeps the name its picture uses.
    void backKeepsThePageMapName()
    {
        QVERIFY(writeAll(pagePath, page(writtenMap)));
        Areamark form;
        openMap(form, pagePath);
        QCOMPARE(form.mapName, QString("imapa"));
        // The form's name is changed while the shapes stay as they are, so the page must come out
        // byte for byte the same. With "imapb" written into it, the picture's "#imapa" would point
        // to no map.
        form.mapName = "imapb";
        item(form, "mnuFileSavePage")->trigger();
        QCOMPARE(readAll(pagePath), page(writtenMap));
    }

    // The page keeps its mode, and a page reached through a symbolic link stays behind the link.
    void backKeepsModeAndLink()
    {
        const QString target = dir.filePath("site/real.htm");
        QVERIFY(writeAll(target, page(writtenMap)));
        // A mode without rights for others, so that a new file made with common default rights
        // would be noticed.
        const QFile::Permissions mode = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
        QVERIFY(QFile::setPermissions(target, mode));
        // Read back instead of using the constant, because permissions() also reports the flags
        // for the current user, which are not part of what was set.
        const QFile::Permissions before = QFile::permissions(target);
        const QString link = dir.filePath("site/link.htm");
        QVERIFY(QFile::link(target, link));
        Areamark form;
        openMap(form, link);
        QCOMPARE(form.setMap({{ShapeKind::Circle, {9, 9, 9}, "one.html", ""}}), 1);
        item(form, "mnuFileSavePage")->trigger();
        QVERIFY(testDouble::messages().isEmpty());
        const QByteArray expected = page("<map name=\"imapa\">\r\n<area shape=circle coords=\"9,9,9\" href=\"one.html\">\r\n</map>");
        QCOMPARE(readAll(target), expected);
        // A save that renames a new file onto the path it was given would replace the link itself,
        // leaving the target old and the link a plain file.
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(QFile::permissions(target), before);
        QVERIFY(QFile::remove(link));
        QVERIFY(QFile::remove(target));
    }

    // A user's own hidden files beside the page stay, the one named as other programs name a
    // copy of the page too, whether the page is replaced or rewritten in place.
    void backKeepsHiddenFiles_data()
    {
        QTest::addColumn<int>("names");
        QTest::newRow("one name") << 1;
        QTest::newRow("two names") << 2;
    }
    void backKeepsHiddenFiles()
    {
        QFETCH(int, names);
        const QString site = dir.filePath("site");
        const QString pageFile = site + "/page.htm";
        // The second name is the page's own with a dot in front and ".part" behind. A save that
        // used this name for its working copy would overwrite or delete the user's file.
        const QMap<QString, QByteArray> own = {{".notes.part", "my notes\n"}, {".page.htm.part", "half a page"}};
        // Set up before the files are written, so that they are removed even when a check returns
        // early. The first name is the page itself, hence the loop for the others starts at 1.
        const auto remove = qScopeGuard([&] {
            QFile::remove(pageFile);
            for (int i = 1; i < names; ++i)
                QFile::remove(site + QString("/name%1.htm").arg(i));
            for (const QString &name : own.keys())
                QFile::remove(site + "/" + name);
        });
        QVERIFY(writeAll(pageFile, page(writtenMap)));
        QCOMPARE(withNames(pageFile, names).size(), names);
        // Written before the save and compared by content afterwards: a file that was replaced by
        // another of the same name would not pass.
        for (auto it = own.begin(); it != own.end(); ++it)
            QVERIFY(writeAll(site + "/" + it.key(), it.value()));
        Areamark form;
        openMap(form, pageFile);
        QCOMPARE(form.setMap({{ShapeKind::Circle, {9, 9, 9}, "one.html", ""}}), 1);

        item(form, "mnuFileSavePage")->trigger();

        QVERIFY2(testDouble::messages().isEmpty(), qPrintable(testDouble::messages().join('|')));
        QCOMPARE(readAll(pageFile),
                 page("<map name=\"imapa\">\r\n<area shape=circle coords=\"9,9,9\" href=\"one.html\">\r\n</map>"));
        for (auto it = own.begin(); it != own.end(); ++it)
            QCOMPARE(readAll(site + "/" + it.key()), it.value());
    }

    void pageThatCannotBeWritten_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("message");
        // In each row the command has to fail with the system's reason, and apart from the removed
        // page the file has to stay as it was.
        QTest::newRow("page removed meanwhile") << "removed" << "Cannot read \"@\": No such file or directory";
        QTest::newRow("read-only page") << "no write bits" << "Cannot write \"@\": Permission denied";
        QTest::newRow("page larger than a file may grow") << "size limit" << "Cannot write \"@\": File too large";
    }
    void pageThatCannotBeWritten()
    {
        QFETCH(QString, setup);
        QFETCH(QString, message);
        QVERIFY(writeAll(pagePath, page(writtenMap)));
        Areamark form;
        openMap(form, pagePath);
        // A longer map than the one read, so that the new page passes the size limit.
        QCOMPARE(form.setMap({{ShapeKind::Rectangle, {1, 2, 3, 4}, QString(300, 'x') + ".html", ""}}), 1);
        // The object is never opened. It only serves to remove the page and to change its rights.
        QFile file(pagePath);
        if (setup == "removed")
            QVERIFY(file.remove());
        if (setup == "no write bits") {
            QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
            // Root may open the page for writing all the same; the command must not.
            QCOMPARE(canOpenForWriting(pagePath), ::geteuid() == 0);
        }
        // Compared again after the failed save, so that no partly written copy is left beside the
        // page.
        const QStringList entries = entriesOf(dir.filePath("site"));
        struct rlimit limit;
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &limit), 0);
        // Writing beyond the file size limit raises SIGXFSZ, which ends the process by default.
        // Ignored, the write fails with an error instead, and the form can report "File too
        // large".
        const auto signal = ::signal(SIGXFSZ, SIG_IGN);
        if (setup == "size limit") {
            // Only the soft limit is lowered, to the size of the old page. The hard limit stays,
            // as a process without special rights could not raise it again afterwards.
            struct rlimit small = limit;
            small.rlim_cur = rlim_t(page(writtenMap).size());
            QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
        }

        // The limit and the signal's handling are restored directly after the command and before
        // the next check. A failing check returns at once, and the small limit would then hold for
        // the tests that follow.
        item(form, "mnuFileSavePage")->trigger();
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::signal(SIGXFSZ, signal);

        QCOMPARE(testDouble::messages(), QStringList{message.replace("@", pagePath)});
        QCOMPARE(entriesOf(dir.filePath("site")), entries);
        // Where the page was removed there is nothing to compare. In the other rows the owner gets
        // the right to write back, because later tests write this same file.
        if (setup != "removed") {
            QCOMPARE(readAll(pagePath), page(writtenMap));
            QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
        }
        // A failed save keeps the tie to the page, so the user can put the cause right and save
        // again.
        QVERIFY(form.mapSource);
    }

    // Every name of the page shows the new page, which keeps the page's mode, owner and group.
    void backKeepsEveryName_data()
    {
        // Rows for backKeepsEveryName(). The names are hard links to one file, which share its
        // mode, owner and content.
        QTest::addColumn<uint>("mode");
        QTest::addColumn<int>("names");
        QTest::addColumn<bool>("otherOwner");   // owned by nobody and nogroup
        QTest::newRow("one name") << 0640u << 1 << false;
        QTest::newRow("two names") << 0644u << 2 << false;
        QTest::newRow("three names, another owner, the group writes") << 0664u << 3 << true;
    }
    void backKeepsEveryName()
    {
        QFETCH(uint, mode);
        QFETCH(int, names);
        QFETCH(bool, otherOwner);
        QVERIFY(writeAll(pagePath, page(writtenMap)));
        // The system calls below take the name as bytes in the file system's encoding, not as a
        // QString.
        const QByteArray file = QFile::encodeName(pagePath);
        const QStringList paths = withNames(pagePath, names);
        // The page's folder serves the other tests too.
        const auto removeNames = qScopeGuard([&] {
            for (int i = 1; i < names; ++i)
                QFile::remove(dir.filePath(QString("site/name%1.htm").arg(i)));
        });
        QCOMPARE(paths.size(), names);
        // Giving a file away takes root, so the row is skipped for other users. The guard is
        // already in place then and removes the additional names.
        if (otherOwner && ::chown(file.constData(), 65534, 65534) != 0)
            QSKIP("only root can give the page to another user");
        QCOMPARE(::chmod(file.constData(), mode), 0);
        struct stat before;
        QCOMPARE(::stat(file.constData(), &before), 0);
        const QStringList entries = entriesOf(dir.filePath("site"));
        Areamark form;
        openMap(form, pagePath);
        QCOMPARE(form.setMap({{ShapeKind::Circle, {9, 9, 9}, "one.html", ""}}), 1);

        item(form, "mnuFileSavePage")->trigger();

        QVERIFY2(testDouble::messages().isEmpty(), qPrintable(testDouble::messages().join('|')));
        const QByteArray expected =
            page("<map name=\"imapa\">\r\n<area shape=circle coords=\"9,9,9\" href=\"one.html\">\r\n</map>");
        for (const QString &path : paths)
            QCOMPARE(readAll(path), expected);
        struct stat after;
        QCOMPARE(::stat(file.constData(), &after), 0);
        // st_mode also holds the type of the file; the mask leaves the rights and the three
        // special bits, which is what chmod set.
        QCOMPARE(after.st_mode & 07777, mode_t(mode));
        QCOMPARE(after.st_uid, before.st_uid);
        QCOMPARE(after.st_gid, before.st_gid);
        // A changed count would mean that one of the names had been cut off from the file or a new
        // one had been left on it.
        QCOMPARE(after.st_nlink, before.st_nlink);
        // A page of several names is rewritten where it is; a page of one name is replaced.
        QCOMPARE(after.st_ino == before.st_ino, names > 1);
        QCOMPARE(entriesOf(dir.filePath("site")), entries);
    }

    // A full disk stops the command before the page is touched, and the message gives the reason.
    void backOnAFullDisk_data()
    {
        // The whole page is smaller than 4 KiB, so a single free block is enough for the new one.
        // The row with two names and no room fails as well: even a page rewritten in place needs
        // that block first.
        QTest::addColumn<int>("names");
        QTest::addColumn<int>("room");   // free 4 KiB blocks beside the page
        QTest::addColumn<bool>("written");
        QTest::newRow("full, one name") << 1 << 0 << false;
        QTest::newRow("full, two names") << 2 << 0 << false;
        QTest::newRow("room for the new page, one name") << 1 << 1 << true;
        QTest::newRow("room for the new page, two names") << 2 << 1 << true;
    }
    void backOnAFullDisk()
    {
        QFETCH(int, names);
        QFETCH(int, room);
        QFETCH(bool, written);
        SmallDisk disk;
        if (!disk.mount(256))
            QSKIP("cannot mount a small file system here (it takes root)");
        QVERIFY(QDir(disk.path()).mkpath("img"));
        // The page refers to its picture relative to its own folder, so the picture has to be on
        // the small disk as well.
        QVERIFY(QFile::copy(picture, disk.filePath("img/pic.png")));
        const QString diskPage = disk.filePath("index.htm");
        QVERIFY(writeAll(diskPage, page(writtenMap)));
        const QStringList paths = withNames(diskPage, names);
        QCOMPARE(paths.size(), names);
        Areamark form;
        openMap(form, diskPage);
        QCOMPARE(form.setMap({{ShapeKind::Circle, {9, 9, 9}, "one.html", ""}}), 1);
        // The disk is filled only after the page has been written and opened, leaving just the
        // given number of blocks free. The list of entries is taken afterwards, so the filler
        // belongs to it.
        QVERIFY(fillBut(disk.filePath("filler"), room));
        const QStringList entries = entriesOf(disk.path());

        item(form, "mnuFileSavePage")->trigger();

        const QByteArray expected =
            written ? page("<map name=\"imapa\">\r\n<area shape=circle coords=\"9,9,9\" href=\"one.html\">\r\n</map>")
                    : page(writtenMap);
        // In the rows without room each name still has to show the old page in full, not an empty
        // or shortened one.
        for (const QString &path : paths)
            QCOMPARE(readAll(path), expected);
        QCOMPARE(testDouble::messages(),
                 written ? QStringList() : QStringList{"Cannot write \"" + diskPage + "\": No space left on device"});
        QCOMPARE(entriesOf(disk.path()), entries);
    }
};

// Supplies main() with an application object and runs the tests. As the class with Q_OBJECT is
// defined in a .cpp file, the code moc generates for it has to be included after the class.
QTEST_MAIN(tst_OpenMap)
#include "tst_openmap.moc"
