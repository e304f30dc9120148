#include "widgets/blurred_disc.h"

#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace tavrine {
namespace {

// Beyond three sigmas past the edge the blur adds less than 0.2 % coverage.
constexpr qreal kReachInSigmas = 3.0;
// Gradient stops between the centre and the reach; linear between them is smooth to the eye.
constexpr int kGradientStops = 25;
// Simpson intervals across the disc's radius for one coverage value (even).
constexpr int kIntegrationSteps = 32;

// exp(-x) * I0(x) for x >= 0 (Abramowitz and Stegun 9.8.1 and 9.8.2, error below 2e-7):
// the scaled form keeps large arguments from overflowing.
qreal scaledBesselI0(qreal x)
{
    if (x < 3.75) {
        const qreal t = (x / 3.75) * (x / 3.75);
        const qreal i0 = 1.0
            + t * (3.5156229 + t * (3.0899424 + t * (1.2067492 + t * (0.2659732 + t * (0.0360768 + t * 0.0045813)))));
        return i0 * std::exp(-x);
    }
    const qreal t = 3.75 / x;
    return (0.39894228
            + t * (0.01328592
                   + t * (0.00225319
                          + t * (-0.00157565
                                 + t * (0.00916281
                                        + t * (-0.02057706 + t * (0.02635537 + t * (-0.01647633 + t * 0.00392377))))))))
        / std::sqrt(x);
}

} // namespace

qreal blurredDiscReach(qreal radius, qreal sigma)
{
    return radius + kReachInSigmas * sigma;
}

qreal blurredDiscCoverage(qreal radius, qreal sigma, qreal distance)
{
    if (sigma <= 0.0)
        return distance <= radius ? 1.0 : 0.0;
    // In units of sigma, the disc's coverage at distance r is the integral over its rings:
    //   C(r) = integral_0^R rho * exp(-(r^2 + rho^2) / 2) * I0(r * rho) d rho
    //        = integral_0^R rho * exp(-(r - rho)^2 / 2) * [exp(-r rho) I0(r rho)] d rho.
    const qreal r = distance / sigma;
    const qreal discRadius = radius / sigma;
    const qreal step = discRadius / kIntegrationSteps;
    auto ring = [r](qreal rho) { return rho * std::exp(-0.5 * (r - rho) * (r - rho)) * scaledBesselI0(r * rho); };
    qreal sum = ring(0.0) + ring(discRadius);
    for (int i = 1; i < kIntegrationSteps; ++i)
        sum += (i % 2 == 1 ? 4.0 : 2.0) * ring(i * step);
    return std::clamp(sum * step / 3.0, 0.0, 1.0);
}

void paintBlurredDisc(QPainter &painter, QPointF centre, qreal radius, qreal sigma, const QColor &colour)
{
    const qreal reach = blurredDiscReach(radius, sigma);
    if (reach <= 0.0)
        return;
    QRadialGradient gradient(centre, reach);
    for (int i = 0; i < kGradientStops; ++i) {
        const qreal position = qreal(i) / (kGradientStops - 1);
        QColor stop = colour;
        stop.setAlphaF(colour.alphaF() * blurredDiscCoverage(radius, sigma, position * reach));
        gradient.setColorAt(position, stop);
    }
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawEllipse(centre, reach, reach);
    painter.restore();
}

} // namespace tavrine
