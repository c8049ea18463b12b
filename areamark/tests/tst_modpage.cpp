#include <QTest>

#include "modpage.h"

using namespace modPage;

using Ends = QList<qsizetype>;
Q_DECLARE_METATYPE(std::optional<QString>)

class tst_ModPage : public QObject
{
    Q_OBJECT
private slots:
    void splitLines_data()
    {
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<QByteArrayList>("texts");
        QTest::addColumn<Ends>("ends");
        QTest::addColumn<QByteArray>("pageEnd");
        QTest::newRow("empty page has no lines") << QByteArray() << QByteArrayList() << Ends() << QByteArray("\r\n");
        QTest::newRow("one line without end") << QByteArray("abc") << QByteArrayList{"abc"} << Ends{0}
                                              << QByteArray("\r\n");
        QTest::newRow("final end starts no line") << QByteArray("a\r\nb\r\n") << QByteArrayList{"a", "b"}
                                                  << Ends{2, 2} << QByteArray("\r\n");
        QTest::newRow("LF alone ends a line") << QByteArray("a\nb") << QByteArrayList{"a", "b"} << Ends{1, 0}
                                              << QByteArray("\n");
        QTest::newRow("CR alone ends a line") << QByteArray("a\rb\r") << QByteArrayList{"a", "b"} << Ends{1, 1}
                                              << QByteArray("\r");
        QTest::newRow("LF CR is two ends") << QByteArray("a\n\rb") << QByteArrayList{"a", "", "b"}
                                           << Ends{1, 1, 0} << QByteArray("\n");
        QTest::newRow("CR CR LF is an empty line between")
            << QByteArray("a\r\r\nb") << QByteArrayList{"a", "", "b"} << Ends{1, 2, 0} << QByteArray("\r");
        QTest::newRow("empty lines") << QByteArray("\r\n\r\n") << QByteArrayList{"", ""} << Ends{2, 2}
                                     << QByteArray("\r\n");
    }
    void splitLines()
    {
        QFETCH(QByteArray, page);
        QFETCH(QByteArrayList, texts);
        QFETCH(Ends, ends);
        QFETCH(QByteArray, pageEnd);
        const QList<Line> lines = modPage::splitLines(page);
        QByteArrayList gotTexts;
        Ends gotEnds;
        QByteArray rejoined;
        for (const Line &line : lines) {
            gotTexts.append(page.mid(line.start, line.length));
            gotEnds.append(line.endLength);
            rejoined += page.mid(line.start, line.length + line.endLength);
        }
        QCOMPARE(gotTexts, texts);
        QCOMPARE(gotEnds, ends);
        QCOMPARE(rejoined, page);
        QCOMPARE(pageLineEnd(page, lines), pageEnd);
    }

    void freeMapName_data()
    {
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<QString>("mapName");
        QTest::addColumn<QString>("expected");
        QTest::newRow("unused name stays") << QByteArray("<img usemap=\"#imapb\">\n") << "imapa" << "imapa";
        QTest::newRow("used name moves on") << QByteArray("<img usemap=\"#imapa\">\n") << "imapa" << "imapb";
        QTest::newRow("letter case ignored") << QByteArray("<IMG USEMAP=\"#IMAPA\">\n") << "imapa" << "imapb";
        QTest::newRow("names in page order") << QByteArray("usemap=\"#imapa\"\nusemap=\"#imapb\"\n") << "imapa"
                                             << "imapc";
        QTest::newRow("later name further up") << QByteArray("usemap=\"#imapb\"\nusemap=\"#imapa\"\n") << "imapa"
                                               << "imapc";
        QTest::newRow("two names on one line") << QByteArray("usemap=\"#imapa\" usemap=\"#imapb\"\n") << "imapa"
                                               << "imapc";
        QTest::newRow("without quotes it is no use") << QByteArray("usemap=#imapa\n") << "imapa" << "imapa";
        QTest::newRow("name that ends another") << QByteArray("usemap=\"#ximapa\"\n") << "imapa" << "imapa";
        QTest::newRow("last character past z") << QByteArray("usemap=\"#imapz\"\n") << "imapz" << "imap{";
    }
    void freeMapName()
    {
        QFETCH(QByteArray, page);
        QFETCH(QString, mapName);
        QFETCH(QString, expected);
        QCOMPARE(modPage::freeMapName(page, modPage::splitLines(page), mapName), expected);
    }

