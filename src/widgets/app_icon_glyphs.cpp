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

// Small filled dots (eyes, indicator lights, the point of a question mark or of an "i") take the
// pen colour as their fill.
void fillDot(QPainter &p, const QPointF &centre, qreal radius)
{
    p.save();
    p.setBrush(p.pen().color());
    p.setPen(Qt::NoPen);
    p.drawEllipse(centre, radius, radius);
    p.restore();
}

void drawAndroid(QPainter &p)
{
    // The robot: a domed head with two antennae and eyes, the body, arms and legs.
    QPainterPath head;
    head.moveTo(6.0, 10.0);
    head.arcTo(QRectF(6.0, 4.0, 12.0, 12.0), 180.0, -180.0);
    head.closeSubpath();
    p.drawPath(head);
    p.drawLine(QPointF(8.8, 5.3), QPointF(7.3, 2.8));
    p.drawLine(QPointF(15.2, 5.3), QPointF(16.7, 2.8));
    fillDot(p, QPointF(9.6, 7.8), 0.9);
    fillDot(p, QPointF(14.4, 7.8), 0.9);
    p.drawRoundedRect(QRectF(6.0, 12.0, 12.0, 6.5), 1.5, 1.5);
    p.drawLine(QPointF(3.0, 12.5), QPointF(3.0, 17.0));
    p.drawLine(QPointF(21.0, 12.5), QPointF(21.0, 17.0));
    p.drawLine(QPointF(9.5, 18.5), QPointF(9.5, 21.5));
    p.drawLine(QPointF(14.5, 18.5), QPointF(14.5, 21.5));
}

void drawPhone(QPainter &p)
{
    // A handset seen from the front, with the home bar at the bottom.
    p.drawRoundedRect(QRectF(6.5, 2.5, 11.0, 19.0), 2.0, 2.0);
    p.drawLine(QPointF(10.5, 18.0), QPointF(13.5, 18.0));
}

void drawComputer(QPainter &p)
{
    // A desktop computer: a small screen on its stand beside the tower with its drive slot.
    p.drawRoundedRect(QRectF(2.0, 5.0, 11.5, 9.0), 1.5, 1.5);
    p.drawLine(QPointF(7.75, 14.0), QPointF(7.75, 18.5));
    p.drawLine(QPointF(4.5, 18.5), QPointF(11.0, 18.5));
    p.drawRoundedRect(QRectF(16.0, 3.5, 6.0, 16.5), 1.0, 1.0);
    p.drawLine(QPointF(18.0, 7.0), QPointF(20.0, 7.0));
}

void drawMonitor(QPainter &p)
{
    // A wide desktop monitor on a stand.
    p.drawRoundedRect(QRectF(2.5, 3.5, 19.0, 13.0), 1.5, 1.5);
    p.drawLine(QPointF(12.0, 16.5), QPointF(12.0, 20.5));
    p.drawLine(QPointF(7.5, 20.5), QPointF(16.5, 20.5));
}

void drawLaptop(QPainter &p)
{
    // An open laptop: the screen above a deck that widens towards the front.
    p.drawRoundedRect(QRectF(4.5, 4.5, 15.0, 10.5), 1.5, 1.5);
    const std::array deck{QPointF(4.5, 15.0), QPointF(2.0, 19.0), QPointF(22.0, 19.0), QPointF(19.5, 15.0)};
    p.drawPolyline(deck.data(), int(deck.size()));
}

void drawDeviceUnknown(QPainter &p)
{
    // A handset with a question mark on its screen: a device of a platform not known here.
    p.drawRoundedRect(QRectF(5.5, 2.0, 13.0, 20.0), 2.0, 2.0);
    QPainterPath hook;
    hook.moveTo(9.5, 9.0);
    hook.arcTo(QRectF(9.5, 6.5, 5.0, 5.0), 180.0, -270.0);
    hook.lineTo(12.0, 13.5);
    p.drawPath(hook);
    fillDot(p, QPointF(12.0, 17.0), 1.1);
}

