/*
 * Shows the dot map in a Qt Quick scene and turns a press on it into the id of a location. The
 * setters store what is to be drawn in m_data, and paint() later hands that to paintWorldMap().
 * mousePressEvent() searches the same location list, so drawing and tapping work from one set of
 * places.
 */
#include "widgets/world_map_item.h"

#include "services/locations/server_catalogue.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace tavrine {

WorldMap::WorldMap(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setOpaquePainting(true); // the map fills every pixel with its white background
    setAcceptedMouseButtons(Qt::LeftButton);
}

void WorldMap::setLocations(ServerCatalogue *locations)
{
    if (locations == m_locations)
        return;
    // Without this, resets of the previous catalogue would still call takeLocations() here.
    if (m_locations)
        disconnect(m_locations, nullptr, this, nullptr);
    m_locations = locations;
    if (m_locations)
        connect(m_locations, &QAbstractItemModel::modelReset, this, &WorldMap::takeLocations);
    takeLocations();
    Q_EMIT locationsChanged();
}

void WorldMap::takeLocations()
{
    // Kept for the next repaint and for taps; a new list alone does not redraw the map. (The
    // catalogue resets only when what its rows show changed, so this runs seldom.)
    m_data.servers = m_locations ? m_locations->servers() : QList<ServerConfig>();
}

void WorldMap::setSelectedId(const QString &id)
{
    // An empty id becomes nullopt, so that no site is lit.
    std::optional<QString> selected = id.isEmpty() ? std::nullopt : std::optional<QString>(id);
    if (selected == m_data.selectedId)
        return;
    m_data.selectedId = std::move(selected);
    update();
    Q_EMIT selectedIdChanged();
}

void WorldMap::setBottomCornerRadius(qreal radius)
{
    if (qFuzzyCompare(radius, m_bottomCornerRadius))
        return;
    m_bottomCornerRadius = radius;
    // With rounded corners the pixels outside the clip stay unpainted, so the item may claim to be
    // opaque only when the radius is zero or less.
    setOpaquePainting(radius <= 0.0);
    update();
    Q_EMIT bottomCornerRadiusChanged();
}

QPointF WorldMap::pointOf(double latitude, double longitude) const
{
    // Each axis has its own scale: in an item of 720 x 290, latitude 5 and longitude 0 give x =
    // 720 * 720 / 1440 = 360 and y = 320 * 290 / 580 = 160.
    return {world_map::projectX(longitude) * width() / world_map::kVirtualWidth,
            world_map::projectY(latitude) * height() / world_map::kVirtualHeight};
}

void WorldMap::setDark(bool dark)
{
    if (dark == m_dark)
        return;
    m_dark = dark;
    m_data.colours = MapColours::from(palette(dark ? ColourScheme::dark : ColourScheme::light));
    update();
    Q_EMIT darkChanged();
}

void WorldMap::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    // A move alone leaves the picture as it is.
    if (newGeometry.size() != oldGeometry.size())
        update();
}

void WorldMap::paint(QPainter *painter)
{
    // Atomic, because painting may run on the render thread while paintCount() is read on another.
    m_paintCount.fetch_add(1);
    const QSizeF size(width(), height());
    if (m_bottomCornerRadius > 0.0) {
        // Square at the top (it sits under the card's caption strip), rounded at the bottom.
        const qreal r = m_bottomCornerRadius;
        QPainterPath shape;
        shape.moveTo(0, 0);
        shape.lineTo(size.width(), 0);
        shape.lineTo(size.width(), size.height() - r);
        // Qt counts angles anticlockwise from three o'clock, so -90 sweeps clockwise from the
        // right edge to the bottom one.
        shape.arcTo(QRectF(size.width() - 2 * r, size.height() - 2 * r, 2 * r, 2 * r), 0, -90);
        shape.lineTo(r, size.height());
        shape.arcTo(QRectF(0, size.height() - 2 * r, 2 * r, 2 * r), 270, -90);
        shape.closeSubpath();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setClipPath(shape);
    }
    paintWorldMap(*painter, size, m_data);
}

void WorldMap::mousePressEvent(QMouseEvent *event)
{
    // Accepting the press makes this item receive the matching release too.
    event->accept();
    if (const auto server = world_map::serverAtTap(event->position(), QSizeF(width(), height()), m_data.servers))
        Q_EMIT serverTapped(server->id);
}

void WorldMap::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept(); // the press acted already
}

} // namespace tavrine
