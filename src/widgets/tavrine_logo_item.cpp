/*
 * Splits the logo into an item that reports the mark's exact size and a child canvas that paints
 * it with room to spare. The item's setters push side, margin and theme into the canvas, which
 * paints from its own copies.
 */
#include "widgets/tavrine_logo_item.h"

#include "theme/palette.h"
#include "widgets/tavrine_logo.h"

#include <QPainter>

#include <cmath>

namespace tavrine {

TavrineLogoCanvas::TavrineLogoCanvas(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void TavrineLogoCanvas::setMark(qreal side, qreal margin)
{
    m_side = side;
    m_margin = margin;
    setPosition(QPointF(-margin, -margin));
    setSize(QSizeF(side + 2 * margin, side + 2 * margin));
    update();
}

void TavrineLogoCanvas::setDark(bool dark)
{
    m_dark = dark;
    update();
}

void TavrineLogoCanvas::paint(QPainter *painter)
{
    // Cancels the canvas's negative position, so the mark's origin lands on the parent's top left
    // corner.
    painter->translate(m_margin, m_margin);
    const auto &table = palette(m_dark ? ColourScheme::dark : ColourScheme::light);
    paintTavrineLogo(*painter, QSizeF(m_side, m_side), table.colour(ColourRole::accent), table.colour(ColourRole::ink));
}

TavrineLogo::TavrineLogo(QQuickItem *parent)
    : QQuickItem(parent)
    , m_canvas(new TavrineLogoCanvas(this))
{
}

void TavrineLogo::setSize(qreal size)
{
    if (qFuzzyCompare(size, m_size))
        return;
    m_size = size;
    setImplicitSize(size, size);
    layoutCanvas();
    Q_EMIT sizeChanged();
}

void TavrineLogo::setDark(bool dark)
{
    if (dark == m_dark)
        return;
    m_dark = dark;
    m_canvas->setDark(dark);
    Q_EMIT darkChanged();
}

void TavrineLogo::layoutCanvas()
{
    // One whole pixel beyond the overhang leaves room for the antialiased edge.
    const qreal margin = std::ceil(tavrine_logo::overhang(m_size)) + 1.0;
    // For size 26 the overhang is 1.079, so the margin is 2 + 1 = 3 and the canvas is 32 wide,
    // placed at (-3, -3).
    m_canvas->setMark(m_size, margin);
}

} // namespace tavrine