// An arc of a circle around the centre with an open arrowhead at its end. Angles are in degrees,
// counter-clockwise from 3 o'clock as in QPainter; a negative sweep runs clockwise.
void drawArcArrow(QPainter &p, QPointF centre, qreal radius, qreal startDeg, qreal sweepDeg)
{
    constexpr qreal kHeadArmUnits = 3.5; // long enough to read as a head at 18 px, short of the other arc
    const QRectF circle(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    QPainterPath arc;
    arc.arcMoveTo(circle, startDeg);
    arc.arcTo(circle, startDeg, sweepDeg);

    auto onCircle = [&](qreal degrees) {
        const qreal radians = degrees * std::numbers::pi / 180.0;
        return centre + QPointF(radius * std::cos(radians), -radius * std::sin(radians));
    };
    // The head points along the chord of the arc's last stretch rather than its tangent, so that
    // neither arm lies along the curve and both stay visible.
    constexpr qreal kHeadChordDeg = 30.0;
    const qreal endDeg = startDeg + sweepDeg;
    const QPointF tip = onCircle(endDeg);
    const QPointF chord = tip - onCircle(endDeg - std::copysign(kHeadChordDeg, sweepDeg));
    const QPointF ahead = chord / std::hypot(chord.x(), chord.y());
    const qreal armRadians = std::numbers::pi / 4.0;
    auto arm = [&](qreal side) {
        const qreal c = std::cos(armRadians), s = side * std::sin(armRadians);
        const QPointF back(-ahead.x(), -ahead.y());
        return tip + kHeadArmUnits * QPointF(back.x() * c - back.y() * s, back.x() * s + back.y() * c);
    };
    arc.moveTo(arm(1.0));
    arc.lineTo(tip);
    arc.lineTo(arm(-1.0));
    // One path for arc and head: where they overlap the edge pixels are not blended twice.
    p.drawPath(arc);
}

QPainterPath shieldOutline()
{
    QPainterPath shield;
    shield.moveTo(12.0, 2.5);
    shield.lineTo(19.5, 5.5);
    shield.lineTo(19.5, 11.0);
    shield.cubicTo(19.5, 15.8, 16.3, 19.9, 12.0, 21.5);
    shield.cubicTo(7.7, 19.9, 4.5, 15.8, 4.5, 11.0);
    shield.lineTo(4.5, 5.5);
    shield.closeSubpath();
    return shield;
}

void drawShield(QPainter &p)
{
    p.drawPath(shieldOutline());
}

void drawShieldInfo(QPainter &p)
{
    // The shield with an "i" in it: what the protection does.
    p.drawPath(shieldOutline());
    p.drawLine(QPointF(12.0, 11.0), QPointF(12.0, 15.5));
    fillDot(p, QPointF(12.0, 7.75), 1.25);
}

void drawSync(QPainter &p)
{
    // Two arrows chasing each other round a circle.
    const QPointF centre(12.0, 12.0);
    constexpr qreal kRadius = 7.5;
    drawArcArrow(p, centre, kRadius, 165.0, -130.0);
    drawArcArrow(p, centre, kRadius, -15.0, -130.0);
}

void drawRefresh(QPainter &p)
{
    // A circle open at the upper right, its end turned into an arrowhead pointing clockwise.
    drawArcArrow(p, QPointF(12.0, 12.0), 8.0, -5.0, -310.0);
}

void drawDns(QPainter &p)
{
    // Two rack servers stacked, each with its status light.
    p.drawRoundedRect(QRectF(3.5, 4.0, 17.0, 6.5), 1.5, 1.5);
    p.drawRoundedRect(QRectF(3.5, 13.5, 17.0, 6.5), 1.5, 1.5);
    fillDot(p, QPointF(7.5, 7.25), 1.25);
    fillDot(p, QPointF(7.5, 16.75), 1.25);
}

void drawLockBody(QPainter &p)
{
    p.drawRoundedRect(QRectF(5.0, 10.0, 14.0, 11.0), 2.0, 2.0);
    QPainterPath shackle;
    shackle.moveTo(8.0, 10.0);
    shackle.lineTo(8.0, 7.0);
    shackle.arcTo(QRectF(8.0, 3.0, 8.0, 8.0), 180.0, -180.0);
    shackle.lineTo(16.0, 10.0);
    p.drawPath(shackle);
}

void drawLock(QPainter &p)
{
    drawLockBody(p);
    fillDot(p, QPointF(12.0, 15.5), 1.5);
}

void drawLockPlus(QPainter &p)
{
    // The padlock with a plus on its body in place of the keyhole: stronger encryption.
    drawLockBody(p);
    p.drawLine(QPointF(9.5, 15.5), QPointF(14.5, 15.5));
    p.drawLine(QPointF(12.0, 13.0), QPointF(12.0, 18.0));
}

void drawPersonAdd(QPainter &p)
{
    // The person moved right to make room for a plus at the left.
    p.save();
    p.translate(3.0, 0.0);
    drawPerson(p);
    p.restore();
    p.drawLine(QPointF(2.0, 10.0), QPointF(8.0, 10.0));
    p.drawLine(QPointF(5.0, 7.0), QPointF(5.0, 13.0));
}

void drawLogout(QPainter &p)
{
    // An arrow leaving through the open side of a door frame.
    QPainterPath frame;
    frame.moveTo(10.0, 4.0);
    frame.lineTo(6.0, 4.0);
    frame.quadTo(4.0, 4.0, 4.0, 6.0);
    frame.lineTo(4.0, 18.0);
    frame.quadTo(4.0, 20.0, 6.0, 20.0);
    frame.lineTo(10.0, 20.0);
    p.drawPath(frame);
    p.drawLine(QPointF(9.5, 12.0), QPointF(20.0, 12.0));
    const std::array head{QPointF(16.0, 8.0), QPointF(20.0, 12.0), QPointF(16.0, 16.0)};
    p.drawPolyline(head.data(), int(head.size()));
}

void drawDownload(QPainter &p)
{
    // An arrow coming down into an open tray.
    p.drawLine(QPointF(12.0, 3.5), QPointF(12.0, 14.5));
    const std::array head{QPointF(7.5, 10.0), QPointF(12.0, 14.5), QPointF(16.5, 10.0)};
    p.drawPolyline(head.data(), int(head.size()));
    const std::array tray{QPointF(4.0, 15.0), QPointF(4.0, 20.0), QPointF(20.0, 20.0), QPointF(20.0, 15.0)};
    p.drawPolyline(tray.data(), int(tray.size()));
}

void drawBug(QPainter &p)
{
    // A beetle from above: head with feelers, an oval body split by its wings, three legs a side.
    p.drawEllipse(QPointF(12.0, 14.5), 5.0, 6.0);
    QPainterPath head;
    head.moveTo(9.0, 9.6);
    head.cubicTo(9.0, 5.6, 15.0, 5.6, 15.0, 9.6);
    p.drawPath(head);
    p.drawLine(QPointF(10.5, 6.5), QPointF(9.0, 4.0));
    p.drawLine(QPointF(13.5, 6.5), QPointF(15.0, 4.0));
    p.drawLine(QPointF(12.0, 11.5), QPointF(12.0, 20.5));
    for (const qreal side : {-1.0, 1.0}) {
        p.drawLine(QPointF(12.0 + side * 5.0, 14.5), QPointF(12.0 + side * 8.5, 14.5));
        p.drawLine(QPointF(12.0 + side * 4.4, 11.0), QPointF(12.0 + side * 8.0, 9.5));
        p.drawLine(QPointF(12.0 + side * 4.4, 18.0), QPointF(12.0 + side * 8.0, 19.5));
    }
}

void drawLightbulb(QPainter &p)
{
    // A round bulb narrowing to its neck, with the screw base below.
    constexpr qreal kBulbRadius = 6.5;
    const QRectF bulb(12.0 - kBulbRadius, 9.0 - kBulbRadius, 2 * kBulbRadius, 2 * kBulbRadius);
    // The neck leaves the circle 3 units either side of the centre line, about 62 degrees below level.
    const qreal neckDeg = std::acos(3.0 / kBulbRadius) * 180.0 / std::numbers::pi;
    QPainterPath outline;
    outline.moveTo(9.0, 17.0);
    outline.arcTo(bulb, 180.0 + neckDeg, -(180.0 + 2 * neckDeg));
    outline.lineTo(15.0, 17.0);
    outline.closeSubpath();
    p.drawPath(outline);
    p.drawLine(QPointF(9.5, 20.5), QPointF(14.5, 20.5));
}

void drawMail(QPainter &p)
{
    // An envelope with its flap folded down.
    p.drawRoundedRect(QRectF(3.0, 5.0, 18.0, 14.0), 2.0, 2.0);
    const std::array flap{QPointF(4.0, 7.5), QPointF(12.0, 13.0), QPointF(20.0, 7.5)};
    p.drawPolyline(flap.data(), int(flap.size()));
}

void drawDocument(QPainter &p)
{
    // A sheet with its top right corner folded over and two lines of text.
    const std::array sheet{QPointF(14.0, 3.0), QPointF(5.0, 3.0), QPointF(5.0, 21.0),
                           QPointF(19.0, 21.0), QPointF(19.0, 8.0), QPointF(14.0, 3.0)};
    p.drawPolyline(sheet.data(), int(sheet.size()));
    const std::array fold{QPointF(14.0, 3.0), QPointF(14.0, 8.0), QPointF(19.0, 8.0)};
    p.drawPolyline(fold.data(), int(fold.size()));
    p.drawLine(QPointF(8.5, 12.5), QPointF(15.5, 12.5));
    p.drawLine(QPointF(8.5, 16.5), QPointF(15.5, 16.5));
}

void drawLogin(QPainter &p)
{
    // An arrow entering through the open side of a door frame: the logout glyph turned round.
    QPainterPath frame;
    frame.moveTo(14.0, 4.0);
    frame.lineTo(18.0, 4.0);
    frame.quadTo(20.0, 4.0, 20.0, 6.0);
    frame.lineTo(20.0, 18.0);
    frame.quadTo(20.0, 20.0, 18.0, 20.0);
    frame.lineTo(14.0, 20.0);
    p.drawPath(frame);
    p.drawLine(QPointF(4.0, 12.0), QPointF(14.5, 12.0));
    const std::array head{QPointF(10.5, 8.0), QPointF(14.5, 12.0), QPointF(10.5, 16.0)};
    p.drawPolyline(head.data(), int(head.size()));
}

void drawFolder(QPainter &p)
{
    // A folder with its tab at the top left.
    QPainterPath outline;
    outline.moveTo(3.0, 7.0);
    outline.quadTo(3.0, 5.0, 5.0, 5.0);
    outline.lineTo(9.5, 5.0);
    outline.lineTo(11.5, 7.5);
    outline.lineTo(19.0, 7.5);
    outline.quadTo(21.0, 7.5, 21.0, 9.5);
    outline.lineTo(21.0, 17.0);
    outline.quadTo(21.0, 19.0, 19.0, 19.0);
    outline.lineTo(5.0, 19.0);
    outline.quadTo(3.0, 19.0, 3.0, 17.0);
    outline.closeSubpath();
    p.drawPath(outline);
    p.drawLine(QPointF(3.0, 10.5), QPointF(21.0, 10.5));
}

void drawContrast(QPainter &p)
{
    // A circle, its right half filled: light and dark.
    p.drawEllipse(QPointF(12.0, 12.0), 9.0, 9.0);
    QPainterPath half;
    half.moveTo(12.0, 3.0);
    half.arcTo(QRectF(3.0, 3.0, 18.0, 18.0), 90.0, -180.0);
    half.closeSubpath();
    p.save();
    p.setBrush(p.pen().color());
    p.setPen(Qt::NoPen);
    p.drawPath(half);
    p.restore();
}

void drawLanguage(QPainter &p)
{
    // A speech bubble holding the letter A: the words the app speaks.
    QPainterPath bubble;
    bubble.addRoundedRect(QRectF(3.0, 4.0, 18.0, 13.0), 2.5, 2.5);
    p.drawPath(bubble);
    p.drawLine(QPointF(8.0, 17.0), QPointF(7.0, 21.0));
    p.drawLine(QPointF(7.0, 21.0), QPointF(12.0, 17.0));
    p.drawLine(QPointF(9.0, 14.0), QPointF(12.0, 7.0));
    p.drawLine(QPointF(12.0, 7.0), QPointF(15.0, 14.0));
    p.drawLine(QPointF(10.3, 11.5), QPointF(13.7, 11.5));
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
    Glyph{u"android", drawAndroid},
    Glyph{u"phone", drawPhone},
    Glyph{u"computer", drawComputer},
    Glyph{u"monitor", drawMonitor},
    Glyph{u"laptop", drawLaptop},
    Glyph{u"device-unknown", drawDeviceUnknown},
    Glyph{u"shield", drawShield},
    Glyph{u"sync", drawSync},
    Glyph{u"dns", drawDns},
    Glyph{u"lock", drawLock},
    Glyph{u"lock-plus", drawLockPlus},
    Glyph{u"person-add", drawPersonAdd},
    Glyph{u"person-outline", drawPerson},
    Glyph{u"logout", drawLogout},
    Glyph{u"refresh", drawRefresh},
    Glyph{u"download", drawDownload},
    Glyph{u"bug", drawBug},
    Glyph{u"lightbulb", drawLightbulb},
    Glyph{u"mail", drawMail},
    Glyph{u"document", drawDocument},
    Glyph{u"shield-info", drawShieldInfo},
    Glyph{u"login", drawLogin},
    Glyph{u"folder", drawFolder},
    Glyph{u"contrast", drawContrast},
    Glyph{u"language", drawLanguage},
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
