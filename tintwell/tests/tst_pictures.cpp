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
        QTest::newRow("window icon") << ":/pictures/tintwell.png" << QSize(32, 32) << false;
        QTest::newRow("small window icon") << ":/pictures/tintwell16.png" << QSize(16, 16) << false;
        QTest::newRow("cube clear") << ":/pictures/netscape_off.png" << QSize(16, 16) << true;
        QTest::newRow("cube set") << ":/pictures/netscape_on.png" << QSize(16, 16) << false;
        QTest::newRow("sixteen clear") << ":/pictures/windows_off.png" << QSize(16, 16) << true;
        QTest::newRow("sixteen set") << ":/pictures/windows_on.png" << QSize(16, 16) << false;
        QTest::newRow("lock open") << ":/pictures/lock_off.png" << QSize(16, 16) << false;
        QTest::newRow("lock closed") << ":/pictures/lock_on.png" << QSize(16, 16) << false;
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