    void referenceEnd_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QByteArray>("relPath");
        QTest::addColumn<qsizetype>("expected");
        QTest::newRow("quoted") << QByteArray("<img src=\"pic.gif\">") << QByteArray("pic.gif") << qsizetype(18);
        QTest::newRow("unquoted before a blank") << QByteArray("<IMG SRC=Img/Pic.GIF border=0>")
                                                 << QByteArray("img/pic.gif") << qsizetype(20);
        QTest::newRow("unquoted before a tab") << QByteArray("src=a.gif\tx") << QByteArray("a.gif") << qsizetype(9);
        QTest::newRow("unquoted before >") << QByteArray("src=a.gif>") << QByteArray("a.gif") << qsizetype(9);
        QTest::newRow("unquoted before />") << QByteArray("src=a.gif/>") << QByteArray("a.gif") << qsizetype(9);
        QTest::newRow("unquoted at the end") << QByteArray("src=a.gif") << QByteArray("a.gif") << qsizetype(9);
        QTest::newRow("longer name is not the picture") << QByteArray("src=a.gif.bak>") << QByteArray("a.gif")
                                                        << qsizetype(-1);
        QTest::newRow("slash without > goes on") << QByteArray("src=a.gif/b.gif>") << QByteArray("a.gif")
                                                 << qsizetype(-1);
        QTest::newRow("first fitting match") << QByteArray("src=a.gif.bak src=a.gif >") << QByteArray("a.gif")
                                             << qsizetype(23);
        QTest::newRow("unquoted before quoted") << QByteArray("src=\"a.gif\" src=a.gif>") << QByteArray("a.gif")
                                                << qsizetype(21);
        QTest::newRow("single quotes") << QByteArray("src='a.gif'") << QByteArray("a.gif") << qsizetype(-1);
        QTest::newRow("blanks around =") << QByteArray("src = \"a.gif\"") << QByteArray("a.gif") << qsizetype(-1);
        QTest::newRow("leading ./") << QByteArray("src=\"./a.gif\"") << QByteArray("a.gif") << qsizetype(-1);
        QTest::newRow("non-ASCII letters compared exactly")
            << QByteArray("src=\"STRASSE/Straße.gif\"") << QByteArray("strasse/straße.gif") << qsizetype(25);
        QTest::newRow("non-ASCII letter case differs")
            << QByteArray("src=\"Ä.gif\"") << QByteArray("ä.gif") << qsizetype(-1);
    }
    void referenceEnd()
    {
        QFETCH(QByteArray, line);
        QFETCH(QByteArray, relPath);
        QFETCH(qsizetype, expected);
        QCOMPARE(modPage::referenceEnd(line, relPath), expected);
    }

    void relPathFor_data()
    {
        QTest::addColumn<QString>("imagePath");
        QTest::addColumn<QString>("pagePath");
        QTest::addColumn<std::optional<QString>>("expected");
        QTest::newRow("same folder") << "/web/pic.gif" << "/web/index.htm" << std::optional<QString>("pic.gif");
        QTest::newRow("subfolder") << "/web/img/a/pic.gif" << "/web/index.htm"
                                   << std::optional<QString>("img/a/pic.gif");
        QTest::newRow("parent folder") << "/web/pic.gif" << "/web/sub/index.htm" << std::optional<QString>();
        QTest::newRow("letter case of folders counts") << "/Web/pic.gif" << "/web/index.htm"
                                                       << std::optional<QString>();
        QTest::newRow("folder that begins alike") << "/web2/pic.gif" << "/web/index.htm" << std::optional<QString>();
    }
    void relPathFor()
    {
        QFETCH(QString, imagePath);
        QFETCH(QString, pagePath);
        QFETCH(std::optional<QString>, expected);
        QCOMPARE(modPage::relPathFor(imagePath, pagePath), expected);
    }

    void rewriteLongLine()
    {
        // Positions beyond 16 bits: the attribute lands right after the reference.
        const QByteArray before(70000, 'a');
        const QByteArray after(30000, 'b');
        const QByteArray page = before + "<img src=\"pic.gif\">" + after + "</body>";
        const Rewrite rewrite = rewritePage(page, QString("pic.gif"), "imapa",
                                            [](const QString &name) { return "<map name=\"" + name + "\">"; });
        QVERIFY(!rewrite.tooLong);
        QVERIFY(rewrite.referenceFound);
        QCOMPARE(rewrite.page, "\r\n<map name=\"imapa\">\r\n" + before + "<img src=\"pic.gif\" usemap=\"#imapa\">"
                                   + after + "</body>\r\n");
    }

    void rewriteWithoutPath()
    {
        const QByteArray page = "<img src=\"pic.gif\">\n</body>\n";
        const Rewrite rewrite = rewritePage(page, std::nullopt, "imapa", [](const QString &) { return QString(); });
        QVERIFY(!rewrite.referenceFound);
        QCOMPARE(rewrite.page, "<img src=\"pic.gif\">\n\n\n</body>\n");
    }
};

QTEST_GUILESS_MAIN(tst_ModPage)
#include "tst_modpage.moc"
