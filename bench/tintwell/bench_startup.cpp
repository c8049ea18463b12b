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

// The controls of the main window, each of its kind, placed but with nothing of the program.
std::unique_ptr<QMainWindow> bareWindow()
{
    auto window = std::make_unique<QMainWindow>();
    auto *client = new QWidget(window.get());
    client->setFixedSize(342, 280);
    window->setCentralWidget(client);
    window->menuBar()->addMenu("&File")->addAction("E&xit");
    QMenu *question = window->menuBar()->addMenu("&?");
    question->addAction("&Info");
    question->addAction("&About");
    auto *edit = new QMenu("&Edit", window.get());
    edit->addAction("Copy as CSS");
    edit->addAction("Copy as HTML");
    QList<QGroupBox *> boxes;
    for (int i = 0; i < 5; ++i) {
        auto *box = new QGroupBox("Group", client);
        box->setGeometry(8, 8 + 48 * i, 209, 41);
        boxes.append(box);
    }
    for (int i = 0; i < 14; ++i) {
        auto *field = new QLineEdit(QStringLiteral("0"), boxes.at(i / 4 % 4));
        field->setGeometry(8 + 24 * (i % 4), 16, 25, 19);
    }
    for (int i = 0; i < 3; ++i) {
        new QToolButton(client);
        auto *bar = new QScrollBar(Qt::Vertical, boxes.at(4));
        bar->setGeometry(8 + 24 * i, 24, 17, 161);
        new QFrame(boxes.at(4));
        new QLabel(QStringLiteral("A sample text"), client);
    }
    new QFrame(client);
    new QFrame(client);
    new QPushButton(QStringLiteral("Pick color..."), boxes.at(4));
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
