/*
 * Tests the reading of color name and palette files and the lookups made on the results. Most
 * cases are rows of a data table, fed as bytes to parseColorNames or parsePalette; others write
 * real files and demand that the file readers give what the parsers give for the same bytes. The
 * lookup tests run on two small built-in tables, fixture and windows16, whose order and duplicates
 * decide several expected answers, so neither can be rearranged freely.
 */
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "colortables.h"

using namespace colorTables;

namespace {

// One string for the whole list lets a single comparison check count, order and values, and shows
// them all when it fails.
QString describe(const QList<NamedColor> &colors)
{
    QStringList parts;
    for (const NamedColor &c : colors)
        parts.append(QStringLiteral("%1=%2,%3,%4").arg(c.name).arg(c.red).arg(c.green).arg(c.blue));
    return parts.join(u';');
}

// Chosen for its clashes: Aqua and Cyan share a color, three names share 0,128,128, Red and RED
// differ only in capitals, and one name holds a blank.
QList<NamedColor> fixture()
{
    return parseColorNames("Black,0,0,0\r\n"
                           "Aqua,0,255,255\r\n"
                           "Cyan,0,255,255\r\n"
                           "\"Sea Blue\",0,105,148\r\n"
                           "Red,255,0,0\r\n"
                           "RED,1,2,3\r\n"
                           "Teal,0,128,128\r\n"
                           "DarkCyan,0,128,128\r\n"
                           "Petrol,0,128,128\r\n");
}

// The order matters to the ties in snaps: black comes first, and 192,192,192 stands before
// 128,128,128.
QList<PaletteColor> windows16()
{
    return parsePalette("0,0,0\r\n128,0,0\r\n0,128,0\r\n128,128,0\r\n0,0,128\r\n128,0,128\r\n"
                        "0,128,128\r\n192,192,192\r\n128,128,128\r\n255,0,0\r\n0,255,0\r\n"
                        "255,255,0\r\n0,0,255\r\n255,0,255\r\n0,255,255\r\n255,255,255\r\n",
                        16, "windows.pal")
        .entries;
}

} // namespace

