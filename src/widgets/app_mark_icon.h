#pragma once

// The logo mark as an application icon: the mark (tavrine_logo.h) centred on a white tile with
// rounded corners, so it reads on light and dark panels alike. The same drawing is available
// as pixels (tray icon, the PNG sizes of the desktop icon theme) and as SVG text (the scalable
// desktop icon); both come from the mark's own proportions.

#include <QColor>
#include <QImage>
#include <QString>

namespace tavrine::app_mark_icon {

// Of the icon's side.
inline constexpr qreal kTileMarginFraction = 0.04;
inline constexpr qreal kTileRadiusFraction = 0.22;
inline constexpr qreal kMarkFraction = 0.56;
inline constexpr QRgb kTileRgb = 0xFFFFFF;
inline constexpr QRgb kTileBorderRgb = 0xD8DCDD;

// A square icon of `side` pixels with the mark's dot in `dotColour`.
QImage paint(int side, QColor dotColour);
// The scalable icon, drawn on a 256-unit square with the mark's own dot colour.
QString svg();

} // namespace tavrine::app_mark_icon
