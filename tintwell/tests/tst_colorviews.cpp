/*
 * Checks the texts that colorViews::texts builds for one color: byte, percent and hex fields,
 * three joined forms, and the names. Qt Test calls a function ending in _data first, then its
 * partner once per row, where QFETCH picks the row's values by column name. The rows share no
 * state but the default locale, which is set once before them.
 */
#include <QTest>

#include "colorviews.h"

class tst_ColorViews : public QObject
{
    Q_OBJECT
private slots:
    // Runs before the other slots. The expected percents are written with a point, so the default
    // locale must not come from the machine.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void texts_data()
    {
        QTest::addColumn<int>("red");
        QTest::addColumn<int>("green");
        QTest::addColumn<int>("blue");
        QTest::addColumn<QStringList>("fields");   // bytes, percents, hexes
        QTest::addColumn<QStringList>("shows");    // byteShow, percentShow, hexShow
        QTest::newRow("black") << 0 << 0 << 0 << QStringList{"0", "0", "0", "0", "0", "0", "00", "00", "00"}
                               << QStringList{"rgb(0,0,0)", "rgb(0%,0%,0%)", "=\"#000000\""};
        QTest::newRow("128, 0, 255") << 128 << 0 << 255
                                     << QStringList{"128", "0", "255", "50.19608", "0", "100", "80", "00", "FF"}
                                     << QStringList{"rgb(128,0,255)", "rgb(50%,0%,100%)", "=\"#8000FF\""};
        // 12 / 255 is 4.7058823... percent, so double precision would give 4.705882; the expected
        // 4.705883 pins the float arithmetic. The joined form drops the decimals, so 99.6 becomes
        // 99%, not 100%.
        QTest::newRow("whole parts cut down, single precision") << 254 << 12 << 129
            << QStringList{"254", "12", "129", "99.60784", "4.705883", "50.58823", "FE", "0C", "81"}
            << QStringList{"rgb(254,12,129)", "rgb(99%,4%,50%)", "=\"#FE0C81\""};
    }
    void texts()
    {
        QFETCH(int, red);
        QFETCH(int, green);
        QFETCH(int, blue);
        QFETCH(QStringList, fields);
        QFETCH(QStringList, shows);
        const colorViews::Texts t = colorViews::texts(red, green, blue, QStringList());
        QCOMPARE(QStringList(t.bytes.begin(), t.bytes.end()) + QStringList(t.percents.begin(), t.percents.end())
                     + QStringList(t.hexes.begin(), t.hexes.end()),
                 fields);
        QCOMPARE((QStringList{t.byteShow, t.percentShow, t.hexShow}), shows);
        QVERIFY(t.name.isEmpty());
        QVERIFY(t.moreNames.isEmpty());
    }

    void names_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("more");
        QTest::newRow("no name") << QStringList{"", ""} << "" << "";
        QTest::newRow("one name") << QStringList{"Navy", ""} << "Navy" << "";
        // The first empty entry ends the list, so "Late" is left out. The first name stands alone,
        // and the rest are joined with a comma and no blank.
        QTest::newRow("three names, the others joined") << QStringList{"Aqua", "Cyan", "Sea", "", "Late"}
                                                        << "Aqua" << "Cyan,Sea";
    }
    void names()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, name);
        QFETCH(QString, more);
        const colorViews::Texts t = colorViews::texts(0, 255, 255, names);
        QCOMPARE(t.name, name);
        QCOMPARE(t.moreNames, more);
    }

    void percentsFollowTheLocale()
    {
        const QLocale german(QLocale::German, QLocale::Germany);
        const colorViews::Texts t = colorViews::texts(128, 65, 1, QStringList(), german);
        // The locale changes the decimal sign of the fields. The joined form has no decimals, so
        // 65 / 255, which is 25.49 percent, is 25% here as well.
        QCOMPARE(t.percents[0], "50,19608");
        QCOMPARE(t.percents[2], "0,3921569");
        QCOMPARE(t.percentShow, "rgb(50%,25%,0%)");
        // The same channel in another locale afterwards is not taken from the German table.
        QCOMPARE(colorViews::texts(128, 0, 0, QStringList()).percents[0], "50.19608");
    }
};

QTEST_GUILESS_MAIN(tst_ColorViews)
#include "tst_colorviews.moc"
