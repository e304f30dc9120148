/*
 * Holds the list of locations and the current selection, and turns changes to either into model
 * signals. The constructor starts from a fixed table; a kept list from the settings or a fetched
 * one can later take its place, both through setServers. Selection changes go through setSelected,
 * which holds a copy of the location, not a row number, so the selection outlives a list that no
 * longer contains it. The list is therefore replaced first and the stored id looked up afterwards.
 * Of the selecting methods, select alone writes the choice to the settings; the others read it or
 * leave it alone.
 */
#include "services/locations/server_catalogue.h"

#include "build_settings.h"
#include "services/api/api_records.h"
#include "services/core/settings.h"

namespace tavrine {

QList<ServerConfig> builtInServers()
{
    // Plain C strings let the table be constexpr; the QStrings are made in the loop below.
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
    // Becomes the sort order, counted from 0 in table order: us-east gets 0, us-west 1, fr-paris
    // 12.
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

// The sort order is 0 for every location made here, so the place in the list, not this field,
// tells fetched locations apart.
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
    // Each of these helpers writes its target after the type check has passed, and returns false
    // instead of letting the JSON library throw on a wrong type.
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
    // Accepts whole numbers too, so a latitude written as 19 is read as 19.0.
    const auto real = [&json](const char *key, double &into) {
        const auto it = json.find(key);
        if (it == json.end() || !it->is_number())
            return false;
        into = it->get<double>();
        return true;
    };
    // The chain stops at the first member that fails; the half-filled server is then dropped. An
    // empty id is refused as well, because an empty id means "nothing selected" elsewhere in this
    // class.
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

ServerCatalogue::ServerCatalogue(Settings *settings, QObject *parent)
    : QAbstractListModel(parent)
    , m_settings(settings)
    , m_servers(builtInServers())
{
    selectFirstIfNone();
}

int ServerCatalogue::rowCount(const QModelIndex &parent) const
{
    // A flat list: rows have no children, so a valid parent has none to count.
    return parent.isValid() ? 0 : int(m_servers.size());
}

QVariant ServerCatalogue::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_servers.size())
        return {};
    const auto &server = m_servers.at(index.row());
    switch (role) {
    case ServerRole:
        return QVariant::fromValue(server);
    case ServerIdRole:
        return server.id;
    case NameRole:
        return server.name;
    case CountryCodeRole:
        return server.countryCode;
    case LatitudeRole:
        return server.latitude;
    case LongitudeRole:
        return server.longitude;
    case SelectedRole:
        // Compared by id, so the row stays marked when the list is replaced by one whose entry has
        // the same id but other details.
        return m_selected && m_selected->id == server.id;
    default:
        return {};
    }
}

QHash<int, QByteArray> ServerCatalogue::roleNames() const
{
    return {{ServerRole, "server"},       {ServerIdRole, "serverId"},   {NameRole, "name"},
            {CountryCodeRole, "countryCode"}, {LatitudeRole, "latitude"}, {LongitudeRole, "longitude"},
            {SelectedRole, "selected"}};
}

void ServerCatalogue::setServers(QList<ServerConfig> servers)
{
    // Compares position by position, so the same locations in another order count as a change.
    // Coordinates are compared exactly: a shift in the last decimal rebuilds the rows.
    const auto sameRows = [](const QList<ServerConfig> &a, const QList<ServerConfig> &b) {
        if (a.size() != b.size())
            return false;
        for (qsizetype i = 0; i < a.size(); ++i) {
            if (a[i].id != b[i].id || a[i].name != b[i].name || a[i].countryCode != b[i].countryCode
                || a[i].latitude != b[i].latitude || a[i].longitude != b[i].longitude)
                return false;
        }
        return true;
    };
    if (sameRows(servers, m_servers)) {
        m_servers = std::move(servers); // what no row shows (the peer) is still the newest
        return;
    }
    // Taken before the move below, which empties `servers`. The signal itself waits until the
    // reset is over, so that a listener reading `count` gets the new size.
    const bool countChanges = servers.size() != m_servers.size();
    beginResetModel();
    m_servers = std::move(servers);
    endResetModel();
    if (countChanges)
        Q_EMIT countChanged();
}