class tst_ColorTables : public QObject
{
    Q_OBJECT
private slots:
    void nameRecords_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("records");
        QTest::newRow("one record a line") << QByteArray("Black,0,0,0\r\nWhite,255,255,255\r\n")
                                           << "Black=0,0,0;White=255,255,255";
        // Line ends separate fields just as commas do, and four fields make a record wherever the
        // lines break.
        QTest::newRow("fields counted across lines") << QByteArray("Black\r\n0\r\n0\r\n0\r\nRed,255\r\n0,0")
                                                     << "Black=0,0,0;Red=255,0,0";
        QTest::newRow("quoted name keeps commas and blanks")
            << QByteArray("\"Dark, Deep Red\",139,0,0\r\n") << "Dark, Deep Red=139,0,0";
        QTest::newRow("blanks before fields skipped") << QByteArray("  Navy,  0, 0,  128\r\n") << "Navy=0,0,128";
        QTest::newRow("line feeds alone") << QByteArray("Black,0,0,0\nWhite,255,255,255") << "Black=0,0,0;White=255,255,255";
        QTest::newRow("empty lines at the end") << QByteArray("Black,0,0,0\r\n\r\n\r\n") << "Black=0,0,0";
        // White has only three of its four fields when the bytes run out, so it is dropped and no
        // blue is made up.
        QTest::newRow("incomplete last record skipped") << QByteArray("Black,0,0,0\r\nWhite,255,255") << "Black=0,0,0";
        // The whole record goes, not just the bad channel, and the next one still starts at the
        // right field.
        QTest::newRow("channel above 255 skipped") << QByteArray("Bad,256,0,0\r\nBlack,0,0,0") << "Black=0,0,0";
        QTest::newRow("channel not an integer skipped") << QByteArray("Bad,1.5,0,0\r\nOdd,x,0,0\r\nBlack,0,0,0")
                                                        << "Black=0,0,0";
        QTest::newRow("leading zeros") << QByteArray("Navy,0000,0,0128") << "Navy=0,0,128";
        QTest::newRow("empty file") << QByteArray() << "";
        // The two bytes c3 bc are one letter. A hex escape runs on over any hex digits after it,
        // which is harmless here only because "n" is none.
        QTest::newRow("UTF-8 name") << QByteArray("Gr\xc3\xbcn,0,128,0") << QString::fromUtf8("Grün=0,128,0");
    }
    void nameRecords()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, records);
        QCOMPARE(describe(parseColorNames(file)), records);
    }

    void namesFileMissing()
    {
        // The readable flag is what tells a missing file from an empty one, since both give no
        // colors.
        const NamesResult result = readColorNames(QStringLiteral("/nonexistent/color_names.txt"));
        QVERIFY(!result.readable);
        QVERIFY(result.colors.isEmpty());
    }

    void moreRecordsThanTheTableHeld()
    {
        QByteArray file;
        // The remainder keeps red within 0 to 255, as a larger value would drop the record and
        // spoil the count.
        for (int i = 0; i < 10050; ++i)
            file += "C" + QByteArray::number(i) + "," + QByteArray::number(i % 256) + ",0,0\r\n";
        const QList<NamedColor> colors = parseColorNames(file);
        QCOMPARE(colors.size(), 10050);
        QCOMPARE(colors.last().name, "C10049");
    }

    void findByName_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("color");
        // Capitals and typed blanks don't count, so this reaches the stored DarkCyan.
        QTest::newRow("other capitals and blanks") << "dark cyan" << "0,128,128";
        // The stored name keeps its blank while a typed one is disregarded, so even the exact
        // spelling has no match.
        QTest::newRow("stored with a blank is never found") << "Sea Blue" << "untouched";
        // RED with 1,2,3 comes later in the table and must not be reached.
        QTest::newRow("earlier of two capitals wins") << "red" << "255,0,0";
        QTest::newRow("third name of a color") << "PETROL" << "0,128,128";
        QTest::newRow("no such name") << "Chartreuse" << "untouched";
        QTest::newRow("empty name") << "" << "untouched";
    }
    void findByName()
    {
        QFETCH(QString, typed);
        QFETCH(QString, color);
        // No channel can be -7, so finding it afterwards shows that a failed search left the
        // caller's values alone.
        int red = -7;
        int green = -7;
        int blue = -7;
        findColorByName(fixture(), typed, red, green, blue);
        const QString found = red == -7 ? QStringLiteral("untouched")
                                        : QStringLiteral("%1,%2,%3").arg(red).arg(green).arg(blue);
        QCOMPARE(found, color);
    }

    void namesOfColor_data()
    {
        QTest::addColumn<int>("red");
        QTest::addColumn<int>("green");
        QTest::addColumn<int>("blue");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("others");
        QTest::newRow("three names in file order") << 0 << 128 << 128 << "Teal" << "DarkCyan,Petrol";
        QTest::newRow("two names") << 0 << 255 << 255 << "Aqua" << "Cyan";
        QTest::newRow("one name") << 255 << 0 << 0 << "Red" << "";
        QTest::newRow("name with a blank is listed") << 0 << 105 << 148 << "Sea Blue" << "";
        QTest::newRow("no name") << 1 << 1 << 1 << "" << "";
    }
    void namesOfColor()
    {
        QFETCH(int, red);
        QFETCH(int, green);
        QFETCH(int, blue);
        QFETCH(QString, first);
        QFETCH(QString, others);
        // Starting from a full list of old texts shows that collecting clears every slot it
        // doesn't fill; the last one must come back empty.
        QStringList list(nameSlots, QStringLiteral("stale"));
        collectColorNames(list, fixture(), red, green, blue);
        QCOMPARE(list.size(), nameSlots);
        QCOMPARE(list.at(0), first);
        QCOMPARE(joinOtherNames(list), others);
        QCOMPARE(list.last(), QString());
    }

    void moreNamesThanSlots()
    {
        QByteArray file;
        for (int i = 0; i < 60; ++i)
            file += "Grey" + QByteArray::number(i) + ",9,9,9\r\n";
        QStringList list;
        collectColorNames(list, parseColorNames(file), 9, 9, 9);
        // The list grows to hold all 60 names. The first is kept apart as the main name, which
        // leaves 59 for the joined text.
        QCOMPARE(list.size(), 60);
        QCOMPARE(joinOtherNames(list).split(u',').size(), 59);
        QVERIFY(joinOtherNames(list).endsWith("Grey59"));
    }

    void paletteFaults_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("entries");
        QTest::addColumn<QString>("error");
        // Two entries are asked for in every row, so six numbers are needed and the x in seventh
        // place is not looked at.
        QTest::newRow("complete, extra numbers not read") << QByteArray("1,2,3\r\n4,5,6\r\nx") << 2 << "";
        // Five numbers make one full entry; the two left over don't become a second one.
        QTest::newRow("short file") << QByteArray("1,2,3\r\n4,5") << 1
                                    << "The file p.pal holds only 5 of the 6 numbers needed.";
        // Numbers are counted from 1 through the whole file, not within an entry: 300 is the
        // second channel of the second entry, so number 5. The entry before it is kept.
        QTest::newRow("number above 255") << QByteArray("1,2,3\r\n4,300,6") << 1
                                          << "The file p.pal holds \"300\" as number 5, which is not a whole number from 0 to 255.";
        QTest::newRow("not a number") << QByteArray("1,2,three\r\n4,5,6") << 0
                                      << "The file p.pal holds \"three\" as number 3, which is not a whole number from 0 to 255.";
        QTest::newRow("empty file") << QByteArray() << 0 << "The file p.pal holds only 0 of the 6 numbers needed.";
        // The field has 41 characters, 39 x and then yz, so the cut falls between y and z.
        QTest::newRow("a long bad field shows its first 40 characters")
            << QByteArray("1,2,3\r\n" + QByteArray(39, 'x') + "yz,5,6") << 1
            << "The file p.pal holds \"" + QString(39, u'x') + "y...\" as number 4, which is not a whole number from 0 to 255.";
        QTest::newRow("a bad field of 40 characters is shown whole")
            << QByteArray(40, 'x') << 0
            << "The file p.pal holds \"" + QString(40, u'x') + "\" as number 1, which is not a whole number from 0 to 255.";
        // Replacing two bytes by one two-byte letter leaves 49 characters in 50 bytes. Forty
        // characters are the letter and 39 x; a cut at 40 bytes would show only 38 x.
        QTest::newRow("cut by characters, not bytes") << QByteArray(50, 'x').replace(0, 2, "\xc3\xa9") << 0
            << QString("The file p.pal holds \"\u00e9" + QString(39, u'x') + "...\" as number 1, which is not a whole number from 0 to 255.");
    }
    void paletteFaults()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, entries);
        QFETCH(QString, error);
        const PaletteResult result = parsePalette(file, 2, "p.pal");
        QCOMPARE(result.entries.size(), entries);
        QCOMPARE(result.error, error);
    }

    // One line of millions of numbers: only the first entries are read, the rest is left alone.
    void hugeOneLinePalette()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("windows.pal");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // These six numbers are the two entries asked for first; everything added after them is
        // ballast.
        QByteArray line = "0,0,0,128,0,0";
        line.reserve(8 * 1024 * 1024);
        while (line.size() < 8 * 1024 * 1024)
            line += ",255";
        file.write(line);
        file.write(",300," + QByteArray(1024 * 1024, '9'));
        file.close();
        // An empty error proves that reading stopped after six numbers, because the 300 further on
        // would have been reported.
        const PaletteResult result = readPalette(path, 2);
        QCOMPARE(result.error, QString());
        QCOMPARE(result.entries.size(), 2);
        QCOMPARE(result.entries.at(1).red, 128);
        // This asks for about 50 million numbers where the line holds some 2 million, so reading
        // must run on to the 300.
        const PaletteResult tooFew = readPalette(path, 16 * 1024 * 1024);
        // A line with n commas holds n + 1 numbers, so the 300 after it is number n + 2. For the
        // first six numbers alone that would be 5 + 2 = 7.
        QCOMPARE(tooFew.error, QString("The file %1 holds \"300\" as number %2, which is not a whole number from 0 to 255.")
                                   .arg(path).arg(line.count(',') + 2));
    }

    // A file is read a piece at a time; fields that run on from one piece into the next, quoted
    // or not, come out as they do from the whole file.
    void readInPiecesAsWhole()
    {
        QByteArray bytes;
        // Every third name is quoted and holds a comma, the blanks vary from 0 to 4 and the line
        // ends alternate. The changing record lengths move the places where pieces may split a
        // field.
        for (int i = 0; bytes.size() < 300 * 1024; ++i)
            bytes += (i % 3 ? "Name" + QByteArray::number(i) : "\"A, quoted " + QByteArray::number(i) + "\"")
                     + ", " + QByteArray::number(i % 256) + ",  " + QByteArray::number(i % 7) + " ,"
                     + QByteArray(i % 5, ' ') + QByteArray::number(i % 13) + (i % 2 ? "\r\n" : "\n");
        QTemporaryDir dir;
        QFile file(dir.filePath("color_names.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        const QList<NamedColor> whole = parseColorNames(bytes);
        const NamesResult pieces = readColorNames(file.fileName());
        QVERIFY(pieces.readable);
        // Guards the test itself: with few records, the comparison would say little about the
        // joins between pieces.
        QVERIFY(whole.size() > 10000);
        QCOMPARE(describe(pieces.colors), describe(whole));
        QCOMPARE(whole.at(3).name, "A, quoted 3");
        // Blue was written as the record's index modulo 13, so the last one fits only if no record
        // was lost or added on the way.
        QCOMPARE(whole.last().blue, quint8((whole.size() - 1) % 13));
    }

    void hugeBadFieldIsCut()
    {
        // Four million digits without a separator are a single field, yet the message shows just
        // 40 of them.
        const PaletteResult result = parsePalette(QByteArray(4 * 1024 * 1024, '7'), 1, "p.pal");
        QCOMPARE(result.error, "The file p.pal holds \"" + QString(40, u'7') + "...\" as number 1, which is not a whole number from 0 to 255.");
    }

    void paletteFileMissing()
    {
        QTemporaryDir dir;
        // A new temporary directory is empty, so the file is sure to be missing.
        const QString path = dir.filePath("netscape.pal");
        const PaletteResult result = readPalette(path, 216);
        QVERIFY(result.entries.isEmpty());
        QCOMPARE(result.error, "The file " + path + " is missing or cannot be read.");
    }

    void snaps_data()
    {
        QTest::addColumn<double>("red");
        QTest::addColumn<double>("green");
        QTest::addColumn<double>("blue");
        QTest::addColumn<QString>("snapped");
        QTest::newRow("an entry snaps to itself") << 192.0 << 192.0 << 192.0 << "192,192,192";
        QTest::newRow("nearest entry") << 250.0 << 10.0 << 5.0 << "255,0,0";
        // 64 lies as far from 0 as from 128 in each channel, so all eight entries made of 0 and
        // 128 tie, and black is the first of them.
        QTest::newRow("tie goes to the earlier entry") << 64.0 << 64.0 << 64.0 << "0,0,0";
        // Both greys are 32 away in each channel, so only their order in the table decides.
        QTest::newRow("grey between gray and silver goes to silver, listed first") << 160.0 << 160.0 << 160.0 << "192,192,192";
        // The square of 1e300 overflows a double, which would make all distances equally infinite;
        // limited to 255,255,0 first, the color has a clear nearest entry.
        QTest::newRow("far above the range") << 1e300 << 1e300 << -1e300 << "255,255,0";
        QTest::newRow("infinite channels") << qInf() << -qInf() << -qInf() << "255,0,0";
        // Limited, this is 255,0,130. By summed squares 255,0,255 is 15625 away, 128,0,128 is
        // 16133 and 255,0,0 is 16900.
        QTest::newRow("just outside, same as limited") << 300.0 << -20.0 << 130.0 << "255,0,255";
    }
    void snaps()
    {
        QFETCH(double, red);
        QFETCH(double, green);
        QFETCH(double, blue);
        QFETCH(QString, snapped);
        // The three values are replaced in place, so the comparison below reads the snapped color
        // from them.
        snapToPalette(windows16(), red, green, blue);
        QCOMPARE(QStringLiteral("%1,%2,%3").arg(red).arg(green).arg(blue), snapped);
    }

    void membership()
    {
        const QList<PaletteColor> palette = windows16();
        QVERIFY(isPaletteColor(palette, 128, 0, 128));
        // One step off in a single channel is already no member; nearness counts only when
        // snapping.
        QVERIFY(!isPaletteColor(palette, 128, 0, 127));
        QVERIFY(!isPaletteColor({}, 0, 0, 0));
    }

    // Found by fuzzing: a palette file that ends in a comma after the last number read. The
    // file reader gives what the same bytes give.
    void paletteFileAsItsBytes_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("entries");
        QTest::addColumn<QString>("error");
        QTest::newRow("comma after the last number needed") << "windows-comma-at-end.pal" << 16 << 16 << "";
        // 216 entries need 648 numbers. The 30 present make 10 entries, and the comma at the end
        // must not count as a 31st number.
        QTest::newRow("comma after the last number there is")
            << "palette-fuzz-comma-at-end.pal" << 216 << 10 << "The file %1 holds only 30 of the 648 numbers needed.";
    }
    void paletteFileAsItsBytes()
    {
        QFETCH(QString, file);
        QFETCH(int, count);
        QFETCH(int, entries);
        QFETCH(QString, error);
        const QString path = QStringLiteral(TINTWELL_TEST_DATA "/") + file;
        QFile bytes(path);
        QVERIFY(bytes.open(QIODevice::ReadOnly));
        // The path is passed as the name too, so that both ways can produce the same message word
        // for word.
        const PaletteResult whole = parsePalette(bytes.readAll(), count, path);
        const PaletteResult read = readPalette(path, count);
        // An empty text has no %1 to fill, and arg would print a warning for it, so it is compared
        // as it stands.
        QCOMPARE(read.error, error.isEmpty() ? error : error.arg(path));
        QCOMPARE(read.error, whole.error);
        QCOMPARE(read.entries.size(), entries);
        QCOMPARE(whole.entries.size(), entries);
        // The sizes were compared above, so the same index is valid in both lists.
        for (qsizetype i = 0; i < read.entries.size(); ++i) {
            QCOMPARE(read.entries.at(i).red, whole.entries.at(i).red);
            QCOMPARE(read.entries.at(i).green, whole.entries.at(i).green);
            QCOMPARE(read.entries.at(i).blue, whole.entries.at(i).blue);
        }
    }
};

QTEST_GUILESS_MAIN(tst_ColorTables)
#include "tst_colortables.moc"
