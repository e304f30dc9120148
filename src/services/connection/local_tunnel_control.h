#pragma once

// The tunnel's controller in the app's own process, for where the app itself holds the rights
// (Windows, until its system service exists; tests). Always reachable.

#include "services/connection/tunnel_control.h"

#include <QPointer>

namespace tavrine {

class ConnectionController;

class LocalTunnelControl : public TunnelControl
{
    Q_OBJECT

public:
    explicit LocalTunnelControl(ConnectionController *controller, QObject *parent = nullptr);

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

    ConnectionController *controller() const { return m_controller; }

private:
    QPointer<ConnectionController> m_controller;
};

} // namespace tavrine
