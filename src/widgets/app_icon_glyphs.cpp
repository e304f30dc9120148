#include "widgets/app_icon_glyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>

#include <array>
#include <cmath>
#include <numbers>

namespace tavrine {
namespace {

// Glyphs are designed on a 24-unit grid, the size of a standard icon, and scaled to the item.
constexpr qreal kGridUnits = 24.0;
// Stroke width in grid units: reads as a 2-pixel line at the 24-pixel icon size.
constexpr qreal kStrokeUnits = 2.0;

// Each glyph draws on the 24-unit grid with the pen and brush already set to the icon colour.
using GlyphPainter = void (*)(QPainter &);

void drawPower(QPainter &p)
{
    // An open ring with a gap at the top and the switch stroke through it.
    const QRectF ring(4.5, 5.0, 15.0, 15.0);
    constexpr int kGapStartDeg = 60; // the ring leaves a 60-degree gap centred on 12 o'clock
    p.drawArc(ring, (90 + kGapStartDeg / 2) * 16, (360 - kGapStartDeg) * 16);
    p.drawLine(QPointF(12.0, 3.0), QPointF(12.0, 11.5));
}

void drawGlobe(QPainter &p)
{
    p.drawEllipse(QPointF(12.0, 12.0), 9.0, 9.0);
    p.drawEllipse(QPointF(12.0, 12.0), 4.0, 9.0);
    p.drawLine(QPointF(3.0, 12.0), QPointF(21.0, 12.0));
}

void drawGear(QPainter &p)
{
    // Eight square-ish teeth around a ring, with the hub hole in the middle.
    constexpr int kTeeth = 8;
    constexpr qreal kOuterRadius = 9.5;
    constexpr qreal kInnerRadius = 7.0;
    constexpr qreal kToothHalfWidthDeg = 11.0;
    const QPointF centre(12.0, 12.0);
    auto at = [&](qreal radius, qreal degrees) {
        const qreal radians = degrees * std::numbers::pi / 180.0;
        return centre + QPointF(radius * std::cos(radians), radius * std::sin(radians));
    };
    QPainterPath outline;
    for (int tooth = 0; tooth < kTeeth; ++tooth) {
        const qreal middle = tooth * 360.0 / kTeeth;
        const QPointF baseStart = at(kInnerRadius, middle - kToothHalfWidthDeg - 6.0);
        if (tooth == 0)
            outline.moveTo(baseStart);
        else
            outline.lineTo(baseStart);
        outline.lineTo(at(kOuterRadius, middle - kToothHalfWidthDeg));
        outline.lineTo(at(kOuterRadius, middle + kToothHalfWidthDeg));
        outline.lineTo(at(kInnerRadius, middle + kToothHalfWidthDeg + 6.0));
    }
    outline.closeSubpath();
    p.drawPath(outline);
    p.drawEllipse(centre, 3.0, 3.0);
}

void drawClose(QPainter &p)
{
    p.drawLine(QPointF(6.0, 6.0), QPointF(18.0, 18.0));
    p.drawLine(QPointF(18.0, 6.0), QPointF(6.0, 18.0));
}

void drawChevronRight(QPainter &p)
{
    const std::array points{QPointF(9.0, 6.0), QPointF(15.0, 12.0), QPointF(9.0, 18.0)};
    p.drawPolyline(points.data(), int(points.size()));
}

void drawChevronUpDown(QPainter &p)
{
    const std::array up{QPointF(8.0, 9.5), QPointF(12.0, 5.5), QPointF(16.0, 9.5)};
    const std::array down{QPointF(8.0, 14.5), QPointF(12.0, 18.5), QPointF(16.0, 14.5)};
    p.drawPolyline(up.data(), int(up.size()));
    p.drawPolyline(down.data(), int(down.size()));
}

void drawCheckCircle(QPainter &p)
{
    // A filled disc with the check mark cut out, so it reads on any background.
    QPainterPath disc;
    disc.addEllipse(QPointF(12.0, 12.0), 10.0, 10.0);
    QPainterPath check;
    check.moveTo(7.5, 12.5);
    check.lineTo(10.5, 15.5);
    check.lineTo(16.5, 9.0);
    QPainterPathStroker stroker;
    stroker.setWidth(kStrokeUnits);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    p.save();
    p.setBrush(p.pen().color());
    p.setPen(Qt::NoPen);
    p.drawPath(disc.subtracted(stroker.createStroke(check)));
    p.restore();
}

void drawInfo(QPainter &p)
{
    p.drawEllipse(QPointF(12.0, 12.0), 9.0, 9.0);
    p.drawLine(QPointF(12.0, 11.0), QPointF(12.0, 16.5));
    p.save();
    p.setBrush(p.pen().color());
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(12.0, 7.75), 1.25, 1.25);
    p.restore();
}

void drawArrowBack(QPainter &p)
{
    p.drawLine(QPointF(19.0, 12.0), QPointF(5.0, 12.0));
    const std::array head{QPointF(11.0, 6.0), QPointF(5.0, 12.0), QPointF(11.0, 18.0)};
    p.drawPolyline(head.data(), int(head.size()));
}

void drawPerson(QPainter &p)
{
    // A head above the curve of the shoulders.
    p.drawEllipse(QPointF(12.0, 8.0), 3.5, 3.5);
    QPainterPath shoulders;
    shoulders.moveTo(5.0, 20.0);
    shoulders.cubicTo(5.0, 15.5, 8.5, 13.5, 12.0, 13.5);
    shoulders.cubicTo(15.5, 13.5, 19.0, 15.5, 19.0, 20.0);
    p.drawPath(shoulders);
}

void drawPersonOff(QPainter &p)
{
    // The person with a stroke through it: no one is signed in.
    drawPerson(p);
    p.drawLine(QPointF(3.5, 3.5), QPointF(20.5, 20.5));
}

void drawBadge(QPainter &p)
{
    // An identity card: a portrait at the left, two lines of text at the right.
    p.drawRoundedRect(QRectF(2.5, 5.0, 19.0, 14.0), 2.0, 2.0);
    p.drawEllipse(QPointF(8.0, 10.5), 2.0, 2.0);
    QPainterPath shoulders;
    shoulders.moveTo(5.0, 16.0);
    shoulders.cubicTo(5.5, 14.0, 10.5, 14.0, 11.0, 16.0);
    p.drawPath(shoulders);
    p.drawLine(QPointF(14.0, 10.0), QPointF(18.5, 10.0));
    p.drawLine(QPointF(14.0, 14.0), QPointF(17.0, 14.0));
}

void drawCopy(QPainter &p)
{
    // A sheet in front of the corner of another one.
    p.drawRoundedRect(QRectF(9.0, 9.0, 11.5, 11.5), 1.5, 1.5);
    const std::array back{QPointF(15.0, 5.5), QPointF(15.0, 4.5), QPointF(14.0, 3.5),
                          QPointF(5.0, 3.5), QPointF(3.5, 5.0), QPointF(3.5, 14.0),
                          QPointF(4.5, 15.0), QPointF(5.5, 15.0)};
    p.drawPolyline(back.data(), int(back.size()));
}

void drawDevices(QPainter &p)
{
    // A monitor on its stand beside a phone.
    p.drawRoundedRect(QRectF(2.0, 4.5, 12.5, 9.5), 1.5, 1.5);
    p.drawLine(QPointF(8.25, 14.0), QPointF(8.25, 18.5));
    p.drawLine(QPointF(5.0, 18.5), QPointF(11.5, 18.5));
    p.drawRoundedRect(QRectF(16.5, 8.0, 5.5, 11.5), 1.5, 1.5);
}

struct Glyph
{
    QStringView name;
    GlyphPainter draw;
};

// To add an icon: write its draw function above and add one row here.
constexpr std::array kGlyphs{
    Glyph{u"power", drawPower},
    Glyph{u"globe", drawGlobe},
    Glyph{u"gear", drawGear},
    Glyph{u"close", drawClose},
    Glyph{u"chevron-right", drawChevronRight},
    Glyph{u"chevron-up-down", drawChevronUpDown},
    Glyph{u"check-circle", drawCheckCircle},
    Glyph{u"info", drawInfo},
    Glyph{u"arrow-back", drawArrowBack},
    Glyph{u"person", drawPerson},
    Glyph{u"person-off", drawPersonOff},
    Glyph{u"badge", drawBadge},
    Glyph{u"copy", drawCopy},
    Glyph{u"devices", drawDevices},
};

const Glyph *findGlyph(QStringView name)
{
    for (const auto &glyph : kGlyphs) {
        if (glyph.name == name)
            return &glyph;
    }
    return nullptr;
}

} // namespace

void paintAppIcon(QPainter &painter, const QSizeF &size, QStringView name, const QColor &color)
{
    const auto *glyph = findGlyph(name);
    if (!glyph || size.isEmpty())
        return;
    const qreal side = std::min(size.width(), size.height());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate((size.width() - side) / 2.0, (size.height() - side) / 2.0);
    painter.scale(side / kGridUnits, side / kGridUnits);
    painter.setPen(QPen(color, kStrokeUnits, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Strokes by default; filled parts of a glyph take their brush from the pen colour.
    painter.setBrush(Qt::NoBrush);
    glyph->draw(painter);
    painter.restore();
}

bool isKnownAppIcon(QStringView name)
{
    return findGlyph(name) != nullptr;
}

QStringList appIconNames()
{
    QStringList names;
    for (const auto &glyph : kGlyphs)
        names.append(glyph.name.toString());
    return names;
}

} // namespace tavrine
