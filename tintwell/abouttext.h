#pragma once

#include <QString>

// The texts that say who made Tintwell and where to read more, kept in one place.
namespace aboutText {

inline const QString w3cAddress = QStringLiteral("https://www.w3.org/");
inline const QString webAddress = QStringLiteral("https://tintwell.example.org/");
inline const QString mailAddress = QStringLiteral("tintwell@example.org");

// The text of the "Info" message: one paragraph, no line breaks.
inline QString info()
{
    return QStringLiteral("Two documents for understanding")
           + QStringLiteral(" web colors can be downloaded at the W3C")
           + QStringLiteral(" (") + w3cAddress + QStringLiteral(")")
           + QStringLiteral(", the official")
           + QStringLiteral(" HTML4 and CSS2 specifications. This program")
           + QStringLiteral(" is only meant as a tool to be used")
           + QStringLiteral(" additionally to an editor (such as Notepad) if")
           + QStringLiteral(" you already know how the colors work.");
}

// The text of the About window, one item a line.
inline QString aboutBody()
{
    return QStringLiteral("Tintwell, the color picker for web pages\n")
           + QStringLiteral("This program is freeware.\n")
           + QStringLiteral("Web: ") + webAddress + QStringLiteral("\n")
           + QStringLiteral("E-mail: ") + mailAddress;
}

} // namespace aboutText
