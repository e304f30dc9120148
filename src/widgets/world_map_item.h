#pragma once

// The dot world map for QML:
//   WorldMap { locations: VPNService.locations; selectedId: VPNService.locations.selectedId
//              onServerTapped: (id) => VPNService.chooseLocation(id, VPNService.Select) }
// It repaints only when the selected id or its size changes; a new location list on its own
// is taken for the next repaint but does not cause one.

#include "widgets/world_map.h"

#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

#include <atomic>

namespace tavrine {

class ServerCatalogue;

class WorldMap : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    // The places drawn and tapped: the catalogue's locations, followed as its list changes.
    Q_PROPERTY(tavrine::ServerCatalogue *locations READ locations WRITE setLocations NOTIFY locationsChanged)
    // The selected location's id; empty when nothing is selected.
    Q_PROPERTY(QString selectedId READ selectedId WRITE setSelectedId NOTIFY selectedIdChanged)
    // Rounds the two bottom corners, so the map fits the card that holds it.
    Q_PROPERTY(qreal bottomCornerRadius READ bottomCornerRadius WRITE setBottomCornerRadius NOTIFY
                   bottomCornerRadiusChanged)
    // Drawn with the dark table's colours (Theme.dark).
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY darkChanged)

public:
    explicit WorldMap(QQuickItem *parent = nullptr);

    ServerCatalogue *locations() const { return m_locations; }
    void setLocations(ServerCatalogue *locations);
    QString selectedId() const { return m_data.selectedId.value_or(QString()); }
    void setSelectedId(const QString &id);
    qreal bottomCornerRadius() const { return m_bottomCornerRadius; }
    void setBottomCornerRadius(qreal radius);
    bool dark() const { return m_dark; }
    void setDark(bool dark);
    // Where a place lies on the map as drawn now, in the item's coordinates: the map's keyboard
    // and screen-reader stops sit there.
    Q_INVOKABLE QPointF pointOf(double latitude, double longitude) const;

    // How many times the map has been drawn: lets a test see the repaint rule at work.
    int paintCount() const { return m_paintCount.load(); }

    // Runs on the render thread: reads the data, creates nothing, emits nothing.
    void paint(QPainter *painter) override;

Q_SIGNALS:
    void locationsChanged();
    void selectedIdChanged();
    void bottomCornerRadiusChanged();
    void darkChanged();
    // A tap-down picked this location (also when it is already the selected one).
    void serverTapped(const QString &id);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    // Takes the catalogue's list as it is now.
    void takeLocations();

    QPointer<ServerCatalogue> m_locations;
    MapData m_data;
    qreal m_bottomCornerRadius = 0.0;
    bool m_dark = false;
    std::atomic<int> m_paintCount{0};
};

} // namespace tavrine
