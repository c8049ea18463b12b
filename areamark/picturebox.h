#pragma once

// The picture area: shows one picture at a zoom (its natural size at 1) and, over it, the shapes
// of a shape store in inverting outlines and the selected shape with its handles. Mouse and drop
// events are passed on as signals with picture coordinates and the button bits 1 left, 2 right,
// 4 middle.

#include <QImage>
#include <QWidget>

struct ShapeStore;
class QMimeData;

class PictureBox : public QWidget
{
    Q_OBJECT
public:
    explicit PictureBox(QWidget *parent = nullptr);

    // The area takes the picture's size at the zoom; the picture is kept as an opaque copy. The
    // coordinates of the shapes are pixels of the picture at the given size, its own by default.
    void setPicture(const QImage &image, const QSize &size = QSize());
    const QImage &picture() const { return shown; }
    QSize pictureSize() const { return places; }

    // The screen pixels a picture pixel takes on each axis.
    double zoom() const { return scale; }
    void setZoom(double zoom);
    // The picture point of a point of the area, and back.
    QPointF toPicture(const QPointF &point) const;
    QPointF toScreen(const QPointF &point) const;
    // Paints again what shows the given picture pixels.
    void updatePicture(const QRegion &region);
    // The part of the area that shows the given picture pixels, with what the pens and the
    // handles reach past them.
    QRegion shownRegion(const QRegion &region) const;

    // The shapes drawn over the picture on every paint; nullptr draws none.
    void setShapeStore(const ShapeStore *store) { shapes = store; }
    const ShapeStore *shapeStore() const { return shapes; }
    // The shape of the store drawn as selected, by its place in the shape list; -1 for none.
    void setSelection(int index);
    int selected() const { return selection; }

    // The keyboard pointer, a picture pixel, drawn as a small crosshair while the area has the
    // focus, a drawing tool is in use (on) and the keys were used since the last mouse press.
    void setKeyPointer(const QPoint &at, bool byKeys);
    void setKeyPointerOn(bool on);
    QPoint keyPointer() const { return pointer; }
    bool keyPointerShown() const;

signals:
    void mouseDown(int button, int shift, double x, double y);
    void mouseMove(int button, int shift, double x, double y);
    void mouseUp(int button, int shift, double x, double y);
    void dblClick();
    void dragDrop(const QMimeData *data);
    // A screen reader chose the area at this place of the shape list.
    void areaChosen(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void paintPart(QPainter &painter, const QRect &area);
    void copyPicture(QImage &part, const QRect &area) const;
    QSize shownSize() const;
    double pictureX(const QMouseEvent *event) const;
    double pictureY(const QMouseEvent *event) const;
    QRect crosshairRect() const;
    void drawCrosshair(QPainter &painter) const;

    QImage shown;
    QSize places;       // the size the shapes' coordinates are pixels of
    double scale = 1;
    QImage reduced;     // the picture at a zoom below 1, made once a zoom
    QImage scratch;     // reused from paint to paint; holds nothing between them
    const ShapeStore *shapes = nullptr;
    int selection = -1;
    QPoint pointer;
    bool pointerOn = false;
    bool keysInUse = false;
};
