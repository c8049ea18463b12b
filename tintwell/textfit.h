#pragma once

// Texts wider than their control: narrowed while they stay legible, and whole in the tool tip.

#include <QFont>
#include <QString>

class QLabel;
class QLineEdit;

namespace textFit {

// The narrowest stretch a field's text is given; below it, the letters run into each other.
constexpr int legibleStretch = QFont::Condensed;

// The stretch, from 100 down to minimumStretch, at which text fits room pixels in font:
// 100 when it fits as it is, minimumStretch when even that is too wide.
int fittingStretch(const QFont &font, const QString &text, int room, int minimumStretch);

// A sample caption is narrowed until it fits its label, down to half its width, before the label
// is first drawn.
void fitCaption(QLabel *label);

// From now on, whenever the field's text changes, it is narrowed to fit where that keeps it
// legible, and the tool tip holds the whole text whenever it is wider than the field.
void keepFitted(QLineEdit *field);

} // namespace textFit
