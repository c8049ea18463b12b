#pragma once

// Link colors that pass: the nearest color of a link's own OKLCH hue, the least change of
// lightness first and then of chroma, inside sRGB, that stands 4.5:1 against the background
// and 3:1 against the text around it. Nothing here touches a widget.

#include "colortables.h"

#include <optional>

namespace linkColors {

using Rgb = colorTables::PaletteColor;

// 4.5:1 on the background and 3:1 beside the text.
bool passes(const Rgb &link, const Rgb &text, const Rgb &back);

// The nearest passing color of the hue of link: link itself when it passes already, none when
// no color of that hue passes beside this text on this background.
std::optional<Rgb> nearestLink(const Rgb &link, const Rgb &text, const Rgb &back);

struct Room
{
    Rgb text;
    Rgb link;
    Rgb vlink;
};

// For a text and background too close for any link: the nearest text color of the text's hue
// that passes 4.5:1 on the background and leaves room for both links, with the nearest links
// beside it. None when no text color of that hue does.
std::optional<Room> nearestRoom(const Rgb &text, const Rgb &back, const Rgb &link, const Rgb &vlink);

struct Suggestion
{
    // Links: new links beside the text as it is (or the links themselves when they pass);
    // Text: no link of those hues passes, and colors holds the text that makes room with its
    // links; None: no text of its hue makes room either.
    enum Kind { Links, Text, None };
    Kind kind = None;
    Room colors;
};

// What "Suggest Link Colors" offers for these four colors.
Suggestion suggest(const Rgb &text, const Rgb &back, const Rgb &link, const Rgb &vlink);

} // namespace linkColors
