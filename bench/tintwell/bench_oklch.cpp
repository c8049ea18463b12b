// A drag step on the OKLCH plane: the pointer moves, the new color goes through updateColor into
// every view, and the plane and the hue strip are painted again. Target: at most 4 ms, at a
// device pixel ratio of 1 and of 2. The run at 2 is the same program started again with
// QT_SCALE_FACTOR=2, since a ratio cannot change inside a running application.
// Also a step of the hue, which draws a plane the cache does not hold yet (no target).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTest>

#include <memory>
#include <unistd.h>
#include <vector>

#include "frmmain.h"
#include "oklchpanel.h"
#include "testdouble.h"

namespace {

class PaintSpy : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

const QString dataFolder = QStringLiteral(TINTWELL_DATA_DIR);

std::unique_ptr<frmMain> shownForm()
{
    auto form = std::make_unique<frmMain>(dataFolder);
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get()))
        qFatal("the window was never shown");
    QCoreApplication::processEvents();
    return form;
}

void moveTo(QWidget *widget, QPoint at)
{
    QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &move);
}

// Paints what the step left to paint, as the event loop does before the next pointer move.
void paintNow(QWidget *window)
{
    QCoreApplication::sendPostedEvents(window, QEvent::UpdateRequest);
    QCoreApplication::processEvents();
}

void planeDragStep(benchmark::State &state)
{
    auto form = shownForm();
    auto *plane = form->findChild<OklchPlane *>("picPlane");
    auto *strip = form->findChild<HueStrip *>("picHue");
    PaintSpy spy;
    plane->installEventFilter(&spy);
    strip->installEventFilter(&spy);
    // Back and forth across the in-gamut part of the plane, a new color every step.
    std::vector<QPoint> points;
    for (int i = 0; i < 40; ++i)
        points.emplace_back(plane->width() / 10 + i, plane->height() / 3 + i);
    QTest::mousePress(plane, Qt::LeftButton, {}, points.front());
    paintNow(form.get());
    size_t step = 0;
    for (auto _ : state) {
        moveTo(plane, points[step++ % points.size()]);
        strip->update();
        paintNow(form.get());
    }
    QTest::mouseRelease(plane, Qt::LeftButton, {}, points.front());
    state.counters["paints_per_step"] = double(spy.paints) / double(state.iterations());
    state.counters["ratio"] = plane->devicePixelRatioF();
    state.SetLabel("target: at most 4 ms");
}
BENCHMARK(planeDragStep)->Unit(benchmark::kMillisecond);

void hueDragStep(benchmark::State &state)
{
    auto form = shownForm();
    auto *strip = form->findChild<HueStrip *>("picHue");
    QTest::mousePress(strip, Qt::LeftButton, {}, QPoint(2, strip->height() / 2));
    int x = 2;
    for (auto _ : state) {
        x = x + 1 < strip->width() - 2 ? x + 1 : 2;
        moveTo(strip, QPoint(x, strip->height() / 2));
        paintNow(form.get());
    }
    QTest::mouseRelease(strip, Qt::LeftButton, {}, QPoint(x, strip->height() / 2));
    state.counters["ratio"] = strip->devicePixelRatioF();
}
BENCHMARK(hueDragStep)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    const std::vector<char *> arguments(argv, argv + argc + 1);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const bool second = qEnvironmentVariableIsSet("BENCH_OKLCH_RATIO2");
    {
        QApplication app(argc, argv);
        toolkit::testDouble::enable();
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    if (second)
        return 0;
    qputenv("BENCH_OKLCH_RATIO2", "1");
    qputenv("QT_SCALE_FACTOR", "2");
    std::fflush(stdout);
    execv("/proc/self/exe", arguments.data());
    return 1;
}
