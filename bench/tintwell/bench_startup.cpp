// Start-up of the main window, from its construction to its first paint, beside a bare Qt
// window with as many controls of the same kinds. Both run in the same benchmark, one after
// the other in every iteration, so that the ratio holds on a busy machine.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>

#include <memory>

#include "frmmain.h"
#include "testdouble.h"
#include "toolkit.h"

namespace {

// Counts the paints of a window's widgets; the first one ends the start-up.
class PaintSpy : public QObject
{
public:
    bool painted = false;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

QRect twips(int left, int top, int width, int height)
{
    return toolkit::twipsRect(left, top, width, height);
}

// The controls of the main window, each of its kind and at its place, with nothing of the
// program: no data files, pictures, colors or fitted texts.
std::unique_ptr<QMainWindow> bareWindow()
{
    auto window = std::make_unique<QMainWindow>();
    auto *client = new QWidget(window.get());
    client->setFixedSize(twips(0, 0, 8784, 4200).size());
    window->setCentralWidget(client);
    window->menuBar()->addMenu("&File")->addAction("E&xit");
    QMenu *question = window->menuBar()->addMenu("&?");
    question->addAction("&Info");
    question->addAction("&About");
    auto *edit = new QMenu("&Edit", window.get());
    edit->addAction("Copy as CSS");
    edit->addAction("Copy as HTML");
    edit->addSeparator();
    edit->addAction("Set Default");
    const char *captions[] = {"RGB Value for CSS", "RGB Percentage for CSS", "RGB Hexadecimal for HTML"};
    for (int i = 0; i < 3; ++i) {
        auto *box = new QGroupBox(captions[i], client);
        box->setGeometry(twips(120, 120 + 720 * i, 3135, 615));
        for (int j = 0; j < 3; ++j)
            new QLineEdit(QStringLiteral("0"), box);
        for (int j = 0; j < 3; ++j)
            box->findChildren<QLineEdit *>().at(j)->setGeometry(twips(120 + 360 * j, 240, 375, 285));
        (new QLineEdit(QStringLiteral("rgb(0,0,0)"), box))->setGeometry(twips(1320, 240, 1695, 285));
    }
    auto *name = new QGroupBox("Name", client);
    name->setGeometry(twips(120, 2280, 3132, 612));
    (new QLineEdit(QStringLiteral("Black"), name))->setGeometry(twips(120, 240, 1332, 288));
    (new QLineEdit(name))->setGeometry(twips(1560, 240, 1452, 288));
    auto *rgb = new QGroupBox("RGB", client);
    rgb->setGeometry(twips(3840, 120, 1215, 3972));
    for (int i = 0; i < 3; ++i) {
        (new QScrollBar(Qt::Vertical, rgb))->setGeometry(twips(120 + 360 * i, 360, 255, 2412));
        (new QFrame(rgb))->setGeometry(twips(240 + 360 * i, 2760, 15, 120));
    }
    (new QToolButton(rgb))->setGeometry(twips(120, 2880, 972, 372));
    (new QPushButton(QStringLiteral("Pick color..."), rgb))->setGeometry(twips(120, 3480, 972, 432));
    (new QToolButton(client))->setGeometry(twips(3360, 240, 375, 375));
    (new QToolButton(client))->setGeometry(twips(3360, 720, 375, 375));
    (new QFrame(client))->setGeometry(twips(3360, 1200, 375, 1692));
    auto *page = new QFrame(client);
    page->setGeometry(twips(120, 3000, 3615, 1092));
    const char *samples[] = {"A sample text to drag and drop a color onto",
                             "A link to drag and drop a color onto",
                             "A visited link to drag and drop a color onto"};
    for (int i = 0; i < 3; ++i)
        (new QLabel(samples[i], page))->setGeometry(twips(120, 120 + 240 * i, 3132, 252));
    // The OKLCH plane and its hue strip beside the original controls.
    (new QFrame(client))->setGeometry(twips(5184, 120, 3480, 3480));
    (new QFrame(client))->setGeometry(twips(5184, 3720, 3480, 372));
    return window;
}

// Milliseconds from construction to the first paint.
template<typename Make>
double startUp(Make make)
{
    QElapsedTimer timer;
    PaintSpy spy;
    timer.start();
    auto window = make();
    window->installEventFilter(&spy);
    for (QWidget *child : window->template findChildren<QWidget *>())
        child->installEventFilter(&spy);
    window->show();
    while (!spy.painted)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    const double elapsed = timer.nsecsElapsed() / 1e6;
    window.reset();
    QCoreApplication::processEvents();
    return elapsed;
}

const QString dataFolder = QStringLiteral(TINTWELL_DATA_DIR);

void startUpRatio(benchmark::State &state)
{
    double bare = 0;
    double form = 0;
    for (auto _ : state) {
        const double oneBare = startUp(bareWindow);
        const double oneForm = startUp([] { return std::make_unique<frmMain>(dataFolder); });
        bare += oneBare;
        form += oneForm;
        state.SetIterationTime((oneBare + oneForm) / 1000);
    }
    state.counters["bare_ms"] = bare / double(state.iterations());
    state.counters["form_ms"] = form / double(state.iterations());
    state.counters["ratio"] = form / bare;
}
BENCHMARK(startUpRatio)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    toolkit::testDouble::enable();
    // One window of each before the runs, so that neither pays for the first font and style.
    startUp(bareWindow);
    startUp([] { return std::make_unique<frmMain>(dataFolder); });
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
