/*
 * Keeps the glow's colour, radius and blur, and turns each real change into a repaint and a
 * signal; the two lengths also go through resize().
 */
#include "widgets/blurred_disc_item.h"

#include "widgets/blurred_disc.h"

#include <QPainter>

#include <cmath>

namespace tavrine {

BlurredDisc::BlurredDisc(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void BlurredDisc::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
    Q_EMIT colorChanged();
}

void BlurredDisc::setDiscRadius(qreal radius)
{
    if (qFuzzyCompare(radius, m_discRadius))
        return;
    m_discRadius = radius;
    resize();
    Q_EMIT discRadiusChanged();
}

void BlurredDisc::setSigma(qreal sigma)
{
    if (qFuzzyCompare(sigma, m_sigma))
        return;
    m_sigma = sigma;
    resize();
    Q_EMIT sigmaChanged();
}

void BlurredDisc::resize()
{
    // Rounding up before doubling gives an even side: radius 3.5 with sigma 4 reaches 15.5, so the
    // side is 2 * 16 = 32.
    const qreal side = 2.0 * std::ceil(blurredDiscReach(m_discRadius, m_sigma));
    setImplicitSize(side, side);
    // Needed even when the rounded side stays the same, since the blur itself has changed.
    update();
}

void BlurredDisc::paint(QPainter *painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    paintBlurredDisc(*painter, QPointF(width() / 2.0, height() / 2.0), m_discRadius, m_sigma, m_color);
}

} // namespace tavrine
