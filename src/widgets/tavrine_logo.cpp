#include "widgets/tavrine_logo.h"

#include <QColor>
#include <QPainter>

#include <array>

namespace tavrine {

namespace {
const QColor kBracketColour(0x0E, 0x14, 0x17);
const QColor kDotColour(0x16, 0x3F, 0x8F);
} // namespace

void paintTavrineLogo(QPainter &painter, QSizeF size)
{
    using namespace tavrine_logo;
    const qreal w = size.width();
    const qreal h = size.height();
    if (w <= 0.0 || h <= 0.0)
        return;
    const qreal arm = kArmFraction * w;

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Square caps close each corner into a right angle where its two arms meet.
    painter.setPen(QPen(kBracketColour, kStrokeFraction * w, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    const std::array<QLineF, 8> brackets{
        QLineF(0, arm, 0, 0),         QLineF(0, 0, arm, 0),         // top left
        QLineF(w - arm, 0, w, 0),     QLineF(w, 0, w, arm),         // top right
        QLineF(w, h - arm, w, h),     QLineF(w, h, w - arm, h),     // bottom right
        QLineF(arm, h, 0, h),         QLineF(0, h, 0, h - arm),     // bottom left
    };
    painter.drawLines(brackets.data(), int(brackets.size()));

    painter.setPen(Qt::NoPen);
    painter.setBrush(kDotColour);
    const qreal dotRadius = kDotRadiusFraction * w;
    painter.drawEllipse(QPointF(w / 2.0, h / 2.0), dotRadius, dotRadius);
    painter.restore();
}

} // namespace tavrine
