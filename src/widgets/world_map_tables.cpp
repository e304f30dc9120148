/*
 * Holds the land grid and the city sites as compile-time tables and hands out read-only views of
 * them. Land is stored as runs of columns for each row, which landRow() cuts to the runs in use,
 * while the total of dots is worked out from the same runs and checked during the build. The
 * tables have static storage and do not change at run time, so the views stay valid for the whole
 * program and can be read from several threads without a lock.
 */
#include "widgets/world_map_tables.h"

namespace tavrine::world_map {
namespace {

// No row has more than six runs of land.
constexpr int kMaxSpansPerRow = 6;

// One row of the grid, with its runs packed at the front of a fixed array so that the whole table
// can be constexpr. Entries after the last run are zero-filled, and {0, 0} would read as a real
// dot in column 0, so readers must stop at spanCount.
struct LandRow
{
    // Must equal the number of runs written in the row: a smaller number drops the last runs, a
    // larger one adds dots in column 0.
    int spanCount;
    std::array<ColumnSpan, kMaxSpansPerRow> spans;
};

// Row index and latitude in the comments; columns are 5-degree steps from 180 W (0) to 175 E (71).
constexpr std::array<LandRow, kLandRows> kLand{
    LandRow{5, {{{14, 22}, {24, 32}, {38, 39}, {45, 47}, {55, 57}}}}, // 0: 80 deg N
    LandRow{5, {{{11, 23}, {24, 32}, {47, 50}, {53, 59}, {64, 66}}}}, // 1: 75 deg N
    LandRow{3, {{{3, 23}, {25, 32}, {39, 71}}}}, // 2: 70 deg N
    LandRow{3, {{{3, 24}, {25, 33}, {37, 71}}}}, // 3: 65 deg N
    LandRow{3, {{{3, 25}, {26, 27}, {37, 71}}}}, // 4: 60 deg N
    LandRow{4, {{{4, 5}, {9, 25}, {34, 35}, {37, 71}}}}, // 5: 55 deg N
    LandRow{2, {{{10, 25}, {34, 68}}}}, // 6: 50 deg N
    LandRow{2, {{{11, 24}, {35, 65}}}}, // 7: 45 deg N
    LandRow{3, {{{11, 21}, {34, 61}, {63, 64}}}}, // 8: 40 deg N
    LandRow{3, {{{12, 21}, {34, 60}, {61, 64}}}}, // 9: 35 deg N
    LandRow{2, {{{12, 20}, {32, 60}}}}, // 10: 30 deg N
    LandRow{3, {{{13, 16}, {19, 20}, {32, 60}}}}, // 11: 25 deg N
    LandRow{4, {{{15, 16}, {19, 21}, {32, 47}, {50, 57}}}}, // 12: 20 deg N
    LandRow{6, {{{17, 19}, {21, 24}, {32, 46}, {50, 53}, {55, 58}, {60, 61}}}}, // 13: 15 deg N
    LandRow{5, {{{19, 24}, {33, 45}, {51, 52}, {55, 57}, {60, 61}}}}, // 14: 10 deg N
    LandRow{4, {{{20, 25}, {34, 45}, {52, 52}, {55, 59}}}}, // 15: 5 deg N
    LandRow{3, {{{20, 27}, {37, 45}, {56, 63}}}}, // 16: 0 deg
    LandRow{3, {{{20, 29}, {38, 44}, {56, 64}}}}, // 17: 5 deg S
    LandRow{3, {{{20, 29}, {38, 44}, {59, 66}}}}, // 18: 10 deg S
    LandRow{3, {{{21, 29}, {38, 46}, {60, 65}}}}, // 19: 15 deg S
    LandRow{4, {{{22, 28}, {38, 43}, {44, 45}, {58, 66}}}}, // 20: 20 deg S
    LandRow{4, {{{22, 27}, {38, 42}, {44, 45}, {58, 66}}}}, // 21: 25 deg S
    LandRow{3, {{{21, 26}, {39, 42}, {59, 66}}}}, // 22: 30 deg S
    LandRow{4, {{{21, 25}, {39, 41}, {59, 66}, {70, 71}}}}, // 23: 35 deg S
    LandRow{3, {{{21, 23}, {65, 65}, {70, 71}}}}, // 24: 40 deg S
    LandRow{2, {{{21, 22}, {69, 70}}}}, // 25: 45 deg S
    LandRow{1, {{{21, 22}}}}, // 26: 50 deg S
    LandRow{1, {{{21, 22}}}}, // 27: 55 deg S
};

// The position in this table matters, since sites are drawn and searched in this order and the
// earlier one wins a tie. An entry too many does not compile, but one too few leaves a nameless
// site at latitude 0, longitude 0, so kSiteCount must change together with the list. Neighbours
// may be closer than the 2 degrees that light a site: a location at Vienna's coordinates also
// lights Bratislava, which is 0.06 degrees away in latitude and 0.74 in longitude.
constexpr std::array<Site, kSiteCount> kSites{
    Site{"Accra", "ACC", "Ghana", 5.6, -0.19}, // 0
    Site{"Lagos", "LOS", "Nigeria", 6.52, 3.38}, // 1
    Site{"Nairobi", "NBO", "Kenya", -1.29, 36.82}, // 2
    Site{"Johannesburg", "JNB", "South Africa", -26.2, 28.05}, // 3
    Site{"Cairo", "CAI", "Egypt", 30.04, 31.24}, // 4
    Site{"Casablanca", "CMN", "Morocco", 33.57, -7.59}, // 5
    Site{"Tunis", "TUN", "Tunisia", 36.81, 10.18}, // 6
    Site{"Toronto", "YYZ", "Canada", 43.65, -79.38}, // 7
    Site{"Montreal", "YUL", "Canada", 45.5, -73.57}, // 8
    Site{"New York", "NYC", "US", 40.71, -74.01}, // 9
    Site{"Ashburn", "IAD", "US", 39.04, -77.49}, // 10
    Site{"Chicago", "ORD", "US", 41.88, -87.63}, // 11
    Site{"Dallas", "DFW", "US", 32.78, -96.8}, // 12
    Site{"Denver", "DEN", "US", 39.74, -104.99}, // 13
    Site{"Los Angeles", "LAX", "US", 34.05, -118.24}, // 14
    Site{"Seattle", "SEA", "US", 47.61, -122.33}, // 15
    Site{"Miami", "MIA", "US", 25.76, -80.19}, // 16
    Site{"Mexico City", "MEX", "Mexico", 19.43, -99.13}, // 17
    Site{"Bogota", "BOG", "Colombia", 4.71, -74.07}, // 18
    Site{"Lima", "LIM", "Peru", -12.05, -77.04}, // 19
    Site{"Sao Paulo", "SAO", "Brazil", -23.55, -46.63}, // 20
    Site{"Santiago", "SCL", "Chile", -33.45, -70.67}, // 21
    Site{"Buenos Aires", "BUE", "Argentina", -34.6, -58.38}, // 22
    Site{"Tokyo", "TYO", "Japan", 35.68, 139.69}, // 23
    Site{"Osaka", "OSA", "Japan", 34.69, 135.5}, // 24
    Site{"Seoul", "SEL", "South Korea", 37.57, 126.98}, // 25
    Site{"Hong Kong", "HKG", "Hong Kong", 22.32, 114.17}, // 26
    Site{"Taipei", "TPE", "Taiwan", 25.03, 121.57}, // 27
    Site{"Singapore", "SIN", "Singapore", 1.35, 103.82}, // 28
    Site{"Kuala Lumpur", "KUL", "Malaysia", 3.14, 101.69}, // 29
    Site{"Jakarta", "CGK", "Indonesia", -6.21, 106.85}, // 30
    Site{"Bangkok", "BKK", "Thailand", 13.76, 100.5}, // 31
    Site{"Manila", "MNL", "Philippines", 14.6, 120.98}, // 32
    Site{"Mumbai", "BOM", "India", 19.08, 72.88}, // 33
    Site{"Chennai", "MAA", "India", 13.08, 80.27}, // 34
    Site{"Sydney", "SYD", "Australia", -33.87, 151.21}, // 35
    Site{"Melbourne", "MEL", "Australia", -37.81, 144.96}, // 36
    Site{"Perth", "PER", "Australia", -31.95, 115.86}, // 37
    Site{"Auckland", "AKL", "New Zealand", -36.85, 174.76}, // 38
    Site{"London", "LON", "UK", 51.51, -0.13}, // 39
    Site{"Manchester", "MAN", "UK", 53.48, -2.24}, // 40
    Site{"Dublin", "DUB", "Ireland", 53.35, -6.26}, // 41
    Site{"Amsterdam", "AMS", "Netherlands", 52.37, 4.9}, // 42
    Site{"Frankfurt", "FRA", "Germany", 50.11, 8.68}, // 43
    Site{"Berlin", "BER", "Germany", 52.52, 13.4}, // 44
    Site{"Paris", "PAR", "France", 48.86, 2.35}, // 45
    Site{"Marseille", "MRS", "France", 43.3, 5.37}, // 46
    Site{"Zurich", "ZRH", "Switzerland", 47.38, 8.54}, // 47
    Site{"Vienna", "VIE", "Austria", 48.21, 16.37}, // 48
    Site{"Milan", "MIL", "Italy", 45.46, 9.19}, // 49
    Site{"Madrid", "MAD", "Spain", 40.42, -3.7}, // 50
    Site{"Lisbon", "LIS", "Portugal", 38.72, -9.14}, // 51
    Site{"Brussels", "BRU", "Belgium", 50.85, 4.35}, // 52
    Site{"Copenhagen", "CPH", "Denmark", 55.68, 12.57}, // 53
    Site{"Stockholm", "STO", "Sweden", 59.33, 18.07}, // 54
    Site{"Oslo", "OSL", "Norway", 59.91, 10.75}, // 55
    Site{"Helsinki", "HEL", "Finland", 60.17, 24.94}, // 56
    Site{"Reykjavik", "REK", "Iceland", 64.15, -21.94}, // 57
    Site{"Warsaw", "WAW", "Poland", 52.23, 21.01}, // 58
    Site{"Prague", "PRG", "Czechia", 50.08, 14.44}, // 59
    Site{"Bratislava", "BTS", "Slovakia", 48.15, 17.11}, // 60
    Site{"Budapest", "BUD", "Hungary", 47.5, 19.04}, // 61
    Site{"Bucharest", "BUH", "Romania", 44.43, 26.11}, // 62
    Site{"Sofia", "SOF", "Bulgaria", 42.7, 23.32}, // 63
    Site{"Athens", "ATH", "Greece", 37.98, 23.73}, // 64
    Site{"Tallinn", "TLL", "Estonia", 59.44, 24.75}, // 65
    Site{"Riga", "RIX", "Latvia", 56.95, 24.11}, // 66
    Site{"Vilnius", "VNO", "Lithuania", 54.69, 25.28}, // 67
    Site{"Belgrade", "BEG", "Serbia", 44.79, 20.45}, // 68
    Site{"Zagreb", "ZAG", "Croatia", 45.81, 15.98}, // 69
    Site{"Istanbul", "IST", "Turkey", 41.01, 28.98}, // 70
    Site{"Tel Aviv", "TLV", "Israel", 32.09, 34.78}, // 71
    Site{"Dubai", "DXB", "UAE", 25.2, 55.27}, // 72
    Site{"Doha", "DOH", "Qatar", 25.29, 51.53}, // 73
    Site{"Riyadh", "RUH", "Saudi Arabia", 24.71, 46.68}, // 74
    Site{"Amman", "AMM", "Jordan", 31.96, 35.91}, // 75
};

// Adds up the lengths of the runs in use. It is constexpr so that the assertion below can call it
// during the build.
constexpr int countLandDots()
{
    int dots = 0;
    for (const auto &row : kLand) {
        // Both ends of a run are land, hence the + 1. Row 0 gives 9 + 9 + 2 + 3 + 3 = 26 dots, and
        // a run such as {52, 52} in row 15 counts as one.
        for (int i = 0; i < row.spanCount; ++i)
            dots += row.spans[i].last - row.spans[i].first + 1;
    }
    return dots;
}

// An edit that changes the total stops the build until the number here is changed as well. Moving
// a run sideways keeps its length and passes, so the columns themselves have to be compared with
// the design.
static_assert(countLandDots() == 864, "the land table has 864 dots");

} // namespace

std::span<const ColumnSpan> landRow(int row)
{
    // at() checks the index and throws std::out_of_range for a row past the end. A negative row
    // becomes a very large unsigned index and throws too.
    const auto &land = kLand.at(row);
    // The length is spanCount and not the array's size, which keeps the zero-filled tail from the
    // caller. Row 26 therefore yields a single run, not six.
    return std::span<const ColumnSpan>(land.spans.data(), land.spanCount);
}

int landDotCount()
{
    // Counts with the function the assertion uses, so the result cannot differ from the number
    // checked there.
    return countLandDots();
}

std::span<const Site> sites()
{
    // The array converts to a span over all kSiteCount entries without copying them. The text in
    // each site is a view of a string literal, so it also outlives every caller.
    return kSites;
}

} // namespace tavrine::world_map
