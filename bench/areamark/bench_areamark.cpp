// Repainting the picture area while a rectangle is drawn, or a selected shape dragged, over a
// 4000 x 3000 picture that already holds 300 finished shapes, at 100% and zoomed; opening a photo
// larger than the screen.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QImageReader>
#include <QImage>
#include <QRegion>
#include <QTemporaryDir>
#include <QWidget>

#include <sys/resource.h>

#include <algorithm>
#include <memory>
#include <optional>

#include "areamark.h"
#include "outlines.h"
#include "testdouble.h"
#include "picturebox.h"

namespace {

struct Scene
{
    QTemporaryDir dir;
    std::unique_ptr<Areamark> form;
    QWidget *picMap = nullptr;
};

// A picture with some structure, so that nothing in the copy can be skipped.
QImage makePicture()
{
    QImage image(4000, 3000, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = qRgb(x & 0xFF, y & 0xFF, (x ^ y) & 0xFF);
    }
    return image;
}

void click(Areamark &form, double x, double y)
{
    form.picMap_MouseDown(1, 0, x, y);
    form.picMap_MouseUp(1, 0, x, y);
}

// 100 rectangles, 100 circles and 100 polygons of 8 points, spread over the picture.
void drawShapes(Areamark &form)
{
    for (int i = 0; i < 100; ++i) {
        const double x = 40 * (i % 10) * 10 + 20, y = 300 * (i / 10) + 20;
        form.mnuEditRect_Click();
        form.picMap_MouseDown(1, 0, x, y);
        form.picMap_MouseUp(1, 0, x + 200 + i, y + 150);
        form.mnuEditCircle_Click();
        form.picMap_MouseDown(1, 0, x + 150, y + 120);
        form.picMap_MouseUp(1, 0, x + 150 + 20 + i, y + 120);
        form.mnuEditPoly_Click();
        for (int j = 0; j < 8; ++j)
            click(form, x + 30 * j, y + (j % 2 ? 250 : 200));
        click(form, x, y + 200);
    }
}

// Made on first use and dropped before the application ends: a window must not outlive it.
std::unique_ptr<Scene> theScene;

Scene &scene()
{
    if (!theScene) {
        theScene = std::make_unique<Scene>();
        Scene &made = *theScene;
        const QString path = made.dir.filePath("big.bmp");
        makePicture().save(path);
        made.form = std::make_unique<Areamark>();
        made.form->imagePath = path;
        made.form->loadPicture();
        // The picture's own pixels: a picture larger than the screen opens fitted.
        made.form->mnuViewActualSize_Click();
        drawShapes(*made.form);
        made.picMap = made.form->findChild<QWidget *>("picMap");
    }
    return *theScene;
}

bool holdsAllShapes(benchmark::State &state, const Scene &s)
{
    if (s.form->editor.store().shapeCount == 300)
        return true;
    state.SkipWithError("the scene does not hold 300 shapes");
    return false;
}

// Each step moves the mouse with the left button held and repaints: the part given, or where the
// dragged rectangle was and is, as the window asks for it.
void dragRepaint(benchmark::State &state, std::optional<QRect> area)
{
    Scene &s = scene();
    if (!holdsAllShapes(state, s))
        return;
    Areamark &form = *s.form;
    QImage target(4000, 3000, QImage::Format_ARGB32_Premultiplied);
    form.mnuEditRect_Click();
    form.picMap_MouseDown(1, 0, 500, 400);
    int step = 0;
    for (auto _ : state) {
        ++step;
        const QRegion before = modMisc::liveRegion(form.editor.store());
        form.picMap_MouseMove(1, 0, 1500 + step % 1000, 1200 + step % 700);
        const QRegion repainted = area ? QRegion(*area) : before + modMisc::liveRegion(form.editor.store());
        s.picMap->render(&target, repainted.boundingRect().topLeft(), repainted);
        benchmark::DoNotOptimize(target.constBits());
    }
    // Back to 300 finished shapes for the next run: the rectangle is dropped, never finished.
    form.picMap_KeyDown(Qt::Key_Escape, 0);

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["maxRssMiB"] = double(usage.ru_maxrss) / 1024.0;
}

void BM_DragRepaint(benchmark::State &state)
{
    dragRepaint(state, std::nullopt);
}
BENCHMARK(BM_DragRepaint)->Unit(benchmark::kMillisecond);

// What a full-HD screen shows of the picture through the scroll area.
void BM_DragRepaintScreenful(benchmark::State &state)
{
    dragRepaint(state, QRect(1000, 800, 1920, 1080));
}
BENCHMARK(BM_DragRepaintScreenful)->Unit(benchmark::kMillisecond);

// The whole picture area at once, as no window smaller than the picture ever asks for.
void BM_DragRepaintWholePicture(benchmark::State &state)
{
    dragRepaint(state, QRect(0, 0, 4000, 3000));
}
BENCHMARK(BM_DragRepaintWholePicture)->Unit(benchmark::kMillisecond);

// One step of dragging the selected shape with the select tool at the zoom: the shape moves in
// the store and its old and new places are repainted, handles and selection included. Shape 165 is a
// rectangle of 255 x 150 pixels in the middle of the picture, 166 a circle of radius 75 beside
// it, 167 a polygon of 8 points below them.
void dragSelected(benchmark::State &state, int index, double zoom = 1)
{
    Scene &s = scene();
    if (!holdsAllShapes(state, s))
        return;
    Areamark &form = *s.form;
    auto *area = static_cast<PictureBox *>(s.picMap);
    form.zoomAbout(zoom, QPointF(0, 0));
    QImage target(4000, 3000, QImage::Format_ARGB32_Premultiplied);
    form.mnuEditSelect_Click();
    const Shape start = modMisc::shapeAt(form.editor.store(), index);
    const QPoint grab = start.kind == ShapeKind::Rectangle ? QPoint((start.rect.x1 + start.rect.x2) / 2, (start.rect.y1 + start.rect.y2) / 2)
        : start.kind == ShapeKind::Circle               ? QPoint(start.circle.x, start.circle.y + start.circle.r - 2)
                                        : QPoint(start.poly[0].x, start.poly[0].y);
    form.picMap_MouseDown(1, 0, grab.x(), grab.y());
    if (form.editor.selected() != index) {
        state.SkipWithError("the press did not pick the shape");
        return;
    }
    int step = 0;
    for (auto _ : state) {
        ++step;
        const QRegion before = modMisc::shapeRegion(modMisc::shapeAt(form.editor.store(), index));
        form.picMap_MouseMove(1, 0, grab.x() + 2 + step % 500, grab.y() + 2 + step % 300);
        const QRegion repainted =
            area->shownRegion(before + modMisc::shapeRegion(modMisc::shapeAt(form.editor.store(), index)));
        area->render(&target, repainted.boundingRect().topLeft(), repainted);
        benchmark::DoNotOptimize(target.constBits());
    }
    // The scene as it was for the next run: the move is undone.
    form.picMap_MouseUp(1, 0, grab.x() + 2 + step % 500, grab.y() + 2 + step % 300);
    form.mnuEditUndo_Click();
    form.mnuEditRect_Click();
    form.zoomAbout(1, QPointF(0, 0));
    if (!(modMisc::shapeAt(form.editor.store(), index) == start))
        state.SkipWithError("the undone move did not give the shape back");
}

void BM_DragSelectedRectangle(benchmark::State &state)
{
    dragSelected(state, 165);
}
BENCHMARK(BM_DragSelectedRectangle)->Unit(benchmark::kMillisecond);

void BM_DragSelectedCircle(benchmark::State &state)
{
    dragSelected(state, 166);
}
BENCHMARK(BM_DragSelectedCircle)->Unit(benchmark::kMillisecond);

void BM_DragSelectedPolygon(benchmark::State &state)
{
    dragSelected(state, 167);
}
BENCHMARK(BM_DragSelectedPolygon)->Unit(benchmark::kMillisecond);

// The same repaint with an empty store: what copying the picture alone costs.
void BM_RepaintPictureOnly(benchmark::State &state)
{
    Scene &s = scene();
    auto *area = static_cast<PictureBox *>(s.picMap);
    const ShapeStore empty;
    area->setShapeStore(&empty);
    QImage target(4000, 3000, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        area->render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
    area->setShapeStore(&s.form->editor.store());
}
BENCHMARK(BM_RepaintPictureOnly)->Unit(benchmark::kMillisecond);

// At 800%, one step of the wheel or the scroll bar: the part of the picture a full-HD view
// shows is painted again, where the shapes lie thickest.
void BM_ScrollStepAt800(benchmark::State &state)
{
    Scene &s = scene();
    if (!holdsAllShapes(state, s))
        return;
    auto *area = static_cast<PictureBox *>(s.picMap);
    s.form->zoomAbout(8, QPointF(0, 0));
    QImage target(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    int step = 0;
    for (auto _ : state) {
        // Over a rectangle's corner, a circle and a polygon near the picture's middle.
        const QPoint at(8 * 1990 + (step % 20) * 40, 8 * 1430 + (step % 20) * 24);
        ++step;
        const QRect visible(at, QSize(1920, 1080));
        area->render(&target, QPoint(), QRegion(visible));
        benchmark::DoNotOptimize(target.constBits());
    }
    s.form->zoomAbout(1, QPointF(0, 0));
}
BENCHMARK(BM_ScrollStepAt800)->Unit(benchmark::kMillisecond);

// At the fit to a full-HD view, one step of dragging a selected rectangle: its old and new places
// on the screen are painted again.
void BM_DragSelectedAtFit(benchmark::State &state)
{
    dragSelected(state, 165, std::min(1920.0 / 4000, 1080.0 / 3000));
}
BENCHMARK(BM_DragSelectedAtFit)->Unit(benchmark::kMillisecond);

// An 8000 x 6000 photo: opened, fitted and painted whole, against reading it alone.
QString bigJpeg()
{
    static QTemporaryDir dir;
    const QString path = dir.filePath("photo.jpg");
    if (!QFile::exists(path)) {
        QImage image(8000, 6000, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                line[x] = qRgb((x / 7) & 0xFF, (y / 5) & 0xFF, ((x + y) / 11) & 0xFF);
        }
        QImageReader::setAllocationLimit(1024);
        image.save(path, "JPEG", 90);
    }
    return path;
}

void BM_ReadJpeg8000(benchmark::State &state)
{
    const QString path = bigJpeg();
    QImageReader::setAllocationLimit(1024);
    for (auto _ : state) {
        QImageReader reader(path);
        reader.setAutoTransform(true);
        const QImage image = reader.read();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_ReadJpeg8000)->Unit(benchmark::kMillisecond);

void BM_OpenJpeg8000Fitted(benchmark::State &state)
{
    const QString path = bigJpeg();
    Areamark form;
    form.resize(1920, 1080);
    auto *area = form.findChild<PictureBox *>("picMap");
    QImage target(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        form.imagePath = path;
        form.loadPicture();
        area->render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
    if (form.zoom() >= 1)
        state.SkipWithError("the photo did not open fitted");
}
BENCHMARK(BM_OpenJpeg8000Fitted)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    toolkit::testDouble::enable();     // the link prompts answer at once, with no link
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    theScene.reset();
    toolkit::testDouble::disable();
    return 0;
}
