#pragma once

// The scene the editing tests draw: a rectangle, a circle and a triangle, each with its link,
// and the area lines of a map.

#include <QString>
#include <QStringList>

namespace scene {

const QString rect = "<area shape=rect coords=\"10,20,60,60\" href=\"r.html\">";
const QString circle = "<area shape=circle coords=\"120,50,20\" nohref>";
const QString poly = "<area shape=poly coords=\"20,90,80,90,50,130\" href=\"#p\">";

// The lines between the map's start and end tags.
inline QStringList areaLines(const QString &map)
{
    QStringList lines = map.split("\r\n");
    lines.removeFirst();
    lines.removeLast();
    return lines;
}

} // namespace scene
