/*
 * Presents the picture box to assistive technology as a canvas whose children are the areas of the
 * map. The factory at the end makes the interface for the box, which creates a child for each list
 * place when it is asked for. Children keep an index, not a shape, and look the area up in the
 * box's store on every question. A child can therefore outlive its area, and then reports itself
 * as invalid, with empty text and an empty rectangle.
 */
#include "pictureaccess.h"

#include "arearow.h"
#include "hittest.h"
#include "outlines.h"
#include "picturebox.h"
#include "shapestore.h"

#include <QAccessibleWidget>
#include <QPointer>
#include <QWindow>

#include <cmath>
#include <optional>

namespace {

// One area of the map. It holds only its place in the list: the shape is read from the store
// on every question, so a child never tells of a shape that has changed.
class AreaAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    AreaAccessible(PictureBox *box, int index) : picture(box), index(index) {}

    bool isValid() const override;
    // An area is no QObject, so it has to be registered by hand before it is given out.
    QObject *object() const override { return nullptr; }
    QWindow *window() const override;
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override;
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast matters: the action interface is the second base and lies at another address
        // than the object's start, which a plain void pointer would lose.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &name) override;
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    const PictureBox *box() const { return picture; }
    std::optional<Shape> shape() const;

    // Becomes null by itself when the box is destroyed, which a child may outlive.
    QPointer<PictureBox> picture;
    int index;
};

class PictureAccessible : public QAccessibleWidget
{
public:
    explicit PictureAccessible(PictureBox *box) : QAccessibleWidget(box, QAccessible::Canvas) {}

    PictureBox *box() const { return static_cast<PictureBox *>(widget()); }

    int childCount() const override
    {
        const ShapeStore *store = box()->shapeStore();
        return store ? store->shapeCount : 0;
    }

    QAccessibleInterface *child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        auto &self = const_cast<PictureAccessible &>(*this);
        // Fills every place up to index, so that a child's position in the list equals its area's
        // index. Asking for child 3 first makes children 0 to 3.
        while (self.children.size() <= index) {
            auto *made = new AreaAccessible(self.box(), int(self.children.size()));
            QAccessible::registerAccessibleInterface(made);
            self.children.append(made);
        }
        return children.at(index);
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        const int at = int(children.indexOf(const_cast<QAccessibleInterface *>(child)));
        // The list does not shrink when areas are removed. With five children made and three areas
        // left, the child at 4 gives -1; one not in the list is -1 already.
        return at < childCount() ? at : -1;
    }

    QAccessibleInterface *childAt(int x, int y) const override
    {
        const ShapeStore *store = box()->shapeStore();
        if (!store)
            return nullptr;
        // Goes from global to widget to picture coordinates. The floor below keeps a point just
        // outside the picture outside: -0.4 becomes -1, where a plain cast would give 0.
        const QPointF at = box()->toPicture(box()->mapFromGlobal(QPoint(x, y)));
        // Where areas overlap, the first one wins, as in the map.
        const int found = modMisc::shapeAtPoint(*store, QPoint(int(std::floor(at.x())), int(std::floor(at.y()))), -1);
        return found >= 0 ? child(found) : nullptr;
    }

private:
    // Made when first asked for and kept: a child stands for a place in the list, and reads its
    // area from the store on every question. The cache of the accessibility deletes them.
    QList<QAccessibleInterface *> children;
};

bool AreaAccessible::isValid() const
{
    return picture && shape().has_value();
}

QWindow *AreaAccessible::window() const
{
    return picture ? picture->window()->windowHandle() : nullptr;
}

QAccessibleInterface *AreaAccessible::parent() const
{
    return picture ? QAccessible::queryAccessibleInterface(picture.data()) : nullptr;
}

std::optional<Shape> AreaAccessible::shape() const
{
    const ShapeStore *store = picture ? picture->shapeStore() : nullptr;
    // An index past the end means areas were removed since this child was made.
    if (!store || index >= store->shapeCount)
        return std::nullopt;
    return modMisc::shapeAt(*store, index);
}

QString AreaAccessible::text(QAccessible::Text t) const
{
    const std::optional<Shape> area = shape();
    if (!area)
        return QString();
    QStringList row = modMisc::areaRow(*area);
    if (t == QAccessible::Name) {
        // Empty cells are dropped so that the joined name has no bare commas.
        row.removeAll(QString());
        return row.join(QStringLiteral(", "));
    }
    if (t == QAccessible::Description)
        return area->alt;
    return QString();
}

QRect AreaAccessible::rect() const
{
    const std::optional<Shape> area = shape();
    if (!area)
        return QRect();
    // Bounds in whole picture pixels. A circle at x 10 with radius 5 covers columns 5 to 15, hence
    // the width 2 * 5 + 1 = 11.
    QRect inPicture;
    if (area->kind == ShapeKind::Rectangle)
        inPicture = modMisc::rectCorners(area->rect).boundingRect();
    else if (area->kind == ShapeKind::Circle)
        inPicture = QRect(area->circle.x - area->circle.r, area->circle.y - area->circle.r, 2 * area->circle.r + 1,
                          2 * area->circle.r + 1);
    else
        inPicture = modMisc::mapPolygon(area->poly).boundingRect();
    // bottomRight is the last pixel inside, so 1 is added to reach the far edge: columns 5 to 15
    // end at edge 16. Rounding outward then keeps partly covered screen pixels in.
    const QRect onScreen =
        QRectF(box()->toScreen(inPicture.topLeft()), box()->toScreen(inPicture.bottomRight() + QPoint(1, 1))).toAlignedRect();
    // toScreen gives positions within the box, while accessibility expects global ones, so the
    // box's own origin is added.
    return onScreen.translated(box()->mapToGlobal(QPoint(0, 0)));
}

QAccessible::Role AreaAccessible::role() const
{
    const std::optional<Shape> area = shape();
    // An area that no longer exists counts as one without a link.
    return area && !area->link.isEmpty() ? QAccessible::Link : QAccessible::Graphic;
}

QAccessible::State AreaAccessible::state() const
{
    QAccessible::State state;
    state.selectable = true;
    state.selected = box()->selected() == index;
    state.focusable = true;
    // Keyboard focus belongs to the box, so the selected area is the focused one while the box has
    // it.
    state.focused = state.selected && box()->hasFocus();
    state.linked = role() == QAccessible::Link;
    if (box()->isHidden())
        state.invisible = true;
    return state;
}

void AreaAccessible::doAction(const QString &name)
{
    // The choice is passed on through the box's own signal; other action names and places without
    // an area are ignored.
    if (name == pressAction() && shape())
        emit picture->areaChosen(index);
}

} // namespace

namespace modMisc {

// Qt asks a factory about the object's class and then its base classes, so a null answer leaves
// the object to others. The cast relies on the class name just compared.
QAccessibleInterface *pictureAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1String("PictureBox") && object && object->isWidgetType())
        return new PictureAccessible(static_cast<PictureBox *>(object));
    return nullptr;
}

} // namespace modMisc
