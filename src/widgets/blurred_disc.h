#pragma once

// A filled circle softened by a Gaussian blur of standard deviation sigma: the halo of a map
// site and the glow of the connection state dot. Painted as one radial gradient whose stops
// follow the exact profile of a blurred disc, so it needs no off-screen image and no effect.

#include <QColor>
#include <QPointF>

class QPainter;

namespace tavrine {

// How far from the centre the blurred disc is still visible (three sigmas past the edge).
qreal blurredDiscReach(qreal radius, qreal sigma);

// Coverage (0..1) of a disc of `radius` blurred with `sigma`, at `distance` from its centre.
qreal blurredDiscCoverage(qreal radius, qreal sigma, qreal distance);

// Paints the disc in `colour` (its alpha scales the whole disc), blurred with `sigma`.
void paintBlurredDisc(QPainter &painter, QPointF centre, qreal radius, qreal sigma, const QColor &colour);

} // namespace tavrine
