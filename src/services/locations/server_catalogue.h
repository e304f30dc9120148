#pragma once

// The selectable exit locations: the built-in list until the backend's catalogue arrives, and
// the chosen one, kept in the preferences under "selectedServer". The backend's last list is
// kept too ("locationCatalogue"), so that a start (or the command line, which asks no backend)
// knows the locations before the next fetch.
//
// It is the one list model every view of the locations shows (the map and its stops, the
// picker, the Locations tab): a row per location in list order, and whether it is the selected
// one. The rows are rebuilt only when what they show changes, not when only the selection
// does (that changes the `selected` role of two rows), so a focused or pressed row survives.

#include "models/vpn_models.h"

#include <QAbstractListModel>
#include <QList>

#include <optional>

namespace tavrine {

// Every location the system makes uses this peer port and resolver.
inline constexpr int kWarpPort = 2408;
inline const QString kWarpDns = QStringLiteral("1.1.1.1");
// A backend location without its own address gets this one.
inline const QString kFallbackPeerAddress = QStringLiteral("162.159.193.1/32");

class Settings;
struct ServerData;

QList<ServerConfig> builtInServers();

// A backend location as a selectable one: the backend's own fields, the common WARP peer.
ServerConfig serverConfigFrom(const ServerData &data);

class ServerCatalogue : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    // Empty when nothing is selected.
    Q_PROPERTY(QString selectedId READ selectedId NOTIFY selectedChanged)

public:
    enum Role {
        ServerRole = Qt::UserRole + 1, // the whole ServerConfig
        ServerIdRole,
        NameRole,
        CountryCodeRole,
        LatitudeRole,
        LongitudeRole,
        SelectedRole,
    };

    // The built-in list, its first location selected. The choice and the backend's last list
    // are kept in `settings`.
    explicit ServerCatalogue(Settings *settings, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return int(m_servers.size()); }
    QString selectedId() const { return m_selected ? m_selected->id : QString(); }

    const QList<ServerConfig> &servers() const { return m_servers; }
    const std::optional<ServerConfig> &selected() const { return m_selected; }
    std::optional<ServerConfig> byId(const QString &id) const;
    // True once the backend's list has replaced the built-in one; it is not asked for again.
    bool fetched() const { return m_fetched; }

    // Selects the stored choice when the list holds it; otherwise the selection stays.
    void restoreStoredChoice();
    // Selects a location and stores the choice.
    void select(const ServerConfig &server);
    // Selects the first location when nothing is selected.
    void selectFirstIfNone();
    // Replaces the list with the backend's (not empty): the stored choice is selected when
    // listed, the first location when nothing is stored; otherwise the selection stays.
    void replaceWithFetched(QList<ServerConfig> servers);
    // Takes the backend's last list, as kept, in place of the built-in one (not counted as
    // fetched); false when none is kept.
    bool restoreKeptList();

Q_SIGNALS:
    void countChanged();
    void selectedChanged();

private:
    // The list becomes `servers`; the rows are rebuilt only when they would show otherwise.
    void setServers(QList<ServerConfig> servers);
    void setSelected(std::optional<ServerConfig> server);
    int rowOf(const QString &id) const;

    Settings *m_settings;
    QList<ServerConfig> m_servers;
    std::optional<ServerConfig> m_selected;
    bool m_fetched = false;
};

} // namespace tavrine
