/*
 * Draws the logo mark on a rounded, bordered tile, once as pixels and once as SVG text. Both take
 * their tile and mark geometry from layoutFor, so a proportion changed there moves them together.
 * The raster path hands the mark to paintTavrineLogo, while svg() rebuilds brackets and dot from
 * the same tavrine_logo fractions, so a change to that painter's shapes has to be repeated here.
 */
#include "widgets/app_mark_icon.h"

#include "widgets/tavrine_logo.h"

#include <QPainter>
#include <QPainterPath>

namespace tavrine::app_mark_icon {

namespace {

struct Layout
{
    QRectF tile;
    qreal tileRadius = 0;
    qreal border = 0;
    QPointF markOrigin;
    qreal markSide = 0;
};

Layout layoutFor(qreal side)
{
    Layout layout;
    layout.border = std::max<qreal>(1.0, side / 128.0);
    // The pen straddles the rectangle's edge, so half the border joins the margin to keep the
    // stroke's outer edge at 4 % of the side. For side 256 the border is 2, the margin 10.24 + 1 =
    // 11.24 and the tile 233.52 wide.
    const qreal margin = kTileMarginFraction * side + layout.border / 2.0;
    layout.tile = QRectF(margin, margin, side - 2 * margin, side - 2 * margin);
    layout.tileRadius = kTileRadiusFraction * side;
    layout.markSide = kMarkFraction * side;
    const qreal offset = (side - layout.markSide) / 2.0;
    layout.markOrigin = QPointF(offset, offset);
    return layout;
}

// QString::number ignores the locale, so the decimal separator is a point everywhere, as SVG
// needs.
QString number(qreal value)
{
    return QString::number(value, 'f', 2);
}

} // namespace

QImage paint(int side, QColor dotColour)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels; without this the corners outside the tile would
    // show garbage.
    image.fill(Qt::transparent);
    const auto layout = layoutFor(side);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(kTileBorderRgb), layout.border));
    painter.setBrush(QColor(kTileRgb));
    painter.drawRoundedRect(layout.tile, layout.tileRadius, layout.tileRadius);
    painter.translate(layout.markOrigin);
    paintTavrineLogo(painter, QSizeF(layout.markSide, layout.markSide), dotColour);
    return image;
}

QString svg()
{
    constexpr qreal kSide = 256;
    const auto layout = layoutFor(kSide);
    const qreal w = layout.markSide;
    const qreal arm = tavrine_logo::kArmFraction * w;
    const qreal x0 = layout.markOrigin.x();
    const qreal y0 = layout.markOrigin.y();
    const auto point = [&](qreal x, qreal y) { return number(x0 + x) + QLatin1Char(' ') + number(y0 + y); };
    // Each corner is one bracket: both arms as one line, so the miter closes the corner as the
    // painter's square caps do.
    const QString brackets = QStringLiteral("M%1 L%2 L%3 M%4 L%5 L%6 M%7 L%8 L%9 M%10 L%11 L%12")
                                 .arg(point(0, arm), point(0, 0), point(arm, 0))
                                 .arg(point(w - arm, 0), point(w, 0), point(w, arm))
                                 .arg(point(w, w - arm), point(w, w), point(w - arm, w))
                                 .arg(point(arm, w), point(0, w), point(0, w - arm));
    // QColor(QRgb) ignores the alpha byte, so constants written without one still come out opaque.
    const auto colour = [](QRgb rgb) { return QColor(rgb).name(QColor::HexRgb).toUpper(); };
    // The circle's literal counts its places from %1 again, because its .arg() binds before the +.
    return QStringLiteral(
               "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 256 256\">\n"
               "  <rect x=\"%1\" y=\"%1\" width=\"%2\" height=\"%2\" rx=\"%3\" fill=\"%4\" stroke=\"%5\" "
               "stroke-width=\"%6\"/>\n"
               "  <path d=\"%7\" fill=\"none\" stroke=\"%8\" stroke-width=\"%9\" stroke-linecap=\"square\" "
               "stroke-linejoin=\"miter\"/>\n")
               .arg(number(layout.tile.x()), number(layout.tile.width()), number(layout.tileRadius),
                    colour(kTileRgb), colour(kTileBorderRgb), number(layout.border))
               .arg(brackets, colour(tavrine_logo::kBracketRgb), number(tavrine_logo::kStrokeFraction * w))
           + QStringLiteral("  <circle cx=\"%1\" cy=\"%1\" r=\"%2\" fill=\"%3\"/>\n</svg>\n")
                 .arg(number(kSide / 2), number(tavrine_logo::kDotRadiusFraction * w), colour(tavrine_logo::kDotRgb));
}

} // namespace tavrine::app_mark_icon
