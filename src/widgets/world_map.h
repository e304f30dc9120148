#pragma once

// The dot world map: a faint graticule, land as evenly spaced dots and the fixed city sites,
// with the site (or sites) of the selected location lit and labelled. Everything is laid out
// in a virtual canvas of 1440 x 580 units and scaled to the real size; radii, strokes, the
// label's font size and offsets follow the horizontal scale only.
//
// Plain functions, so the drawing and the tap search can be checked on a QImage; the Qt Quick
// item that shows them is WorldMap (world_map_item.h).

#include "models/vpn_models.h"
#include "theme/palette.h"
#include "widgets/world_map_tables.h"

#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <optional>

class QPainter;

namespace tavrine {

// The map's colours, from one of the theme's tables: the card's surface behind everything (also
// in a lit site's centre and the label's box), hairline graticule and label border, land dots,
// accent sites, slate label text.
struct MapColours
{
    QColor background;
    QColor graticule;
    QColor land;
    QColor site;
    QColor label;

    static MapColours from(const Palette &table);
};

struct MapData
{
    // The selectable locations in catalogue order; only id, latitude and longitude are read.
    QList<ServerConfig> servers;
    // The selected location's id; none lights no site.
    std::optional<QString> selectedId;
    MapColours colours = MapColours::from(palette(ColourScheme::light));
};

namespace world_map {

inline constexpr qreal kVirtualWidth = 1440.0;
inline constexpr qreal kVirtualHeight = 580.0;

// 180 W .. 180 E onto 0 .. 1440.
constexpr qreal projectX(double longitude)
{
    return (longitude + 180.0) * 4.0;
}

// 85 N .. 60 S onto 0 .. 580.
constexpr qreal projectY(double latitude)
{
    return (85.0 - latitude) * 4.0;
}

// Where a site is drawn in a map of `size`.
QPointF sitePosition(const Site &site, QSizeF size);

// A site is lit when the selected location lies within 2 degrees of it in latitude and in
// longitude (each strictly). More than one site can be lit at a time.
bool isSiteActive(const Site &site, const MapData &data);

// The location a tap-down at `tap` (in the map's own coordinates) picks: the nearest site
// within 25 virtual units that has a location within 5 degrees, and for that site the first
// such location in list order. Ties between sites go to the earlier site in the table.
std::optional<ServerConfig> serverAtTap(QPointF tap, QSizeF size, const QList<ServerConfig> &servers);

} // namespace world_map

// Draws the whole map into the rectangle (0, 0, size), over whatever was there.
void paintWorldMap(QPainter &painter, QSizeF size, const MapData &data);

} // namespace tavrine
