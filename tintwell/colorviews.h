#pragma once

// What every view of the main window shows for one color: the texts of the name fields, the
// nine notation fields and the three summary fields. Nothing here touches a widget.

#include <QLocale>
#include <QString>
#include <QStringList>
#include <array>

namespace colorViews {

struct Texts
{
    QString name;                    // txtRgbName: the first name, or empty
    QString moreNames;               // txtRgbMore: the further names joined by ","
    std::array<QString, 3> bytes;    // red, green, blue: 0 to 255
    std::array<QString, 3> percents; // as 50.19608, in the locale's notation
    std::array<QString, 3> hexes;    // two upper-case digits
    QString byteShow;                // rgb(128,0,255)
    QString percentShow;             // rgb(50%,0%,100%)
    QString hexShow;                 // ="#8000FF"
};

// The texts for the channels red, green, blue (0 to 255) and the color's name list as
// collectColorNames fills it.
Texts texts(int red, int green, int blue, const QStringList &namesOfColor,
            const QLocale &locale = QLocale());

} // namespace colorViews
