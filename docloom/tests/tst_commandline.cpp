/*
 * Checks how numbers are grouped and when the progress line is drawn. The progress tests give a
 * ProgressLine two atomic counters and a temporary file in place of a terminal, then read the file
 * back through contents(). A terminal flag, a delay and an interval passed to the constructor
 * decide whether anything may appear, so both the drawing and the silent case run in milliseconds.
 */
#include <QTest>

#include <cstdio>

#include "commandline.h"

namespace {

QByteArray contents(std::FILE *stream)
{
    // Pending output has to reach the file before the position moves to the start. Reading then
    // leaves the position at the end of the file.
    std::fflush(stream);
    std::rewind(stream);
    QByteArray text;
    char buffer[256];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, stream)) > 0;)
        text.append(buffer, qsizetype(got));
    return text;
}

} // namespace

class tst_CommandLine : public QObject
{
    Q_OBJECT
private slots:
    void groupedNumber_data()
    {
        QTest::addColumn<qint64>("number");
        QTest::addColumn<QString>("expected");
        QTest::newRow("three digits stay") << qint64(999) << "999";
        QTest::newRow("thousands") << qint64(21005) << "21,005";
        QTest::newRow("millions") << qint64(1234567) << "1,234,567";
        QTest::newRow("nothing") << qint64(0) << "0";
    }
    void groupedNumber()
    {
        QFETCH(qint64, number);
        QFETCH(QString, expected);
        QCOMPARE(modMain::groupedNumber(number), expected);
    }

    void progressOnATerminal()
    {
        std::FILE *stream = std::tmpfile();
        QVERIFY(stream);
        std::atomic<qint64> done{12400};
        std::atomic<qint64> total{21005};
        {
            modMain::ProgressLine progress(done, total, stream, true, std::chrono::milliseconds(0),
                                           std::chrono::milliseconds(5));
            QTRY_VERIFY(contents(stream).contains("12,400"));
            // C wants a repositioning call between reading and writing on one stream, and the
            // bytes that wipe the line must land after the text just read.
            std::fseek(stream, 0, SEEK_END);
        }
        const QByteArray line = "12,400 of 21,005 pages";
        // The line is 22 characters long, so 22 blanks between two carriage returns wipe it and
        // leave the cursor at the left edge.
        QCOMPARE(contents(stream), "\r" + line + "\r" + QByteArray(line.size(), ' ') + "\r");
        std::fclose(stream);
    }

    void noProgressOffATerminalOrBeforeItsTime_data()
    {
        QTest::addColumn<bool>("terminal");
        QTest::addColumn<int>("delay");
        QTest::newRow("not a terminal") << false << 0;
        QTest::newRow("a run shorter than the delay") << true << 60000;
    }
    void noProgressOffATerminalOrBeforeItsTime()
    {
        QFETCH(bool, terminal);
        QFETCH(int, delay);
        std::FILE *stream = std::tmpfile();
        QVERIFY(stream);
        std::atomic<qint64> done{1};
        std::atomic<qint64> total{2};
        modMain::ProgressLine progress(done, total, stream, terminal, std::chrono::milliseconds(delay),
                                       std::chrono::milliseconds(1));
        // 50 ms is well past a delay of 0 and far short of 60000, so both rows give a clear
        // answer.
        QTest::qSleep(50);
        progress.stop();
        QCOMPARE(contents(stream), QByteArray());
        std::fclose(stream);
    }
};

QTEST_GUILESS_MAIN(tst_CommandLine)
#include "tst_commandline.moc"
