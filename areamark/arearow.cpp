/*
 * Builds the four texts that stand for a shape in a row; checkMap puts the first of them into its
 * messages, so a change to the place text shows there too.
 */
#include "arearow.h"

#include <QPolygon>

namespace modMisc {

namespace {

QString pointText(int x, int y)
{
    return QString::number(x) + QLatin1Char(',') + QString::number(y);
}

} // namespace

QStringList areaRow(const Shape &shape)
{
    QString place;
    // The corners are read as stored, unsorted: with x1 110 and x2 10 the text starts with 110.
    if (shape.kind == ShapeKind::Rectangle) {
        const RectShape &r = shape.rect;
        place = QStringLiteral("Rectangle ") + pointText(r.x1, r.y1) + QStringLiteral(" - ") + pointText(r.x2, r.y2);
    } else if (shape.kind == ShapeKind::Circle) {
        const CircleShape &c = shape.circle;
        place = QStringLiteral("Circle ") + pointText(c.x, c.y) + QStringLiteral(" radius ") + QString::number(c.r);
    } else {
        QStringList points;
        for (const QPoint &point : mapPolygon(shape.poly))
            points << pointText(point.x(), point.y());
        place = QStringLiteral("Polygon ") + points.join(QStringLiteral(" - "));
    }
    return {place, shape.link.isEmpty() ? QStringLiteral("(no link)") : shape.link, shape.alt, shape.title};
}

} // namespace modMisc
