#include "widgets/world_map.h"

#include "widgets/blurred_disc.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace tavrine {

namespace world_map {
namespace {

// All sizes in virtual units, multiplied by the horizontal scale when drawn.
constexpr qreal kGraticuleWidth = 0.5;
constexpr double kMeridianStepDegrees = 30.0;
constexpr std::array kParallels{60.0, 30.0, 0.0, -30.0, -60.0};
constexpr qreal kLandDotRadius = 3.2;
constexpr qreal kLandColumnSpacing = 20.0; // 5 degrees of longitude
constexpr qreal kSiteRadius = 4.0;
constexpr qreal kActiveSiteRadius = 5.0;
constexpr qreal kCentreRadius = 2.0;
constexpr qreal kHaloRadius = 16.0;
constexpr qreal kHaloSigma = 8.0;
constexpr qreal kHaloOpacity = 0.14;
constexpr qreal kLabelFontSize = 11.0;
constexpr qreal kLabelLetterSpacing = 1.4; // not scaled: a property of the type, not the map
constexpr qreal kLabelOffset = 10.0;
constexpr qreal kLabelBorderWidth = 0.8;
// The label box's margin and corner radius stay in device units at every scale.
constexpr qreal kLabelBoxMargin = 2.0;
constexpr qreal kLabelBoxRadius = 2.0;

// Tap search: how near a site a tap must land (virtual units) and how near a location must
// lie to that site (degrees) to be picked through it.
constexpr qreal kTapReach = 25.0;
constexpr double kSiteCatchmentDegrees = 5.0;
// A site lights up for a selected location closer than this in latitude and in longitude.
constexpr double kActiveSiteDegrees = 2.0;

// Small filled circles are drawn as polygons fine enough to be indistinguishable from the
// painter's own ellipses (at most this far off the true circle, in device pixels) and about
// four times faster: the map draws nearly a thousand of them per repaint.
constexpr qreal kCircleToleranceDevicePx = 0.05;
constexpr int kMinCircleVertices = 8;

// The outline of one circle radius, moved to each centre in turn.
class CircleOutline
{
public:
    CircleOutline(const QPainter &painter, qreal radius)
    {
        const qreal deviceScale = std::max(std::abs(painter.deviceTransform().m11()), 1e-6);
        const qreal deviceRadius = radius * deviceScale;
        int vertices = kMinCircleVertices;
        if (deviceRadius > kCircleToleranceDevicePx) {
            const qreal step = 2.0 * std::acos(1.0 - kCircleToleranceDevicePx / deviceRadius);
            vertices = std::max(kMinCircleVertices, int(std::ceil(2.0 * M_PI / step)));
        }
        m_offsets.resize(vertices);
        m_points.resize(vertices);
        for (int i = 0; i < vertices; ++i) {
            const qreal angle = 2.0 * M_PI * i / vertices;
            m_offsets[i] = QPointF(radius * std::cos(angle), radius * std::sin(angle));
        }
    }

    // Fills the circle at `centre` with the painter's brush.
    void fill(QPainter &painter, QPointF centre)
    {
        for (size_t i = 0; i < m_offsets.size(); ++i)
            m_points[i] = centre + m_offsets[i];
        painter.drawConvexPolygon(m_points.data(), int(m_points.size()));
    }

private:
    std::vector<QPointF> m_offsets;
    std::vector<QPointF> m_points;
};

struct Scale
{
    qreal x;
    qreal y;
};

Scale scaleFor(QSizeF size)
{
    return {size.width() / kVirtualWidth, size.height() / kVirtualHeight};
}

void paintGraticule(QPainter &painter, QSizeF size, Scale scale, const MapColours &colours)
{
    painter.setPen(QPen(colours.graticule, kGraticuleWidth * scale.x));
    for (double longitude = -180.0; longitude <= 180.0; longitude += kMeridianStepDegrees) {
        const qreal x = projectX(longitude) * scale.x;
        painter.drawLine(QPointF(x, 0.0), QPointF(x, size.height()));
    }
    for (const double latitude : kParallels) {
        const qreal y = projectY(latitude) * scale.y;
        painter.drawLine(QPointF(0.0, y), QPointF(size.width(), y));
    }
}

void paintLand(QPainter &painter, Scale scale, const MapColours &colours)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(colours.land);
    CircleOutline dot(painter, kLandDotRadius * scale.x);
    for (int row = 0; row < kLandRows; ++row) {
        const qreal y = projectY(kLandTopLatitude - kLandRowStepDegrees * row) * scale.y;
        for (const auto &span : landRow(row)) {
            for (int column = span.first; column <= span.last; ++column)
                dot.fill(painter, QPointF(kLandColumnSpacing * column * scale.x, y));
        }
    }
}

QFont labelFont(const QPaintDevice &device, Scale scale)
{
    QFont font(QStringLiteral("JetBrains Mono"));
    // Point size, because pixel sizes are whole numbers; the device's resolution turns it back
    // into kLabelFontSize * scale pixels.
    font.setPointSizeF(kLabelFontSize * scale.x * 72.0 / device.logicalDpiY());
    font.setWeight(QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, kLabelLetterSpacing);
    font.setHintingPreference(QFont::PreferNoHinting); // keeps fractional sizes in proportion
    return font;
}

void paintLabel(QPainter &painter, QPointF site, Scale scale, const Site &data, const MapColours &colours)
{
    const QString text = QLatin1Char(' ') + QString::fromLatin1(data.code.data(), qsizetype(data.code.size()))
        + QLatin1Char(' ');
    const QFont font = labelFont(*painter.device(), scale);
    const QFontMetricsF metrics(font, painter.device());
    const qreal width = metrics.horizontalAdvance(text);
    const qreal height = metrics.height();
    const QPointF textTopLeft(site.x() + kLabelOffset * scale.x, site.y() - height / 2.0);

    const QRectF box(textTopLeft.x() - kLabelBoxMargin, textTopLeft.y() - kLabelBoxMargin,
                     width + 2 * kLabelBoxMargin, height + 2 * kLabelBoxMargin);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colours.background);
    painter.drawRoundedRect(box, kLabelBoxRadius, kLabelBoxRadius);
    painter.setPen(QPen(colours.graticule, kLabelBorderWidth * scale.x));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(box, kLabelBoxRadius, kLabelBoxRadius);

