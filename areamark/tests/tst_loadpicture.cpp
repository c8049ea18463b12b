#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include "areamark.h"
#include "modmisc.h"
#include "picturebox.h"
#include "testdouble.h"

namespace {

// A JPEG with an Exif block that holds nothing but the orientation (1 to 8), as cameras write
// it: "Exif", a big-endian TIFF header and one directory entry, tag 0x0112, type SHORT.
QByteArray jpegWithOrientation(const QImage &image, int orientation)
{
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "JPEG", 100))
        return {};
    const QByteArray exif = QByteArray("Exif\0\0", 6) + QByteArray("MM\0*\0\0\0\x08", 8) + QByteArray("\0\x01", 2)
                            + QByteArray("\x01\x12\0\x03\0\0\0\x01", 8) + char(0) + char(orientation)
                            + QByteArray(2, 0) + QByteArray(4, 0);
    const int length = int(exif.size()) + 2;
    const QByteArray segment = QByteArray("\xFF\xE1") + char(length >> 8) + char(length & 0xFF) + exif;
    return jpeg.first(2) + segment + jpeg.sliced(2);   // right after the start of image
}

// Where the red corner of the stored picture is shown.
enum Corner { TopLeft, TopRight, BottomLeft, BottomRight };

bool isRed(const QColor &color)
{
    return color.red() > 200 && color.green() < 80 && color.blue() < 80;
}

} // namespace

class tst_LoadPicture : public QObject
{
    Q_OBJECT
private slots:
    void init() { toolkit::testDouble::enable(); }
    void cleanup() { toolkit::testDouble::disable(); }

    void exifOrientation_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QSize>("shown");
        QTest::addColumn<int>("corner");
        QTest::newRow("as stored") << 1 << QSize(300, 150) << int(TopLeft);
        QTest::newRow("mirrored") << 2 << QSize(300, 150) << int(TopRight);
        QTest::newRow("upside down") << 3 << QSize(300, 150) << int(BottomRight);
        QTest::newRow("turned right, as phones held upright") << 6 << QSize(150, 300) << int(TopRight);
        QTest::newRow("turned left") << 8 << QSize(150, 300) << int(BottomLeft);
        QTest::newRow("mirrored and turned") << 5 << QSize(150, 300) << int(TopLeft);
    }
    void exifOrientation()
    {
        QFETCH(int, orientation);
        QFETCH(QSize, shown);
        QFETCH(int, corner);
        // Stored 300 x 150, white with a red block in its top left corner.
        QImage stored(300, 150, QImage::Format_RGB32);
        stored.fill(Qt::white);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
                stored.setPixelColor(x, y, Qt::red);
        QTemporaryDir dir;
        const QString path = dir.filePath("photo.jpg");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(jpegWithOrientation(stored, orientation));
        file.close();

        Areamark form;
        form.show();
        form.imagePath = path;
        QVERIFY(form.loadPicture());

        auto *picMap = form.findChild<PictureBox *>("picMap");
        QCOMPARE(picMap->size(), shown);
        // What the picture area paints, with no shape over it yet.
        const QImage picture = picMap->grab().toImage();
        QCOMPARE(picture.size(), shown);
        const int right = shown.width() - 20;
        const int bottom = shown.height() - 20;
        const QPoint inCorner[] = {{20, 20}, {right, 20}, {20, bottom}, {right, bottom}};
        for (int c = TopLeft; c <= BottomRight; ++c)
            QCOMPARE(isRed(picture.pixelColor(inCorner[c])), c == corner);
        // The window takes the size of the picture as shown.
        QCOMPARE(form.frameGeometry().size(), modMisc::outerWindowSize(shown, toolkit::logicalDpi()));
        QVERIFY(toolkit::testDouble::messages().isEmpty());
    }
};

QTEST_MAIN(tst_LoadPicture)
#include "tst_loadpicture.moc"
