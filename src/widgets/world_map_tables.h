#pragma once

// The fixed geography of the dot world map: which grid cells are land, and the city sites
// that can light up. Both tables are part of the design and change only with it.

#include <array>
#include <span>
#include <string_view>

namespace tavrine::world_map {

// One run of land dots in a row of the grid, both ends included.
struct ColumnSpan
{
    int first;
    int last;
};

// Row i of the land grid lies on latitude 80 - 5 * i; column j on longitude 5 * j - 180.
inline constexpr int kLandRows = 28;
inline constexpr double kLandTopLatitude = 80.0;
inline constexpr double kLandRowStepDegrees = 5.0;
inline constexpr double kLandColumnStepDegrees = 5.0;

// The spans of land row `row` (0 .. kLandRows - 1), ascending and not overlapping.
std::span<const ColumnSpan> landRow(int row);
// 864: the number of land dots the table describes.
int landDotCount();

struct Site
{
    std::string_view city;
    std::string_view code;
    std::string_view country;
    double latitude;  // degrees north, negative south
    double longitude; // degrees east, negative west
};

inline constexpr int kSiteCount = 76;

// In table order, which is both the drawing order and the order of the tap search.
std::span<const Site> sites();

} // namespace tavrine::world_map
