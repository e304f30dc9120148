/*
 * Presents the VPN service's locations as list rows and turns the choice of one into a server
 * selection. The rows are a copy of the service's list, which refresh replaces inside a model
 * reset when the length, the order or a shown field differs. Setting a service and that service's
 * locationsChanged signal both lead to refresh. A choice travels the other way, to the service,
 * and restarts the tunnel if it was connected.
 */
#include "screens/locations_model.h"

#include "services/core/detached_task.h"
#include "services/logging/log_categories.h"

namespace tavrine {

namespace {

// What a row shows; a change elsewhere in a record does not rebuild the rows.
bool sameRows(const QList<ServerConfig> &a, const QList<ServerConfig> &b)
{
    if (a.size() != b.size())
        return false;
    // Compared position by position, so the same locations in another order count as a change.
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].id != b[i].id || a[i].name != b[i].name || a[i].countryCode != b[i].countryCode)
            return false;
    }
    return true;
}

} // namespace

LocationsModel::LocationsModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void LocationsModel::setVpnService(VPNService *service)
{
    if (service == m_vpn)
        return;
    // Without this the former service would go on triggering refreshes here.
    if (m_vpn)
        disconnect(m_vpn, nullptr, this, nullptr);
    m_vpn = service;
    if (m_vpn)
        connect(m_vpn, &VPNService::locationsChanged, this, &LocationsModel::refresh);
    refresh();
    Q_EMIT vpnServiceChanged();
}

void LocationsModel::refresh()
{
    const QList<ServerConfig> current = m_vpn ? m_vpn->servers() : QList<ServerConfig>();
    if (sameRows(current, m_servers))
        return;
    // Worked out before m_servers is overwritten; afterwards the two sizes would always be equal.
    const bool countChanges = current.size() != m_servers.size();
    beginResetModel();
    m_servers = current;
    endResetModel();
    if (countChanges)
        Q_EMIT countChanged();
}

int LocationsModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is itself a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_servers.size());
}

QVariant LocationsModel::data(const QModelIndex &index, int role) const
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
    default:
        return {};
    }
}

QHash<int, QByteArray> LocationsModel::roleNames() const
{
    return {{ServerRole, "server"}, {ServerIdRole, "serverId"}, {NameRole, "name"}, {CountryCodeRole, "countryCode"}};
}

void LocationsModel::choose(const QVariant &server)
{
    if (!m_vpn || !server.canConvert<ServerConfig>())
        return;
    // Read before selectServer, so the decision rests on the state at the moment of the choice.
    const bool wasConnected = m_vpn->state() == VPNState::connected;
    m_vpn->selectServer(server.value<ServerConfig>());
    if (wasConnected)
        startDetached(reconnect(m_vpn), lcTunnel, QStringLiteral("Reconnecting on the new location"));
}

QCoro::Task<> LocationsModel::reconnect(QPointer<VPNService> vpn)
{
    co_await vpn->disconnect();
    // The service may be destroyed while the disconnect is awaited, which leaves the guarded
    // pointer null.
    if (!vpn)
        co_return;
    co_await vpn->connect();
}

} // namespace tavrine
