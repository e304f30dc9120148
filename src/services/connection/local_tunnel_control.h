#pragma once

// The tunnel's controller in the app's own process, for where the app itself holds the rights
// (Windows, until its system service exists; tests). Always reachable.

#include "services/connection/tunnel_control.h"
#include "services/tunnel/connection_controller.h"
#include "services/tunnel/usque_service.h"

#include <QPointer>

#include <memory>

namespace tavrine {

class KillSwitchFirewall;
class Settings;

class LocalTunnelControl : public TunnelControl
{
    Q_OBJECT

public:
    // Speaks for a controller someone else owns.
    explicit LocalTunnelControl(ConnectionController *controller, QObject *parent = nullptr);
    // The whole of it in this process: the real tunnel client, the kill switch's block and the
    // controller, owned here; a tunnel that outlived an earlier run is taken over.
    static LocalTunnelControl *createOwning(Settings *settings, UsqueTiming clientTiming, ConnectionTiming timing,
                                            QObject *parent);
    ~LocalTunnelControl() override;

    bool reachable() const override { return true; }
    QString unreachableReason() const override { return {}; }
    VPNState state() const override;
    QString errorMessage() const override;
    QString location() const override;
    ConnectionStats stats() const override;
    std::optional<QDateTime> connectedAt() const override;
    bool killSwitch() const override;
    bool blocking() const override;
    bool canBlock() const override;
    QString killSwitchSubtitle() const override;
    QStringList dnsServers() const override;
    bool isBusy() const override;

    [[nodiscard]] QCoro::Task<> connect(QString location) override;
    [[nodiscard]] QCoro::Task<> switchTo(QString location) override;
    [[nodiscard]] QCoro::Task<> disconnect() override;
    void setKillSwitch(bool value) override;
    void clearError() override;
    [[nodiscard]] QCoro::Task<QString> clientLog() override;

    ConnectionController *controller() const { return m_controller; }

private:
    // What createOwning() made, destroyed controller first (it drives the others).
    std::unique_ptr<UsqueService> m_ownedClient;
    std::unique_ptr<KillSwitchFirewall> m_ownedFirewall;
    std::unique_ptr<ConnectionController> m_ownedController;
    QPointer<ConnectionController> m_controller;
};

} // namespace tavrine
