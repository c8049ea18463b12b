#pragma once

// The Properties dialog of an area: its fields and table as the toolkit's form dialog shows them,
// and the shape that the dialog's answer makes.

#include "shapestore.h"
#include "toolkit.h"

namespace modMisc {

// What Duplicate does, as its tool tip says while the store has room.
extern const QString duplicateTip;

// The choices the target field offers.
QStringList targetChoices();

// Link, alternative text, title, target and coordinates, with the shape's texts; the
// coordinates' check gives readCoords' problem.
QList<toolkit::FormField> propertyFields(const Shape &shape);
// The area's other attributes, a row of name and value each; the check refuses a name
// attributeNameProblem refuses and a name that stands twice.
toolkit::FormTable attributeTable(const Shape &shape);
// The shape with what the dialog gave; coordinates that do not fit its kind leave its own.
Shape withProperties(const Shape &shape, const toolkit::FormAnswer &answer);

} // namespace modMisc
