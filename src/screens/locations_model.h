#pragma once

// The Locations tab's rows and what a tap on one does.
//
// Rows: the controller's locations in list order, rebuilt only when the list itself changed
// (not when only the selection did), so a focused or pressed row survives.
//
// A tap: the row's location becomes the selected one, and only when the tunnel is up at that
// moment is it taken down and brought up again at once (no pause, unlike the Connect tab's
// picker). A tunnel that is down or coming up is left alone.

#include "services/connection/vpn_service.h"

#include <QAbstractListModel>
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace tavrine {

class LocationsModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tavrine::VPNService *vpnService READ vpnService WRITE setVpnService NOTIFY vpnServiceChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { ServerRole = Qt::UserRole + 1, ServerIdRole, NameRole, CountryCodeRole };

    explicit LocationsModel(QObject *parent = nullptr);

    VPNService *vpnService() const { return m_vpn; }
    void setVpnService(VPNService *service);
    int count() const { return int(m_servers.size()); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // `server` is the row's ServerConfig.
    Q_INVOKABLE void choose(const QVariant &server);

Q_SIGNALS:
    void vpnServiceChanged();
    void countChanged();

private:
    void refresh();
    // Runs on its own once started; holds the controller only through a guarded pointer.
    [[nodiscard]] static QCoro::Task<> reconnect(QPointer<VPNService> vpn);

    QPointer<VPNService> m_vpn;
    QList<ServerConfig> m_servers;
};

} // namespace tavrine