    painter.setFont(font);
    painter.setPen(colours.label);
    painter.drawText(QPointF(textTopLeft.x(), textTopLeft.y() + metrics.ascent()), text);
}

// The three circle sizes of a site, outlined once per repaint.
struct SiteOutlines
{
    SiteOutlines(const QPainter &painter, Scale scale)
        : dot(painter, kSiteRadius * scale.x)
        , activeDot(painter, kActiveSiteRadius * scale.x)
        , centre(painter, kCentreRadius * scale.x)
    {
    }
    CircleOutline dot;
    CircleOutline activeDot;
    CircleOutline centre;
};

void paintSite(QPainter &painter, SiteOutlines &outlines, const Site &site, QSizeF size, Scale scale, bool active,
               const MapColours &colours)
{
    const QPointF centre = sitePosition(site, size);
    if (active) {
        QColor halo = colours.site;
        halo.setAlphaF(kHaloOpacity);
        paintBlurredDisc(painter, centre, kHaloRadius * scale.x, kHaloSigma * scale.x, halo);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(colours.site);
    (active ? outlines.activeDot : outlines.dot).fill(painter, centre);
    if (!active)
        return;
    painter.setBrush(colours.background);
    outlines.centre.fill(painter, centre);
    paintLabel(painter, centre, scale, site, colours);
}

} // namespace

QPointF sitePosition(const Site &site, QSizeF size)
{
    const auto scale = scaleFor(size);
    return {projectX(site.longitude) * scale.x, projectY(site.latitude) * scale.y};
}

bool isSiteActive(const Site &site, const MapData &data)
{
    if (!data.selectedId)
        return false;
    for (const auto &server : data.servers) {
        if (server.id == *data.selectedId && std::abs(server.latitude - site.latitude) < kActiveSiteDegrees
            && std::abs(server.longitude - site.longitude) < kActiveSiteDegrees)
            return true;
    }
    return false;
}

std::optional<ServerConfig> serverAtTap(QPointF tap, QSizeF size, const QList<ServerConfig> &servers)
{
    if (size.isEmpty())
        return std::nullopt;
    const QPointF virtualTap(tap.x() / size.width() * kVirtualWidth, tap.y() / size.height() * kVirtualHeight);
    qreal best = kTapReach;
    std::optional<ServerConfig> chosen;
    for (const auto &site : sites()) {
        const qreal distance = std::hypot(virtualTap.x() - projectX(site.longitude),
                                          virtualTap.y() - projectY(site.latitude));
        if (!(distance < best))
            continue;
        for (const auto &server : servers) {
            const double degrees = std::hypot(server.latitude - site.latitude, server.longitude - site.longitude);
            if (degrees < kSiteCatchmentDegrees) {
                chosen = server;
                best = distance;
                break;
            }
        }
    }
    return chosen;
}

} // namespace world_map

MapColours MapColours::from(const Palette &table)
{
    return {table.colour(ColourRole::surface), table.colour(ColourRole::line), table.colour(ColourRole::strongLine),
            table.colour(ColourRole::accent), table.colour(ColourRole::slate)};
}

void paintWorldMap(QPainter &painter, QSizeF size, const MapData &data)
{
    using namespace world_map;
    if (size.isEmpty())
        return;
    const auto scale = scaleFor(size);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.fillRect(QRectF(QPointF(0, 0), size), data.colours.background);
    paintGraticule(painter, size, scale, data.colours);
    paintLand(painter, scale, data.colours);
    SiteOutlines outlines(painter, scale);
    for (const auto &site : sites())
        paintSite(painter, outlines, site, size, scale, isSiteActive(site, data), data.colours);
    painter.restore();
}

} // namespace tavrine
