// The screen pick on a 3840 x 2160 screen of an X server of its own: from the click on "Pick
// from Screen" to the overlay on the screen, and from a pointer motion to the magnifier drawn
// at its new place. Each runs beside its baseline in the same iteration, so that the ratio
// holds on a busy machine: a bare full-screen window showing a picture of the screen's size,
// and a bare window painting a square of the magnifier's size where the pointer went.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <cstdio>
#include <memory>

#include <xcb/xcb.h>

#include "frmmain.h"
#include "pickoverlay.h"
#include "testdouble.h"

namespace {

// Waits until the X server has drawn everything asked of it so far.
void syncWithServer()
{
    QCoreApplication::processEvents();
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11->connection();
    free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

// Counts the paints of a widget, or of every widget of a name, application-wide.
class PaintSpy : public QObject
{
public:
    explicit PaintSpy(const char *name = nullptr) : name(name) {}
    int paints = 0;

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && (!name || object->objectName() == QLatin1String(name)))
            ++paints;
        return false;
    }

private:
    const char *name;
};

template <typename Done>
void waitFor(Done done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

class Baseline : public QWidget
{
public:
    QImage picture;
    QRect square;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        if (!square.isEmpty())
            painter.fillRect(square, Qt::darkGray);
        else
            painter.drawImage(QPoint(0, 0), picture);
    }
};

std::unique_ptr<frmMain> form;

PickOverlay *overlay()
{
    return form->findChild<PickOverlay *>();
}

double showOverlay()
{
    PaintSpy spy("pickOverlay");
    qApp->installEventFilter(&spy);
    QElapsedTimer timer;
    timer.start();
    form->findChild<QPushButton *>("cmdPickScreen")->click();
    waitFor([&spy] { return spy.paints > 0; });
    syncWithServer();
    const double seconds = timer.nsecsElapsed() / 1e9;
    qApp->removeEventFilter(&spy);
    return seconds;
}

void closeOverlay()
{
    QTest::keyClick(overlay()->activeWindow(), Qt::Key_Escape);
    waitFor([] { return !overlay() || !overlay()->activeWindow()->isVisible(); });
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

double showBaseline(const QImage &picture)
{
    QElapsedTimer timer;
    timer.start();
    Baseline window;
    window.setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    window.picture = picture;
    window.setGeometry(QGuiApplication::primaryScreen()->geometry());
    PaintSpy spy;
    window.installEventFilter(&spy);
    window.show();
    waitFor([&spy] { return spy.paints > 0; });
    syncWithServer();
    return timer.nsecsElapsed() / 1e9;
}

void pickToOverlay(benchmark::State &state)
{
    const QImage picture = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    double pick = 0;
    double bare = 0;
    for (auto _ : state) {
        const double seconds = showOverlay();
        state.SetIterationTime(seconds);
        state.PauseTiming();
        closeOverlay();
        pick += seconds;
        bare += showBaseline(picture);
        state.ResumeTiming();
    }
    state.counters["ms"] = 1000 * pick / double(state.iterations());
    state.counters["baseline_ms"] = 1000 * bare / double(state.iterations());
    state.counters["ratio"] = pick / bare;
}
BENCHMARK(pickToOverlay)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void magnifierFollows(benchmark::State &state)
{
    showOverlay();
    QWidget *window = overlay()->activeWindow();
    Baseline bare;
    bare.setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    bare.setGeometry(QRect(0, 0, 800, 600));
    bare.square = QRect(0, 0, 122, 148);
    bare.show();
    waitFor([&bare] { return bare.windowHandle()->isExposed(); });
    PaintSpy spy;
    window->installEventFilter(&spy);
    PaintSpy bareSpy;
    bare.installEventFilter(&bareSpy);
    int step = 0;
    double moves = 0;
    double squares = 0;
    QElapsedTimer timer;
    for (auto _ : state) {
        // Across the screen beside the baseline's window, so that every move draws the
        // magnifier somewhere new.
        const QPoint to(1000 + (step * 37) % 2600, 200 + (step * 23) % 1700);
        ++step;
        const int before = spy.paints;
        timer.start();
        QCursor::setPos(window->screen(), to);
        waitFor([&] { return spy.paints > before; });
        syncWithServer();
        const double seconds = timer.nsecsElapsed() / 1e9;
        state.SetIterationTime(seconds);
        moves += seconds;

        state.PauseTiming();
        const int bareBefore = bareSpy.paints;
        timer.start();
        bare.update(bare.square);
        bare.square.moveTo(to.x() % 600, to.y() % 400);
        bare.update(bare.square);
        waitFor([&] { return bareSpy.paints > bareBefore; });
        syncWithServer();
        squares += timer.nsecsElapsed() / 1e9;
        state.ResumeTiming();
    }
    window->removeEventFilter(&spy);
    closeOverlay();
    state.counters["ms"] = 1000 * moves / double(state.iterations());
    state.counters["baseline_ms"] = 1000 * squares / double(state.iterations());
    state.counters["ratio"] = moves / squares;
}
BENCHMARK(magnifierFollows)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(300);

// An X server of the benchmark's own with one 4K screen; DISPLAY names it.
std::unique_ptr<QProcess> startServer()
{
    auto server = std::make_unique<QProcess>();
    server->setProcessChannelMode(QProcess::SeparateChannels);
    server->start("Xvfb", {"-displayfd", "1", "-screen", "0", "3840x2160x24", "-nolisten", "tcp"});
    if (!server->waitForStarted() || !server->waitForReadyRead(20000))
        return nullptr;
    qputenv("DISPLAY", ":" + server->readLine().trimmed());
    qunsetenv("WAYLAND_DISPLAY");
    qputenv("QT_QPA_PLATFORM", "xcb");
    return server;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(settings.path()));
    const std::unique_ptr<QProcess> server = startServer();
    if (!server) {
        std::puts("bench_pick: no Xvfb, nothing measured (scripts/setup installs it)");
        return 0;
    }
    QApplication app(argc, argv);
    toolkit::testDouble::enable();
    form = std::make_unique<frmMain>(TINTWELL_DATA_DIR);
    form->show();
    waitFor([] { return form->windowHandle()->isExposed(); });
    // One pick before the runs, so that none pays for the first font.
    showOverlay();
    closeOverlay();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    form.reset();
    server->terminate();
    server->waitForFinished();
    return 0;
}
