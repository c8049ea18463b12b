#include "toolkit.h"
#include "testdouble.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QCursor>
#include <QFileDialog>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QStringList>

#include <cmath>
#include <cstdio>
#include <deque>

namespace toolkit {

namespace {

bool consoleOn = false;

struct DoubleState
{
    bool on = false;
    QList<testDouble::Shown> shown;
    std::deque<Answer> messages;
    std::deque<QString> inputs;          // a null text stands for Cancel
    std::deque<ColorResult> colors;
    std::deque<QString> files;           // a null text stands for Cancel
    std::deque<QString> popups;
    QString clipboard;
};

DoubleState &state()
{
    static DoubleState s;
    return s;
}

template <typename T>
T takeFront(std::deque<T> &queue, T fallback)
{
    if (queue.empty())
        return fallback;
    T front = std::move(queue.front());
    queue.pop_front();
    return front;
}

void record(testDouble::Shown shown)
{
    state().shown.append(std::move(shown));
}

// Boxes show CR LF, a lone CR and a lone LF as one line break each.
QString displayText(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

QWidget *dialogParent()
{
    return QApplication::activeWindow();
}

std::optional<QString> fileDialog(QWidget *parent, const QString &filter, const QString &startFolder,
                                  bool save)
{
    if (testDouble::enabled()) {
        testDouble::Shown s(save ? testDouble::Kind::SaveFile : testDouble::Kind::OpenFile);
        s.filter = filter;
        s.folder = startFolder;
        record(s);
        const QString path = takeFront(state().files, QString());
        if (path.isNull())
            return std::nullopt;
        return path;
    }
    const QString qtFilter = qtFileFilter(filter);
    const QString path = save
        ? QFileDialog::getSaveFileName(parent, QString(), startFolder, qtFilter, nullptr,
                                       QFileDialog::DontConfirmOverwrite)
        : QFileDialog::getOpenFileName(parent, QString(), startFolder, qtFilter);
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

} // namespace

Answer messageBox(const QString &text, Buttons buttons, Icon icon, const QString &title)
{
    if (testDouble::enabled()) {
        testDouble::Shown s(testDouble::Kind::MessageBox, title, text, buttons, icon);
        record(s);
        const Answer fallback = buttons == Buttons::Ok ? Answer::Ok : Answer::No;
        return takeFront(state().messages, fallback);
    }
    if (consoleOn) {
        const QByteArray line = (title + QLatin1String(": ") + text + QLatin1Char('\n')).toLocal8Bit();
        std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
        std::fflush(stderr);
        return buttons == Buttons::Ok ? Answer::Ok : Answer::Yes;
    }
    QMessageBox box(icon == Icon::Warning ? QMessageBox::Warning : QMessageBox::NoIcon, title,
                    displayText(text),
                    buttons == Buttons::Ok ? QMessageBox::Ok : (QMessageBox::Yes | QMessageBox::No),
                    dialogParent());
    box.setTextFormat(Qt::PlainText);
    if (buttons == Buttons::YesNo)
        box.setEscapeButton(QMessageBox::No);
    const int pressed = box.exec();
    if (buttons == Buttons::Ok)
        return Answer::Ok;
    return pressed == QMessageBox::Yes ? Answer::Yes : Answer::No;
}

QString inputBox(const QString &prompt, const QString &title)
{
    if (testDouble::enabled()) {
        record(testDouble::Shown(testDouble::Kind::InputBox, title, prompt));
        return takeFront(state().inputs, QString());
    }
    QInputDialog dialog(dialogParent());
    dialog.setWindowTitle(title);
    dialog.setLabelText(displayText(prompt));
    dialog.setTextValue(QString());
    dialog.setInputMode(QInputDialog::TextInput);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.textValue();
}

ColorResult colorDialog(QWidget *parent)
{
    if (testDouble::enabled()) {
        record(testDouble::Shown(testDouble::Kind::ColorDialog));
        return takeFront(state().colors, ColorResult::cancelled());
    }
    // Qt's own dialog always shows the custom colours; the native one may not.
    QColorDialog dialog(parent);
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted)
        return ColorResult::cancelled();
    const QColor chosen = dialog.selectedColor();
    if (!chosen.isValid())
        return ColorResult::failed(1, QStringLiteral("The dialog gave no valid color."));
    return ColorResult::chosen(colorNumber(chosen));
}

std::optional<QString> openFileDialog(QWidget *parent, const QString &filter, const QString &startFolder)
{
    return fileDialog(parent, filter, startFolder, false);
}

std::optional<QString> saveFileDialog(QWidget *parent, const QString &filter, const QString &startFolder)
{
    return fileDialog(parent, filter, startFolder, true);
}

QString qtFileFilter(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString &description = parts.at(i);
        if (description.isEmpty() && parts.at(i + 1).isEmpty())
            continue;
        QStringList globs;
        for (const QString &glob : parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString g = glob.trimmed();
            // "*.*" means every file; Qt's "*.*" would leave out names without a dot.
            globs.append(g == QLatin1String("*.*") ? QStringLiteral("*") : g);
        }
        entries.append(description + QLatin1String(" (") + globs.join(QLatin1Char(' ')) + QLatin1Char(')'));
    }
    return entries.join(QLatin1String(";;"));
}

void clipboardClear()
{
    if (testDouble::enabled()) {
        state().clipboard.clear();
        record(testDouble::Shown(testDouble::Kind::Clipboard));
        return;
    }
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->clear();
}

void clipboardSetText(const QString &text)
{
    if (testDouble::enabled()) {
        state().clipboard = text;
        record(testDouble::Shown(testDouble::Kind::Clipboard, QString(), text));
        return;
    }
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

QAction *popupMenu(QMenu *menu)
{
    if (testDouble::enabled()) {
        testDouble::Shown s(testDouble::Kind::PopupMenu);
        s.menu = menu->objectName();
        record(s);
        const QString name = takeFront(state().popups, QString());
        if (name.isEmpty())
            return nullptr;
        for (QAction *action : menu->actions()) {
            if (action->objectName() == name && action->isEnabled()) {
                action->trigger();
                return action;
            }
        }
        return nullptr;
    }
    return menu->exec(QCursor::pos());
}

void beep()
{
    if (testDouble::enabled()) {
        record(testDouble::Shown(testDouble::Kind::Beep));
        return;
    }
    QApplication::beep();
}

QString programFolder()
{
    return QCoreApplication::applicationDirPath();
}

QString commandLine()
{
    return QCoreApplication::arguments().mid(1).join(QLatin1Char(' '));
}

void setConsoleMode(bool on)
{
    consoleOn = on;
}

bool consoleMode()
{
    return consoleOn;
}

bool displayAvailable()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

namespace {

void quiet(QtMsgType, const QMessageLogContext &, const QString &)
{
}

} // namespace

std::unique_ptr<QCoreApplication> messageBoxApplication(int &argc, char **argv)
{
    if (!displayAvailable()) {
        setConsoleMode(true);
        return std::make_unique<QCoreApplication>(argc, argv);
    }
    // Qt tries the platforms in turn; the last one always starts, and tells that no display
    // answered. Qt's warnings about the ones that failed are not shown: nothing is logged.
    const bool fallback = qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
    if (fallback) {
        QByteArray platforms;
        if (!qEnvironmentVariableIsEmpty("DISPLAY"))
            platforms += "xcb;";
        if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
            platforms += "wayland;";
        qputenv("QT_QPA_PLATFORM", platforms + "offscreen");
    }
    const QtMessageHandler previous = qInstallMessageHandler(quiet);
    auto app = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(previous);
    if (fallback) {
        qunsetenv("QT_QPA_PLATFORM");
        if (QGuiApplication::platformName() == QLatin1String("offscreen"))
            setConsoleMode(true);
    }
    return app;
}

double logicalDpi()
{
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            return screen->logicalDotsPerInch();
    }
    return 96.0;
}

namespace {
constexpr double twipsPerInch = 1440.0;
constexpr double himetricPerInch = 2540.0;
} // namespace

int twipsToPixels(double twips, double dpi)
{
    return int(std::lround(twips * dpi / twipsPerInch));
}

double pixelsToTwips(int pixels, double dpi)
{
    return pixels * twipsPerInch / dpi;
}

int himetricToPixels(double himetric, double dpi)
{
    return int(std::lround(himetric * dpi / himetricPerInch));
}

double pixelsToHimetric(int pixels, double dpi)
{
    return pixels * himetricPerInch / dpi;
}

int colorNumber(const QColor &color)
{
    return colorNumber(color.red(), color.green(), color.blue());
}

QColor colorFromNumber(int number)
{
    return QColor(number & 0xFF, (number >> 8) & 0xFF, (number >> 16) & 0xFF);
}

namespace testDouble {

void enable()
{
    reset();
    state().on = true;
}

void disable()
{
    reset();
    state().on = false;
}

bool enabled()
{
    return state().on;
}

void reset()
{
    DoubleState &s = state();
    s.shown.clear();
    s.messages.clear();
    s.inputs.clear();
    s.colors.clear();
    s.files.clear();
    s.popups.clear();
    s.clipboard.clear();
}

const QList<Shown> &shown()
{
    return state().shown;
}

QList<Shown> shown(Kind kind)
{
    QList<Shown> result;
    for (const Shown &s : state().shown) {
        if (s.kind == kind)
            result.append(s);
    }
    return result;
}

QStringList messages()
{
    QStringList result;
    for (const Shown &s : shown(Kind::MessageBox))
        result.append(s.text);
    return result;
}

QString clipboard()
{
    return state().clipboard;
}

void answerMessage(Answer answer)
{
    state().messages.push_back(answer);
}

void answerInput(const QString &text)
{
    state().inputs.push_back(text.isNull() ? QString(QLatin1String("")) : text);
}

void answerInputCancel()
{
    state().inputs.push_back(QString());
}

void answerColor(const ColorResult &result)
{
    state().colors.push_back(result);
}

void answerFile(const std::optional<QString> &path)
{
    if (path)
        state().files.push_back(path->isNull() ? QString(QLatin1String("")) : *path);
    else
        state().files.push_back(QString());
}

void answerPopup(const QString &actionName)
{
    state().popups.push_back(actionName);
}

} // namespace testDouble

} // namespace toolkit
