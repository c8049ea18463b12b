/*
 * Reads the color name list and the two palettes into records and compares them with expected
 * colors that come from Qt or are written out here. Text passes from readAll through fields into
 * namedColors or palette, which group the fields by four or three. The helpers do not fail on bad
 * input but mark it, with -1 or an invalid QColor, and the tests turn such marks into failures.
 * The tests share no state: each reads its file anew. Several rely on the CSS names being the
 * first records of the list, which has a test of its own.
 */
#include <QColor>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QTest>

// Checks the data files laid beside the built program. They are parsed here on their own, with
// the field rules of the files (comma or line break between fields, blanks before a field
// skipped, a name optionally in double quotes), so that a fault in the data is not hidden by
// the same fault in the program's reader. Qt's own table of named colors is the reference.

namespace {

struct Record
{
    QString name;
    // -1 stands for a channel that is missing or not a whole number from 0 to 255, as channel()
    // returns it; 0 would pass for a real value.
    int red = -1;
    int green = -1;
    int blue = -1;
};

QString dataPath(const char *file)
{
    return QStringLiteral(TINTWELL_DATA_DIR "/") + QLatin1String(file);
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    // A file that can't be opened gives the same result as an empty one, so the tests check for
    // content or for an exact count.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Splits the text into fields; a line ends at CR LF or at LF alone.
QStringList fields(const QByteArray &bytes)
{
    const QString text = QString::fromLatin1(bytes);
    QStringList result;
    qsizetype i = 0;
    const qsizetype n = text.size();
    // For example, the line "Red",255, 0 ending in CR LF gives the fields Red, 255 and 0. A line
    // break at the very end adds no empty field, because the loop stops once the text is used up.
    while (i < n) {
        while (i < n && text[i] == u' ')
            ++i;
        QString field;
        if (i < n && text[i] == u'"') {
            // A comma between the quotes belongs to the name. If the closing quote is missing, the
            // rest of the text becomes this one field.
            const qsizetype close = text.indexOf(u'"', i + 1);
            const qsizetype end = close < 0 ? n : close;
            field = text.mid(i + 1, end - i - 1);
            i = close < 0 ? n : close + 1;
            while (i < n && text[i] != u',' && text[i] != u'\r' && text[i] != u'\n')
                ++i;
        } else {
            const qsizetype start = i;
            while (i < n && text[i] != u',' && text[i] != u'\r' && text[i] != u'\n')
                ++i;
            field = text.mid(start, i - start);
        }
        result << field;
        if (i < n && text[i] == u'\r')
            ++i;
        if (i < n)
            ++i; // the comma or the line feed
    }
    return result;
}

int channel(const QString &field)
{
    bool ok = false;
    const int value = field.toInt(&ok);
    return ok && value >= 0 && value <= 255 ? value : -1;
}

QList<Record> namedColors()
{
    const QStringList all = fields(readAll(dataPath("color_names.txt")));
    QList<Record> records;
    // An incomplete record at the end is dropped here without a sign; namesFileIsWholeRecords()
    // catches it by checking that the field count divides by 4.
    for (qsizetype i = 0; i + 3 < all.size(); i += 4)
        records.append({all[i], channel(all[i + 1]), channel(all[i + 2]), channel(all[i + 3])});
    return records;
}

QList<QColor> palette(const char *file)
{
    const QStringList all = fields(readAll(dataPath(file)));
    QList<QColor> colors;
    for (qsizetype i = 0; i + 2 < all.size(); i += 3) {
        const int red = channel(all[i]), green = channel(all[i + 1]), blue = channel(all[i + 2]);
        // A bad channel gives an invalid color instead of a skipped entry, so the later colors
        // keep their positions and the comparison fails at the faulty one.
        colors.append(red < 0 || green < 0 || blue < 0 ? QColor() : QColor(red, green, blue));
    }
    return colors;
}

QColor colorOf(const Record &record)
{
    return QColor(record.red, record.green, record.blue);
}

// The CSS names: Qt's SVG color keywords without "transparent", and the one CSS added later.
QSet<QString> cssNames()
{
    QSet<QString> names;
    for (const QString &name : QColor::colorNames())
        names.insert(name.toLower());
    names.remove(QStringLiteral("transparent"));
    names.insert(QStringLiteral("rebeccapurple"));
    return names;
}

QColor cssColor(const QString &lowerName)
{
    // The expected value is written out for this name and taken from Qt for the others, so it does
    // not depend on the file being tested.
    if (lowerName == u"rebeccapurple")
        return QColor(102, 51, 153);
    return QColor::fromString(lowerName);
}

// The key a typed name is compared by: blanks removed, lower case.
QString typedKey(const QString &name)
{
    return QString(name).remove(u' ').toLower();
}

} // namespace

class tst_Data : public QObject
{
    Q_OBJECT
private slots:
    void namesFileIsWholeRecords()
    {
        const QByteArray bytes = readAll(dataPath("color_names.txt"));
        QVERIFY(!bytes.isEmpty());
        QVERIFY(bytes.endsWith("\r\n"));
        QCOMPARE(bytes.count("\r\n"), bytes.count('\n')); // every line ends with CR LF
        QCOMPARE(fields(bytes).size() % 4, 0);
        const QList<Record> records = namedColors();
        for (const Record &record : records) {
            QVERIFY2(!record.name.isEmpty(), "empty name");
            QVERIFY2(record.red >= 0 && record.green >= 0 && record.blue >= 0,
                     qPrintable(record.name));
        }
    }

