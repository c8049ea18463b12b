/*
 * Checks four string helpers against tables of inputs and expected results. Each helper has a pair
 * of slots: the one ending in _data fills a table, and QTest then runs its partner once for each
 * row, fetching the columns by name. The rows share no state, so their order does not matter. Most
 * of them pin edge cases such as empty text, letter case and a missing slash.
 */
#include <QTest>

#include "modstring.h"

using namespace modString;

class tst_ModString : public QObject
{
    Q_OBJECT
private slots:
    // The result is a position counted from 1, which leaves 0 free to mean not found. In
    // "/web/img/pic.gif" the slashes stand at 1, 5 and 9, so 9 is expected.
    void lastPos_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("find");
        QTest::addColumn<qsizetype>("expected");
        QTest::newRow("none") << "index.htm" << "/" << qsizetype(0);
        QTest::newRow("last of several") << "/web/img/pic.gif" << "/" << qsizetype(9);
        QTest::newRow("letter case ignored") << "SRC=a src=b" << "Src=" << qsizetype(7);
        // "aa" occurs in "aaaa" at 1, 2 and 3. A search that skipped past each hit would stop at 1
        // and 3 too, but one that counted pairs from the end must also give the start of the hit,
        // not its end.
        QTest::newRow("overlapping hits count") << "aaaa" << "aa" << qsizetype(3);
        QTest::newRow("hit at the very end") << "abc" << "c" << qsizetype(3);
        QTest::newRow("empty find") << "abc" << "" << qsizetype(0);
        QTest::newRow("empty text") << "" << "/" << qsizetype(0);
    }
    void lastPos()
    {
        QFETCH(QString, text);
        QFETCH(QString, find);
        QFETCH(qsizetype, expected);
        QCOMPARE(modString::lastPos(text, find), expected);
    }

    // The folder keeps its trailing slash, so a path without any slash gives an empty string, not
    // "/".
    void folderOf_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("file in a folder") << "/home/web/index.htm" << "/home/web/";
        QTest::newRow("folder with trailing slash") << "/home/web/" << "/home/web/";
        QTest::newRow("root") << "/pic.gif" << "/";
        QTest::newRow("no slash") << "pic.gif" << "";
        QTest::newRow("backslash is part of a name") << "/web/a\\b.gif" << "/web/";
        QTest::newRow("empty") << "" << "";
    }
    void folderOf()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QCOMPARE(modString::folderOf(path), expected);
    }

    // Only the length of the base's folder counts: "/web/" has 5 characters, so 5 are cut from the
    // front of the full path, whatever they are.
    void relativePath_data()
    {
        QTest::addColumn<QString>("fullPath");
        QTest::addColumn<QString>("basePath");
        QTest::addColumn<QString>("expected");
        QTest::newRow("same folder") << "/web/pic.gif" << "/web/index.htm" << "pic.gif";
        QTest::newRow("subfolder") << "/web/img/pic.gif" << "/web/index.htm" << "img/pic.gif";
        QTest::newRow("paths are not compared") << "/abc/pic.gif" << "/web/index.htm" << "pic.gif";
        QTest::newRow("base without folder") << "/web/pic.gif" << "index.htm" << "/web/pic.gif";
        // The base folder "/web/img/" has 9 characters and the path only 6, so nothing is left.
        QTest::newRow("base folder longer than the path") << "/a.gif" << "/web/img/index.htm" << "";
    }
    void relativePath()
    {
        QFETCH(QString, fullPath);
        QFETCH(QString, basePath);
        QFETCH(QString, expected);
        QCOMPARE(modString::relativePath(fullPath, basePath), expected);
    }

    // One character is exchanged for one character. A longer find matches nothing, and an empty
    // replacement leaves the text as it was and deletes nothing.
    void replaceChar_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("find");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<QString>("expected");
        QTest::newRow("every occurrence") << "img\\sub\\pic.gif" << "\\" << "/" << "img/sub/pic.gif";
        QTest::newRow("nothing to replace") << "img/pic.gif" << "\\" << "/" << "img/pic.gif";
        QTest::newRow("letter case is exact") << "aAa" << "a" << "x" << "xAx";
        QTest::newRow("first character of the replacement") << "a-b" << "-" << "+=" << "a+b";
        QTest::newRow("find longer than one character") << "a--b" << "--" << "+" << "a--b";
        QTest::newRow("empty replacement") << "a-b" << "-" << "" << "a-b";
    }
    void replaceChar()
    {
        QFETCH(QString, text);
        QFETCH(QString, find);
        QFETCH(QString, replacement);
        QFETCH(QString, expected);
        QCOMPARE(modString::replaceChar(text, find, replacement), expected);
    }
};

// The helpers need no window, so the main function creates no GUI application and the tests run
// without a display.
QTEST_GUILESS_MAIN(tst_ModString)
#include "tst_modstring.moc"
