// A bare Qt window with the color picker's kinds and numbers of widgets, built the same way, with
// no logic, no pictures and no data files: the floor of the start-up. Title "Baseline".

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QMainWindow w;
    w.setWindowTitle("Baseline");
    auto *c = new QWidget;
    w.setCentralWidget(c);
    QMenu *file = w.menuBar()->addMenu("&File");
    file->addAction("&Info");
    file->addSeparator();
    file->addAction("E&xit");
    w.menuBar()->addMenu("&?")->addAction("&About");
    const char *captions[] = {"RGB Value for CSS", "RGB Percentage for CSS", "RGB Hexadecimal for HTML", "Name"};
    for (int g = 0; g < 4; ++g) {
        auto *box = new QGroupBox(captions[g], c);
        box->setGeometry(8, 8 + 48 * g, 210, 40);
        for (int i = 0; i < (g < 3 ? 4 : 2); ++i)
            (new QLineEdit(box))->setGeometry(8 + 26 * i, 16, i == 3 ? 110 : 24, 20);
    }
    auto *rgb = new QGroupBox("RGB", c);
    rgb->setGeometry(256, 8, 80, 260);
    for (int i = 0; i < 3; ++i)
        (new QScrollBar(Qt::Vertical, rgb))->setGeometry(8 + 24 * i, 20, 16, 150);
    (new QCheckBox(c))->setGeometry(226, 10, 24, 24);
    (new QCheckBox(c))->setGeometry(226, 40, 24, 24);
    (new QPushButton("", rgb))->setGeometry(8, 180, 64, 24);
    (new QPushButton("Pick color...", rgb))->setGeometry(8, 220, 64, 28);
    (new QFrame(c))->setGeometry(226, 74, 24, 110);
    auto *page = new QFrame(c);
    page->setFrameShape(QFrame::Box);
    page->setGeometry(8, 200, 240, 72);
    const char *lines[] = {"A sample text to drag and drop a color onto", "A link to drag and drop a color onto",
                           "A visited link to drag and drop a color onto"};
    for (int i = 0; i < 3; ++i)
        (new QLabel(lines[i], page))->setGeometry(6, 6 + 18 * i, 230, 16);
    // The CSS color row and the pick row below the original controls.
    (new QLabel("CSS color", c))->setGeometry(8, 280, 60, 20);
    (new QLineEdit(c))->setGeometry(70, 280, 150, 20);
    (new QLabel(c))->setGeometry(226, 280, 110, 20);
    auto *notations = new QComboBox(c);
    for (const char *name : {"hex", "rgb", "percent", "hsl", "hwb", "lab", "lch", "oklab", "oklch", "p3"})
        notations->addItem(name);
    notations->setGeometry(8, 304, 80, 22);
    (new QLineEdit(c))->setGeometry(92, 304, 180, 22);
    (new QPushButton("Copy", c))->setGeometry(276, 304, 60, 22);
    (new QPushButton("Pick from Screen", c))->setGeometry(8, 332, 120, 24);
    for (int i = 0; i < 8; ++i)
        (new QToolButton(c))->setGeometry(132 + 22 * i, 334, 20, 20);
    // The OKLCH plane and its hue strip to the right of the original controls.
    auto *plane = new QFrame(c);
    plane->setFrameShape(QFrame::Box);
    plane->setGeometry(346, 8, 232, 232);
    auto *strip = new QFrame(c);
    strip->setFrameShape(QFrame::Box);
    strip->setGeometry(346, 248, 232, 25);
    // The palettes below the pick row: a heading, two buttons, a scrolled list of one palette
    // under its name, and a message line.
    (new QLabel("My palettes", c))->setGeometry(8, 366, 160, 19);
    (new QPushButton("Add to Palette", c))->setGeometry(172, 364, 84, 22);
    (new QToolButton(c))->setGeometry(260, 364, 74, 22);
    auto *palettes = new QScrollArea(c);
    auto *rows = new QWidget;
    auto *layout = new QVBoxLayout(rows);
    layout->addWidget(new QLabel("Unsorted"));
    layout->addWidget(new QListWidget);
    palettes->setWidget(rows);
    palettes->setWidgetResizable(true);
    palettes->setGeometry(8, 390, 326, 108);
    (new QLabel(c))->setGeometry(8, 500, 326, 20);
    w.resize(586, 614);
    w.show();
    return app.exec();
}