    void cssBlockComesFirstInOrder()
    {
        const QList<Record> records = namedColors();
        const QSet<QString> css = cssNames();
        QCOMPARE(css.size(), 148);
        QVERIFY(records.size() > css.size());
        // The strict order excludes repeats, so 148 records that are all CSS names must be all the
        // 148 names, once each. The check that there are more records than names keeps the index
        // in range.
        for (qsizetype i = 0; i < css.size(); ++i) {
            const Record &record = records[i];
            QVERIFY2(css.contains(record.name.toLower()), qPrintable(record.name));
            QVERIFY2(record.name[0].isUpper() && !record.name.contains(u' '),
                     qPrintable(record.name));
            if (i > 0)
                QVERIFY2(records[i - 1].name.compare(record.name, Qt::CaseInsensitive) < 0,
                         qPrintable(record.name));
        }
    }

    void everyCssNameWithItsValue()
    {
        // Inserting a name again replaces its color, so a later record that repeats a CSS name
        // with another value makes the comparison fail.
        QHash<QString, QColor> found;
        for (const Record &record : namedColors())
            found.insert(record.name.toLower(), colorOf(record));
        for (const QString &name : cssNames()) {
            QVERIFY2(found.contains(name), qPrintable(name));
            QCOMPARE(found.value(name), cssColor(name));
        }
    }

    void spellingsOfOneColor_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("aqua and cyan") << "Aqua" << "Cyan";
        QTest::newRow("fuchsia and magenta") << "Fuchsia" << "Magenta";
        const QList<Record> css = namedColors().mid(0, cssNames().size());
        for (const Record &record : css) {
            // The names come from the file itself, so LightGray, for instance, asks for a
            // LightGrey of the same color.
            if (record.name.contains(QStringLiteral("Gray"))) {
                const QString grey = QString(record.name).replace(QStringLiteral("Gray"), QStringLiteral("Grey"));
                QTest::newRow(qPrintable(record.name + " and " + grey)) << record.name << grey;
            }
        }
    }
    void spellingsOfOneColor()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        const QList<Record> records = namedColors();
        // The match is exact, capitals included, and the first record wins. A missing name gives
        // an invalid color; both are checked for validity below, since two missing names would
        // compare as equal.
        const auto find = [&records](const QString &name) {
            for (const Record &record : records)
                if (record.name == name)
                    return colorOf(record);
            return QColor();
        };
        QVERIFY2(find(first).isValid(), qPrintable(first));
        QVERIFY2(find(second).isValid(), qPrintable(second));
        QCOMPARE(find(first), find(second));
    }

    // The names after the CSS block only add names: each color is shown by its CSS name first,
    // and no extra name hides or repeats an earlier one when typed.
    void furtherNamesFollowTheirCssName()
    {
        const QList<Record> records = namedColors();
        const qsizetype cssCount = cssNames().size();
        QSet<QString> keys;
        QHash<QRgb, int> namesPerColor;
        for (qsizetype i = 0; i < records.size(); ++i) {
            const Record &record = records[i];
            const QRgb rgb = colorOf(record).rgb();
            if (i >= cssCount) {
                // Both lookups must come before this record is entered below, or it would find
                // itself. The key drops blanks, so "Dark Cyan" after "DarkCyan" counts as a
                // repeat.
                QVERIFY2(namesPerColor.contains(rgb), qPrintable(record.name));
                QVERIFY2(!keys.contains(typedKey(record.name)), qPrintable(record.name));
            }
            keys.insert(typedKey(record.name));
            ++namesPerColor[rgb];
        }
        // The list must hold at least one further name with a blank and one color with three names
        // or more.
        QVERIFY(std::any_of(records.cbegin() + cssCount, records.cend(),
                            [](const Record &record) { return record.name.contains(u' '); }));
        QVERIFY(std::any_of(namesPerColor.cbegin(), namesPerColor.cend(),
                            [](int count) { return count >= 3; }));
    }

    void netscapeCube()
    {
        const QList<QColor> colors = palette("netscape.pal");
        QCOMPARE(colors.size(), 216);
        const int steps[] = {0, 51, 102, 153, 204, 255};
        // Blue changes fastest and red slowest, so the entry for steps r, g, b is 36r + 6g + b:
        // entry 1 is 0, 0, 51 and entry 6 is 0, 51, 0.
        int i = 0;
        for (int red : steps)
            for (int green : steps)
                for (int blue : steps)
                    QCOMPARE(colors[i++], QColor(red, green, blue));
    }

    void windowsSixteen()
    {
        const QList<QColor> colors = palette("windows.pal");
        // The position counts, not just the presence. In Qt's table "green" is 0, 128, 0 and
        // "lime" is 0, 255, 0.
        const char *names[] = {"black", "maroon", "green",  "olive", "navy",  "purple",
                               "teal",  "silver", "gray",   "red",   "lime",  "yellow",
                               "blue",  "fuchsia", "aqua", "white"};
        QCOMPARE(colors.size(), 16);
        for (int i = 0; i < 16; ++i)
            QCOMPARE(colors[i], QColor::fromString(QLatin1String(names[i])));
    }
};

QTEST_GUILESS_MAIN(tst_Data)
#include "tst_data.moc"
