#pragma once

// The picture area as screen readers see it: an object named after the picture, with one child
// for each area of the map in its order, named as the list of areas names it. A child's press
// action chooses its area, as a click on the row does.

class QAccessibleInterface;
class QObject;
class QString;

namespace modMisc {

// The accessibility factory for the picture area; installed once by the first picture area.
QAccessibleInterface *pictureAccessible(const QString &className, QObject *object);

} // namespace modMisc
