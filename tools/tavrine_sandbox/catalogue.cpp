/*
 * Builds the server list as a JSON array from a table fixed at compile time. Each call walks the
 * table in order and makes one object per row, so callers get a fresh array of their own and no
 * state is shared. A row with an empty address still yields a record, only without that member.
 */
#include "catalogue.h"

#include <array>
#include <string_view>

namespace tavrine::sandbox {
namespace {

// The views don't own their text. They point at string literals, which live as long as the
// program; text built at run time would have to be kept alive elsewhere.
struct Location {
    std::string_view id;
    std::string_view name;
    std::string_view country;
    std::string_view countryCode;
    std::string_view city;
    // Signed degrees: south and west are negative, as in Buenos Aires at -34.6037, -58.3816.
    double latitude;
    double longitude;
    std::string_view ipAddress; // empty: the record leaves "ip_address" out
    int speedMbps;
    int pingMs;
};

// Addresses come from the documentation ranges (RFC 5737): they route nowhere. One record has
// none, so the client's default address path is exercised too.
constexpr std::array kLocations{
    Location{"sbx-reykjavik", "Sandbox Reykjavik", "Iceland", "IS", "Reykjavik",
             64.1466, -21.9426, "192.0.2.11", 940, 48},
    Location{"sbx-stockholm", "Sandbox Stockholm", "Sweden", "SE", "Stockholm",
             59.3293, 18.0686, "192.0.2.12", 1000, 31},
    Location{"sbx-nairobi", "Sandbox Nairobi", "Kenya", "KE", "Nairobi",
             -1.2921, 36.8219, "198.51.100.21", 420, 142},
    Location{"sbx-mexico-city", "Sandbox Mexico City", "Mexico", "MX", "Mexico City",
             19.4326, -99.1332, "198.51.100.22", 610, 118},
    Location{"sbx-buenos-aires", "Sandbox Buenos Aires", "Argentina", "AR", "Buenos Aires",
             -34.6037, -58.3816, "203.0.113.31", 530, 201},
    Location{"sbx-auckland", "Sandbox Auckland", "New Zealand", "NZ", "Auckland",
             -36.8485, 174.7633, "", 380, 264},
};

} // namespace

nlohmann::ordered_json sandboxCatalogue()
{
    auto list = nlohmann::ordered_json::array();
    for (const Location &location : kLocations) {
        // ordered_json keeps members in insertion order, so the optional address lands between
        // longitude and is_active.
        nlohmann::ordered_json record{{"id", location.id},
                                      {"name", location.name},
                                      {"country", location.country},
                                      {"country_code", location.countryCode},
                                      {"city", location.city},
                                      {"latitude", location.latitude},
                                      {"longitude", location.longitude}};
        // The Auckland row takes the other branch: its record has no "ip_address" key at all,
        // rather than an empty string.
        if (!location.ipAddress.empty())
            record["ip_address"] = location.ipAddress;
        record["is_active"] = true;
        record["speed_mbps"] = location.speedMbps;
        record["ping_ms"] = location.pingMs;
        list.push_back(std::move(record));
    }
    return list;
}

} // namespace tavrine::sandbox
