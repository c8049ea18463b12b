#pragma once

// "Pick from Screen" with the last picked colors under it: one panel below the main window's
// controls. A pick or a click on one of the swatches hands the color to the window.

#include <QList>
#include <QWidget>

class QAction;
class QPushButton;
class QToolButton;
class ScreenPicker;

class PickPanel : public QWidget
{
    Q_OBJECT
public:
    PickPanel(const QFont &font, QWidget *parent = nullptr);

    // In 1/1440 inch: the button, the row of swatches under it and a margin.
    static constexpr int heightTwips = 960;

    // The button's shortcut, also shown in its tool tip.
    static QKeySequence shortcut();

    QPushButton *cmdPickScreen = nullptr;
    QList<QToolButton *> recentSwatches;   // newest first; hidden when unused
    QAction *pickAction = nullptr;

    const QList<int> &recentPicks() const { return recent; }
    // True from the start of a pick to its end.
    bool picking() const;

    void cmdPickScreen_Click();

signals:
    // A color to make the current one: picked from the screen or one of the last picks.
    void colorChosen(int colorNumber);

private:
    void picked(int colorNumber);
    void showRecent();

    QList<int> recent;
    ScreenPicker *picker = nullptr;
};
