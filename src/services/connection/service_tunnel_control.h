#pragma once

// The service's controller reached over the system bus (app.tavrine.Service1.xml): its
// PropertiesChanged, TunnelLost and Settled signals keep the mirror up to date, and the bus
// tells when the service comes and goes.

#include "services/connection/remote_tunnel_control.h"

#include <QDBusConnection>

#include <memory>

class QDBusServiceWatcher;

namespace tavrine {

class ServiceTunnelControl : public RemoteTunnelControl
{
    Q_OBJECT

public:
    explicit ServiceTunnelControl(QDBusConnection bus, QObject *parent = nullptr);
    ~ServiceTunnelControl() override;

    // Reads every property afresh; the answer arrives later. Done by itself when the service
    // appears.
    void refresh();

protected:
    QString unreachableText() const override;
    [[nodiscard]] QCoro::Task<CallAnswer> invoke(QString method, QVariantList arguments) override;

private Q_SLOTS:
    void propertiesChanged(const QString &interfaceName, const QVariantMap &changed, const QStringList &invalidated);
    void tunnelLostText(const QString &outcome);

private:
    QDBusConnection m_bus;
    std::unique_ptr<QDBusServiceWatcher> m_watcher;
};

} // namespace tavrine
