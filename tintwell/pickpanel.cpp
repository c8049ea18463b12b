/*
 * A panel that starts a pick of a color from the screen and keeps the latest picks as a row of
 * clickable swatches. The button and the shortcut both lead to cmdPickScreen_Click, which starts
 * the ScreenPicker. Its result comes back through picked, which updates, saves and redraws the
 * list before it tells the window by colorChosen. A click on a swatch sends colorChosen directly
 * and leaves the list and its order alone.
 */
#include "pickpanel.h"

#include "screenpick.h"
#include "screenpicker.h"
#include "toolkit.h"

#include <QAction>
#include <QIcon>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>
#include <algorithm>

namespace {

const QString programTitle = QStringLiteral("Tintwell");

// In 1/1440 inch, like the controls above.
constexpr int left = 120;
constexpr int swatchSide = 285;
constexpr int swatchGap = 75;

} // namespace

PickPanel::PickPanel(const QFont &font, QWidget *parent) : QWidget(parent)
{
    setObjectName("pickPanel");
    // Set before the button is made, so that the size hint measured below is that of the caption
    // in this font.
    setFont(font);
    cmdPickScreen = new QPushButton("Pick from Screen", this);
    cmdPickScreen->setObjectName("cmdPickScreen");
    cmdPickScreen->setAccessibleName(cmdPickScreen->text());
    cmdPickScreen->setToolTip(QStringLiteral("Pick from Screen (%1)").arg(shortcut().toString(QKeySequence::NativeText)));
    QRect button = toolkit::twipsRect(left, 0, 1335, 432);
    // 1335 is the least width; a caption that needs more room widens the button instead of being
    // cut.
    button.setWidth(std::max(button.width(), cmdPickScreen->sizeHint().width()));
    cmdPickScreen->setGeometry(button);

    for (int i = 0; i < screenPick::recentCount; ++i) {
        auto *swatch = new QToolButton(this);
        swatch->setObjectName(QStringLiteral("recentPick%1").arg(i));
        swatch->setIconSize(toolkit::twipsRect(0, 0, swatchSide - 90, swatchSide - 90).size());
        swatch->setFocusPolicy(Qt::StrongFocus);
        // Swatches start 285 + 75 = 360 apart, at 120, 480, 840 and so on; the row ends at 552 +
        // 285 = 837, inside the panel's height of 960.
        swatch->setGeometry(toolkit::twipsRect(left + i * (swatchSide + swatchGap), 552, swatchSide, swatchSide));
        // The button holds its place in the row, not a color: the color is looked up at the click,
        // so it is still right after later picks have changed the list.
        connect(swatch, &QToolButton::clicked, this, [this, i] {
            if (i < recent.size())
                emit colorChosen(recent.at(i));
        });
        recentSwatches.append(swatch);
    }
    setFixedSize(toolkit::twipsToPixels(5124), toolkit::twipsToPixels(heightTwips));

    // The window's shortcut, wherever its focus is.
    pickAction = new QAction(cmdPickScreen->text(), this);
    pickAction->setObjectName("mnuPickScreen");
    pickAction->setShortcut(shortcut());
    pickAction->setShortcutContext(Qt::WindowShortcut);
    addAction(pickAction);
    connect(pickAction, &QAction::triggered, this, &PickPanel::cmdPickScreen_Click);
    connect(cmdPickScreen, &QPushButton::clicked, this, &PickPanel::cmdPickScreen_Click);

    recent = screenPick::savedPicks();
    showRecent();
}

QKeySequence PickPanel::shortcut()
{
    return QKeySequence(Qt::CTRL | Qt::Key_P);
}

bool PickPanel::picking() const
{
    return picker && picker->running();
}

void PickPanel::cmdPickScreen_Click()
{
    // Made at the first pick and kept for later ones, so that its signals are connected just once.
    if (!picker) {
        picker = new ScreenPicker(this);
        connect(picker, &ScreenPicker::picked, this, &PickPanel::picked);
        // The overlay had the keyboard; the window takes it back.
        connect(picker, &ScreenPicker::picked, this, [this] { window()->activateWindow(); });
        connect(picker, &ScreenPicker::cancelled, this, [this] { window()->activateWindow(); });
        connect(picker, &ScreenPicker::unavailable, this, [](const QString &message) {
            toolkit::messageBox(message, toolkit::Buttons::Ok, toolkit::Icon::None, programTitle);
        });
    }
    picker->start(this);
}

void PickPanel::picked(int colorNumber)
{
    recent = screenPick::withPick(recent, colorNumber);
    screenPick::savePicks(recent);
    showRecent();
    emit colorChosen(colorNumber);
}

void PickPanel::showRecent()
{
    for (qsizetype i = 0; i < recentSwatches.size(); ++i) {
        QToolButton *swatch = recentSwatches.at(i);
        // With three picks, swatches 0 to 2 are painted and the rest are hidden.
        if (i >= recent.size()) {
            swatch->hide();
            continue;
        }
        const QString hex = screenPick::hexText(recent.at(i));
        swatch->setToolTip(hex);
        swatch->setAccessibleName(hex);
        QPixmap color(swatch->iconSize());
        color.fill(toolkit::colorFromNumber(recent.at(i)));
        swatch->setIcon(QIcon(color));
        swatch->show();
    }
}
