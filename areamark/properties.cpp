/*
 * Turns a shape into the fields and table of a form dialog, and the dialog's answer back into a
 * shape. Position alone ties the two directions: withProperties reads texts 0 to 4 in the order
 * propertyFields lists them, and cells 0 and 1 of a row as attributeTable fills them. A change of
 * order must be made on both sides.
 */
#include "properties.h"

#include <QSet>

namespace modMisc {

const QString duplicateTip = QStringLiteral("A copy of the selected shape, 10 pixels right and down");

QStringList targetChoices()
{
    return {QStringLiteral("_blank"), QStringLiteral("_self"), QStringLiteral("_parent"), QStringLiteral("_top")};
}

QList<toolkit::FormField> propertyFields(const Shape &shape)
{
    // Copied so that the check below can still run once the shape behind the reference is gone.
    const ShapeKind kind = shape.kind;
    return {
        {QStringLiteral("&Link:"), shape.link, {}, {}},
        {QStringLiteral("&Alternative text:"), shape.alt, {}, {}},
        {QStringLiteral("&Title (tool tip):"), shape.title, {}, {}},
        {QStringLiteral("Tar&get:"), shape.target, targetChoices(), {}},
        {QStringLiteral("&Coordinates:"), coordsText(shape), {},
         [kind](const QString &text) { return readCoords(kind, text).problem; }},
    };
}

toolkit::FormTable attributeTable(const Shape &shape)
{
    toolkit::FormTable table;
    table.label = QStringLiteral("Other att&ributes:");
    table.headings = QStringList({QStringLiteral("Name"), QStringLiteral("Value")});
    for (const AreaAttribute &attribute : shape.attributes)
        table.rows.append(QStringList({attribute.name, attribute.value}));
    table.addCaption = QStringLiteral("A&dd Attribute");
    table.removeCaption = QStringLiteral("Re&move Attribute");
    table.check = [](const QList<QStringList> &rows) {
        QSet<QString> seen;
        for (const QStringList &row : rows) {
            const QString name = row.value(0).trimmed();
            const QString problem = attributeNameProblem(name);
            if (!problem.isEmpty())
                return problem;
            // Compared trimmed and in lower case, so "Rel" followed by " rel " counts as a repeat.
            if (seen.contains(name.toLower()))
                return QLatin1Char('"') + name + QStringLiteral("\" stands twice; an area takes an attribute once.");
            seen.insert(name.toLower());
        }
        return QString();
    };
    return table;
}

Shape withProperties(const Shape &shape, const toolkit::FormAnswer &answer)
{
    Shape changed = shape;
    // A missing index reads as an empty string, so a short answer empties those texts.
    const QStringList &texts = answer.texts;
    changed.link = texts.value(0);
    changed.alt = texts.value(1);
    changed.title = texts.value(2);
    changed.target = texts.value(3);
    const CoordsRead coords = readCoords(shape.kind, texts.value(4));
    if (coords.problem.isEmpty())
        changed = withCoords(changed, coords.coords);
    // The copy still carries the old attributes; without clearing, the answer's rows would be
    // added after them.
    changed.attributes.clear();
    for (const QStringList &row : answer.rows)
        changed.attributes.append(AreaAttribute{row.value(0).trimmed(), row.value(1)});
    return changed;
}

} // namespace modMisc
