#pragma once

// The product's mark: four corner brackets, like a viewfinder's, around a solid blue dot.
// Each bracket arm lies on the edge of the square, so half of its stroke (and its square cap)
// falls outside it: the mark is drawn unclipped, see tavrine_logo_item.h.

#include <QColor>
#include <QSizeF>

class QPainter;

namespace tavrine {

namespace tavrine_logo {
inline constexpr qreal kStrokeFraction = 0.083; // of the width
inline constexpr qreal kArmFraction = 0.23;     // of the width, for both arms of a corner
inline constexpr qreal kDotRadiusFraction = 0.133;

// How far the brackets reach beyond each edge of a mark of width `width`.
constexpr qreal overhang(qreal width)
{
    return kStrokeFraction * width / 2.0;
}

// The mark's colours on the light page: ink brackets, an accent-blue dot. On the dark page the
// dark table's ink and accent take their places.
inline constexpr QRgb kBracketRgb = 0x0E1417;
inline constexpr QRgb kDotRgb = 0x163F8F;
} // namespace tavrine_logo

// Draws the mark into the rectangle (0, 0, size) with its origin at the top left. The tray icon
// gives the dot the colour of the connection state instead.
void paintTavrineLogo(QPainter &painter, QSizeF size, QColor dotColour = QColor(tavrine_logo::kDotRgb),
                      QColor bracketColour = QColor(tavrine_logo::kBracketRgb));

} // namespace tavrine
