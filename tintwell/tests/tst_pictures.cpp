#include <QImage>
#include <QTest>

// The pictures compiled into the program: each can be read and has the size its control needs.
class tst_Pictures : public QObject
{
    Q_OBJECT
private slots:
    void picture_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("grey");
        QTest::newRow("logo") << ":/pictures/logo.png" << QSize(54, 52) << false;
        QTest::newRow("logo at ratio 2") << ":/pictures/logo@2x.png" << QSize(108, 104) << false;
        // The window icon's sizes; the 48 and 128 pixel ones are installed, not compiled in.
        for (int size : {16, 32, 64})
            QTest::addRow("window icon %d", size) << QString(":/icons/tintwell-%1.png").arg(size)
                                                  << QSize(size, size) << false;
        // Each box picture at 16 pixels and at 32 for a device pixel ratio of 2.
        const struct
        {
            const char *name;
            const char *file;
            bool grey;
        } boxes[] = {
            {"cube clear", "netscape_off", true},   {"cube set", "netscape_on", false},
            {"sixteen clear", "windows_off", true}, {"sixteen set", "windows_on", false},
            {"lock open", "lock_off", false},       {"lock closed", "lock_on", false},
        };
        for (const auto &box : boxes) {
            QTest::newRow(box.name) << QString(":/pictures/%1.png").arg(box.file) << QSize(16, 16) << box.grey;
            QTest::addRow("%s at ratio 2", box.name)
                << QString(":/pictures/%1@2x.png").arg(box.file) << QSize(32, 32) << box.grey;
        }
    }
    void picture()
    {
        QFETCH(QString, path);
        QFETCH(QSize, size);
        QFETCH(bool, grey);
        const QImage image(path);
        QVERIFY2(!image.isNull(), qPrintable(path));
        QCOMPARE(image.size(), size);
        bool allGrey = true;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor color = image.pixelColor(x, y);
                if (color.alpha() > 0 && !(color.red() == color.green() && color.green() == color.blue()))
                    allGrey = false;
            }
        QCOMPARE(allGrey, grey);
    }
};

QTEST_GUILESS_MAIN(tst_Pictures)
#include "tst_pictures.moc"
