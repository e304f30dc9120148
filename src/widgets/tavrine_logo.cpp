/*
 * Paints the mark as eight bracket lines and a dot, leaving the painter's state as it found it.
 */
#include "widgets/tavrine_logo.h"

#include <QColor>
#include <QPainter>

#include <array>

namespace tavrine {

void paintTavrineLogo(QPainter &painter, QSizeF size, QColor dotColour, QColor bracketColour)
{
    using namespace tavrine_logo;
    const qreal w = size.width();
    const qreal h = size.height();
    if (w <= 0.0 || h <= 0.0)
        return;
    // Arm, stroke and dot all scale with the width alone; the height only places the lower
    // brackets and the dot's centre.
    const qreal arm = kArmFraction * w;

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Square caps close each corner into a right angle where its two arms meet.
    painter.setPen(QPen(bracketColour, kStrokeFraction * w, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    const std::array<QLineF, 8> brackets{
        QLineF(0, arm, 0, 0),         QLineF(0, 0, arm, 0),         // top left
        QLineF(w - arm, 0, w, 0),     QLineF(w, 0, w, arm),         // top right
        QLineF(w, h - arm, w, h),     QLineF(w, h, w - arm, h),     // bottom right
        QLineF(arm, h, 0, h),         QLineF(0, h, 0, h - arm),     // bottom left
    };
    painter.drawLines(brackets.data(), int(brackets.size()));

    // With the bracket pen still set, the dot would gain half a stroke all round: at width 100 its
    // radius would be 13.3 + 4.15 instead of 13.3.
    painter.setPen(Qt::NoPen);
    painter.setBrush(dotColour);
    const qreal dotRadius = kDotRadiusFraction * w;
    painter.drawEllipse(QPointF(w / 2.0, h / 2.0), dotRadius, dotRadius);
    painter.restore();
}

} // namespace tavrine