void ServerCatalogue::setSelected(std::optional<ServerConfig> server)
{
    // A copy of the old id, needed once m_selected has been overwritten. When the id is unchanged
    // the new details are still stored, but no signal goes out, as neither the `selected` role nor
    // selectedId differs.
    const auto before = selectedId();
    m_selected = std::move(server);
    if (selectedId() == before)
        return;
    // The row that loses the mark and the one that gains it: going from us-east to uk-london in
    // the built-in list updates rows 0 and 2. Either can be -1, when nothing was selected before
    // or the location is not in the current list, and is then skipped.
    for (const auto row : {rowOf(before), rowOf(selectedId())}) {
        if (row >= 0)
            Q_EMIT dataChanged(index(row), index(row), {SelectedRole});
    }
    Q_EMIT selectedChanged();
}

int ServerCatalogue::rowOf(const QString &id) const
{
    if (id.isEmpty())
        return -1;
    for (qsizetype i = 0; i < m_servers.size(); ++i) {
        if (m_servers[i].id == id)
            return int(i);
    }
    return -1;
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
    // Uses setSelected, not select: the value came from the settings and need not be written back.
    if (auto server = byId(stored))
        setSelected(server);
}

void ServerCatalogue::select(const ServerConfig &server)
{
    setSelected(server);
    m_settings->setSelectedLocation(server.id);
}

void ServerCatalogue::selectFirstIfNone()
{
    if (!m_selected && !m_servers.isEmpty())
        setSelected(m_servers.first());
}

void ServerCatalogue::replaceWithFetched(QList<ServerConfig> servers)
{
    // An empty answer leaves the list, the selection and the kept copy as they were, and m_fetched
    // stays false. It also makes the first() below valid.
    if (servers.isEmpty())
        return;
    setServers(std::move(servers));
    m_fetched = true;
    // Written from m_servers because `servers` has been moved from. This happens even when no row
    // changed, so the kept copy also follows changes to the peer's details.
    auto kept = nlohmann::ordered_json::array();
    for (const auto &server : std::as_const(m_servers))
        kept.push_back(server.toJson());
    m_settings->setKeptLocations(QString::fromStdString(kept.dump()));
    // A stored id that the new list lacks matches neither branch: the earlier selection stays,
    // though it may have no row now, and the stored id is not erased.
    const auto stored = m_settings->selectedLocation();
    if (stored.isEmpty())
        setSelected(m_servers.first());
    else if (auto server = byId(stored))
        setSelected(server);
}

bool ServerCatalogue::restoreKeptList()
{
    const auto text = m_settings->keptLocations();
    if (text.isEmpty())
        return false;
    // With exceptions turned off, broken text gives a discarded value, which is not an array and
    // so ends in the same false as JSON of another shape.
    const auto json = nlohmann::json::parse(text.toStdString(), nullptr, false);
    if (!json.is_array())
        return false;
    QList<ServerConfig> servers;
    // An unreadable entry is skipped and the rest still count: with 5 entries of which 1 lacks its
    // name, 4 are restored. The list is given up when none is left.
    for (const auto &entry : json) {
        if (auto server = serverFromJson(entry))
            servers.append(*server);
    }
    if (servers.isEmpty())
        return false;
    setServers(std::move(servers));
    // The stored choice, else the first: a selection from the built-in list is not kept.
    const auto stored = m_settings->selectedLocation();
    auto chosen = stored.isEmpty() ? std::nullopt : byId(stored);
    // Unlike after a fetch, a stored id that is not found falls back to the first location. The
    // choice in the settings stays untouched, so a later fetch that lists it can still select it.
    setSelected(chosen ? chosen : std::optional<ServerConfig>(m_servers.first()));
    return true;
}

} // namespace tavrine
