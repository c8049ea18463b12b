/*
 * Checks the program's two fixed texts: the information paragraph character for character, the
 * about text only for the pieces it must contain. Neither test needs a window or shares state with
 * the other.
 */
#include <QTest>

#include "abouttext.h"

class tst_AboutText : public QObject
{
    Q_OBJECT
private slots:
    void infoIsOneParagraph()
    {
        // The neighbouring literals join into one string without line breaks, so a break inside
        // the real paragraph would fail here.
        QCOMPARE(aboutText::info(),
                 QStringLiteral("Two documents for understanding web colors can be downloaded at "
                                "the W3C (https://www.w3.org/), the official HTML4 and CSS2 "
                                "specifications. This program is only meant as a tool to be used "
                                "additionally to an editor (such as Notepad) if you already know "
                                "how the colors work."));
    }

    void aboutNamesProgramAndAddresses()
    {
        const QString body = aboutText::aboutBody();
        QVERIFY(body.startsWith(QStringLiteral("Tintwell")));
        QVERIFY(body.contains(QStringLiteral("freeware")));
        QVERIFY(body.contains(QStringLiteral("https://tintwell.example.org/")));
        QVERIFY(body.contains(QStringLiteral("tintwell@example.org")));
    }
};

QTEST_GUILESS_MAIN(tst_AboutText)
#include "tst_abouttext.moc"
