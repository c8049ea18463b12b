#pragma once

// The sample page: a panel in the page's background color holding a text, a link and a
// visited link. Its four elements and the window's color swatch are dragged onto each other;
// the page tells the window what was dropped where and which button was let go, and the
// window decides what that means.

#include <QFrame>
#include <QMimeData>
#include <QPointer>

#include "colortables.h"
#include "vision.h"

class QKeyEvent;
class QLabel;

// What a drag between the controls of the window carries: the dragged control itself.
class ControlDragData : public QMimeData
{
public:
    static inline const QString format = QStringLiteral("application/x-tintwell-control");
    explicit ControlDragData(QWidget *control);
    QWidget *control() const { return dragged; }

private:
    QPointer<QWidget> dragged;
};

// One control that a left press drags and that takes drops of the controls of its own window.
class DragElement : public QObject
{
    Q_OBJECT
public:
    // Watches control and lives as long as it does.
    explicit DragElement(QWidget *control);
    QWidget *control() const { return watched; }

    // A drop of source onto this control, as the keyboard makes it.
    void dropFrom(QWidget *source) { emit dropped(source); }

signals:
    void dropped(QWidget *source);
    void released(Qt::MouseButton button);

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    void startDrag();

    QWidget *watched;
};

class SamplePage : public QFrame
{
    Q_OBJECT
public:
    explicit SamplePage(QWidget *parent);

    QLabel *const txtText;
    QLabel *const txtLink;
    QLabel *const txtVLink;
    // Names the simulation while one is on; clicks and drops pass through it to the page.
    QLabel *const txtSimulation;

    DragElement *const backElement;
    DragElement *const textElement;
    DragElement *const linkElement;
    DragElement *const vlinkElement;
    // The window's swatch, once addSwatch has been called; it goes before the swatch does.
    QPointer<DragElement> swatchElement;

    // The swatch is dragged to and from the page, and its keys give its color to a role.
    void addSwatch(QWidget *swatch);

    // Paints the four roles as a reader with that vision sees them and gives the labels their
    // tool tips: each one's contrast against the background, and a link's against the text.
    void showColors(const colorTables::PaletteColor &text, const colorTables::PaletteColor &back,
                    const colorTables::PaletteColor &link, const colorTables::PaletteColor &vlink,
                    vision::Deficiency seen);

signals:
    // The Menu key or Shift+F10 on the page: its pop-up menu, at this point of the screen.
    void menuRequested(QPoint at);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    DragElement *roleForKey(int key) const;
    bool roleKey(QKeyEvent *key, bool onSwatch);
    bool pageKey(QWidget *element, QEvent *event);

    QWidget *swatch = nullptr;
};
