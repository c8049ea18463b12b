#pragma once

// Choosing by eye, beside the original controls: a plane of OKLCH lightness (bottom 0 %, top
// 100 %) against chroma (left 0, right 0.37) for one hue, and under it a strip of the hues. The
// panel only proposes colors; the window applies them through updateColor and shows the result
// back with showColor.

#include <QHash>
#include <QImage>
#include <QWidget>

#include "csscolor.h"

namespace oklchPick {

constexpr double maxChroma = 0.37;

struct Lch
{
    double lightness = 0;   // 0 to 1
    double chroma = 0;      // 0 to maxChroma
    double hue = 0;         // degrees, 0 to 360
};

// The bytes a choice comes in as: inside sRGB as it is, outside by the CSS gamut mapping.
cssColor::Rgb8 bytesOf(const Lch &chosen);
// Where bytes lie, keeping the hue given when the color has none of its own (a grey).
Lch lchOf(const cssColor::Rgb8 &color, double keptHue);

// Keys on the plane (Up, Down, Left, Right; Shift ten times further) and on the strip (Left,
// Right, Shift fifteen times further, Home, End); false when the key means nothing there.
bool stepPlane(Lch &lch, int key, bool shift);
bool stepHue(Lch &lch, int key, bool shift);

// The plane of one hue, width x height pixels: colors outside sRGB dimmed and hatched, the
// boundary of sRGB a line. hatch is the hatching's spacing in pixels.
QImage planeImage(double hue, int width, int height, int hatch);
// The hues at a middle lightness and chroma, brought into sRGB.
QImage hueImage(int width, int height);

// "lightness 62 %, chroma 0.12"
QString planeValueText(const Lch &lch);

} // namespace oklchPick

class OklchPlane;
class HueStrip;

class OklchPanel : public QWidget
{
    Q_OBJECT
public:
    explicit OklchPanel(QWidget *parent = nullptr);

    // The panel's size in 1/1440 inch: a square plane and the strip under it.
    static constexpr int planeTwips = 3480;
    static constexpr int stripTwips = 372;
    static constexpr int gapTwips = 120;
    static constexpr int widthTwips = planeTwips;
    static constexpr int heightTwips = planeTwips + gapTwips + stripTwips;

    // The current color; the strip's hue stays when the color is a grey, or when it is the
    // color this panel has just proposed.
    void showColor(int red, int green, int blue);
    oklchPick::Lch current() const { return shown; }
    // What the strip turns: the lightness and chroma before the strip was last moved, so that
    // a hue outside sRGB on the way takes nothing from the colors after it.
    oklchPick::Lch forStrip() const { return {anchor.lightness, anchor.chroma, shown.hue}; }

    OklchPlane *picPlane = nullptr;
    HueStrip *picHue = nullptr;

signals:
    void colorChosen(int red, int green, int blue);

private:
    friend class OklchPlane;
    friend class HueStrip;
    void choose(const oklchPick::Lch &lch, bool byStrip);

    oklchPick::Lch shown;
    oklchPick::Lch anchor;
    bool choosingHue = false;
    double chosenHue = 0;
    bool choosing = false;
};

class OklchPlane : public QWidget
{
    Q_OBJECT
public:
    explicit OklchPlane(OklchPanel *panel);

    QString valueText() const;
    // The images drawn so far, one per hue in whole degrees.
    int cachedHues() const { return int(cache.size()); }
    // The ring's place for the current color, in the widget's pixels.
    QPointF ringCenter() const;
    void moved(const oklchPick::Lch &before);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    const QImage &image(int hue);
    QRect ringRect(const oklchPick::Lch &lch) const;
    void pickAt(QPointF at);

    OklchPanel *panel;
    QHash<int, QImage> cache;
    qreal cachedRatio = 0;
    QSize cachedSize;
};

class HueStrip : public QWidget
{
    Q_OBJECT
public:
    explicit HueStrip(OklchPanel *panel);

    int value() const;
    QString valueText() const;
    void moved(const oklchPick::Lch &before);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    QRect handleRect(double hue) const;
    void pickAt(double x);

    OklchPanel *panel;
    QImage strip;
};
