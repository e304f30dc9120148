#include "services/locations/server_catalogue.h"

#include "build_settings.h"
#include "services/api/api_records.h"
#include "services/core/settings.h"

namespace tavrine {

QList<ServerConfig> builtInServers()
{
    struct Row
    {
        const char *id;
        const char *name;
        const char *country;
        const char *countryCode;
        const char *ipAddress;
        double latitude;
        double longitude;
    };
    static constexpr Row rows[] = {
        {"us-east", "US East", "United States", "US", "162.159.192.1/32", 40.7128, -74.006},
        {"us-west", "US West", "United States", "US", "162.159.193.1/32", 37.7749, -122.4194},
        {"uk-london", "UK London", "United Kingdom", "GB", "162.159.194.1/32", 51.5074, -0.1278},
        {"de-frankfurt", "Germany Frankfurt", "Germany", "DE", "162.159.195.1/32", 50.1109, 8.6821},
        {"jp-tokyo", "Japan Tokyo", "Japan", "JP", "162.159.196.1/32", 35.6762, 139.6503},
        {"sg-singapore", "Singapore", "Singapore", "SG", "162.159.197.1/32", 1.3521, 103.8198},
        {"au-sydney", "Australia Sydney", "Australia", "AU", "162.159.198.1/32", -33.8688, 151.2093},
        {"br-saopaulo", "Brazil Sao Paulo", "Brazil", "BR", "162.159.199.1/32", -23.5505, -46.6333},
        {"in-mumbai", "India Mumbai", "India", "IN", "162.159.200.1/32", 19.076, 72.8777},
        {"ca-toronto", "Canada Toronto", "Canada", "CA", "162.159.201.1/32", 43.6532, -79.3832},
        {"nl-amsterdam", "Netherlands Amsterdam", "Netherlands", "NL", "162.159.202.1/32", 52.3676, 4.9041},
        {"kr-seoul", "South Korea Seoul", "South Korea", "KR", "162.159.203.1/32", 37.5665, 126.978},
        {"fr-paris", "France Paris", "France", "FR", "162.159.204.1/32", 48.8566, 2.3522},
    };
    QList<ServerConfig> servers;
    int position = 0;
    for (const auto &row : rows) {
        servers.append(ServerConfig{QString::fromUtf8(row.id), QString::fromUtf8(row.name),
                                    QString::fromUtf8(row.country), QString::fromUtf8(row.countryCode),
                                    build::kWarpEndpoint.toString(), kWarpPort, build::kWarpPublicKey.toString(),
                                    QString::fromUtf8(row.ipAddress), kWarpDns, position++, row.latitude,
                                    row.longitude});
    }
    return servers;
}

ServerConfig serverConfigFrom(const ServerData &data)
{
    const auto address = data.ipAddress && !data.ipAddress->isEmpty() ? *data.ipAddress + QStringLiteral("/32")
                                                                         : kFallbackPeerAddress;
    return ServerConfig{data.id,
                        data.name,
                        data.country,
                        data.countryCode,
                        build::kWarpEndpoint.toString(),
                        kWarpPort,
                        build::kWarpPublicKey.toString(),
                        address,
                        kWarpDns,
                        0,
                        data.latitude,
                        data.longitude};
}

namespace {

// A location as ServerConfig::toJson wrote it; nothing when a member is missing or of another type.
std::optional<ServerConfig> serverFromJson(const nlohmann::json &json)
{
    if (!json.is_object())
        return std::nullopt;
    const auto text = [&json](const char *key, QString &into) {
        const auto it = json.find(key);
        if (it == json.end() || !it->is_string())
            return false;
        into = QString::fromStdString(it->get<std::string>());
        return true;
    };
    const auto integer = [&json](const char *key, int &into) {
        const auto it = json.find(key);
        if (it == json.end() || !it->is_number_integer())
            return false;
        into = it->get<int>();
        return true;
    };
    const auto real = [&json](const char *key, double &into) {
        const auto it = json.find(key);
        if (it == json.end() || !it->is_number())
            return false;
        into = it->get<double>();
        return true;
    };
    ServerConfig server;
    if (text("id", server.id) && text("name", server.name) && text("country", server.country)
        && text("countryCode", server.countryCode) && text("endpoint", server.endpoint) && integer("port", server.port)
        && text("publicKey", server.publicKey) && text("ipAddress", server.ipAddress) && text("dns", server.dns)
        && integer("sortOrder", server.sortOrder) && real("latitude", server.latitude)
        && real("longitude", server.longitude) && !server.id.isEmpty())
        return server;
    return std::nullopt;
}

} // namespace

ServerCatalogue::ServerCatalogue(Settings *settings)
    : m_settings(settings)
    , m_servers(builtInServers())
{
    selectFirstIfNone();
}

std::optional<ServerConfig> ServerCatalogue::byId(const QString &id) const
{
    for (const auto &server : m_servers) {
        if (server.id == id)
            return server;
    }
    return std::nullopt;
}

void ServerCatalogue::restoreStoredChoice()
{
    const auto stored = m_settings->selectedLocation(); // not text counts as empty
    if (stored.isEmpty())
        return;
    if (auto server = byId(stored))
        m_selected = server;
}

void ServerCatalogue::select(const ServerConfig &server)
{
    m_selected = server;
    m_settings->setSelectedLocation(server.id);
}

void ServerCatalogue::selectFirstIfNone()
{
    if (!m_selected && !m_servers.isEmpty())
        m_selected = m_servers.first();
}

void ServerCatalogue::replaceWithFetched(QList<ServerConfig> servers)
{
    if (servers.isEmpty())
        return;
    m_servers = std::move(servers);
    m_fetched = true;
    auto kept = nlohmann::ordered_json::array();
    for (const auto &server : std::as_const(m_servers))
        kept.push_back(server.toJson());
    m_settings->setKeptLocations(QString::fromStdString(kept.dump()));
    const auto stored = m_settings->selectedLocation();
    if (stored.isEmpty())
        m_selected = m_servers.first();
    else if (auto server = byId(stored))
        m_selected = server;
}

bool ServerCatalogue::restoreKeptList()
{
    const auto text = m_settings->keptLocations();
    if (text.isEmpty())
        return false;
    const auto json = nlohmann::json::parse(text.toStdString(), nullptr, false);
    if (!json.is_array())
        return false;
    QList<ServerConfig> servers;
    for (const auto &entry : json) {
        if (auto server = serverFromJson(entry))
            servers.append(*server);
    }
    if (servers.isEmpty())
        return false;
    m_servers = std::move(servers);
    m_selected.reset();
    restoreStoredChoice();
    selectFirstIfNone();
    return true;
}

} // namespace tavrine
