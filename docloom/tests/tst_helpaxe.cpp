/*
 * Runs axe-core inside headless Chromium over freshly generated help pages and turns its reported
 * violations into test failures. initTestCase does the work once: it installs axe-core, generates
 * the help in a temporary folder, puts a runner page beside it and parses the text that page
 * leaves in its dumped DOM into a map of violations by page. The test slots only read that map and
 * the page list, so they need initTestCase to have completed; when it skips or fails, QTest runs
 * none of them.
 */
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "browsertests.h"
#include "modmain.h"
#include "testdouble.h"

namespace {

using browserTests::chromium;
using browserTests::copyTree;
using browserTests::readFile;
using browserTests::writeFile;

QString unescaped(QString text)
{
    // The ampersand entity goes last so that text is unescaped once: "&amp;lt;" becomes "&lt;",
    // where replacing it first would go on to a bare "<".
    return text.replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"").replace("&amp;", "&");
}

} // namespace

// The example's help as the checkers readers' pages meet see it: axe-core in headless
// Chromium over every page the example writes, the index and its own pages, and the search
// page with a query typed and a result chosen.
class tst_HelpAxe : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (chromium().isEmpty())
            QSKIP("chromium is not installed");
        QProcess install;
        install.setProcessChannelMode(QProcess::MergedChannels);
        install.start("bash", {DOCLOOM_TESTS "/install_axe.sh", DOCLOOM_BUILD});
        // A failed install, or one that takes over five minutes, skips the tests; an install that
        // reports success but leaves no script fails at the check below.
        if (!install.waitForFinished(300000) || install.exitCode() != 0)
            QSKIP(qPrintable("axe-core could not be installed: " + QString::fromLocal8Bit(install.readAll())));
        const QByteArray axe = readFile(DOCLOOM_BUILD "/docloom/axe/node_modules/axe-core/axe.min.js");
        QVERIFY(!axe.isEmpty());

        QVERIFY(copyTree(DOCLOOM_EXAMPLE, dir.path()));
        toolkit::testDouble::enable();
        QVERIFY(modMain::generateHelp(dir.path()).succeeded());
        toolkit::testDouble::disable();
        const QString help = dir.filePath("help");
        // Listed before axe-run.htm is written into the same folder, so the runner does not become
        // one of its own pages.
        pages = QDir(help).entryList({"*.htm"}, QDir::Files, QDir::Name);
        QVERIFY(pages.contains("index.htm") && pages.contains("search.htm"));

        QJsonArray list;
        for (const QString &page : std::as_const(pages))
            list.append(page);
        // A JSON array of one string gives an escaped literal: for a"b it is ["a\"b"], and cutting
        // the first and last byte leaves "a\"b", ready to be assigned in the script.
        QVERIFY(writeFile(help + "/axe-source.js",
                          "var AXE_SOURCE = " + QJsonDocument(QJsonArray{QString::fromUtf8(axe)}).toJson(QJsonDocument::Compact).mid(1).chopped(1)
                              + ";\n"));
        QByteArray runner = readFile(DOCLOOM_TEST_DATA "/axe_run.htm");
        const QByteArray settings = "<script>var PAGES = " + QJsonDocument(list).toJson(QJsonDocument::Compact)
                                    + "; var QUERY = \"lang\";</script>\n<script src=\"axe-source.js\"></script>\n";
        runner.replace("<pre id=\"axe\"></pre>\n", "<pre id=\"axe\"></pre>\n" + settings);
        QVERIFY(writeFile(help + "/axe-run.htm", runner));

        // Frames of file:// pages are the runner's own only with file access from files.
        QProcess browser;
        browser.start(chromium(), {"--headless", "--no-sandbox", "--disable-gpu", "--allow-file-access-from-files",
                                   "--user-data-dir=" + dir.filePath("profile"), "--virtual-time-budget=600000",
                                   "--dump-dom", "file://" + help + "/axe-run.htm"});
        QVERIFY(browser.waitForFinished(240000));
        const QString dom = QString::fromUtf8(browser.readAllStandardOutput());
        const qsizetype from = dom.indexOf("<pre id=\"axe\">");
        const qsizetype to = dom.indexOf("</pre>", from);
        QVERIFY2(from >= 0 && to > from, qPrintable(dom.left(2000)));
        const QStringList lines = unescaped(dom.mid(from + 14, to - from - 14)).split('\n');
        // The last line must give the page count, so a runner that stopped early fails here
        // instead of passing with few violations.
        QCOMPARE(lines.value(lines.size() - 1), "done " + QString::number(pages.size()));
        // "index.htm|rule|impact|target" is filed under index.htm as "rule|impact|target". The
        // second section runs to the end, so a further bar in the target is kept.
        for (const QString &line : lines.mid(0, lines.size() - 1))
            violations[line.section('|', 0, 0)] << line.section('|', 1);
    }

    void noViolation_data()
    {
        QTest::addColumn<QString>("page");
        for (const QString &page : std::as_const(pages))
            QTest::newRow(qPrintable(page == "search.htm" ? "search.htm, \"lang\" typed and a result chosen" : page))
                << page;
    }
    void noViolation()
    {
        QFETCH(QString, page);
        const QStringList found = violations.value(page);
        QVERIFY2(found.isEmpty(), qPrintable(found.join("; ")));
    }

    // What the runner reports of no page it was given would go unseen above.
    void nothingElse()
    {
        QStringList others = violations.keys();
        for (const QString &page : std::as_const(pages))
            others.removeAll(page);
        QVERIFY2(others.isEmpty(), qPrintable(others.join("; ")));
    }

private:
    QTemporaryDir dir;
    QStringList pages;
    QMap<QString, QStringList> violations;     // page: "rule|impact|target"
};

QTEST_GUILESS_MAIN(tst_HelpAxe)
#include "tst_helpaxe.moc"
