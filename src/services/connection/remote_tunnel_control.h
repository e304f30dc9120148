#pragma once

// The tunnel's controller in the privileged system service, whatever carries the calls (the
// system bus: service_tunnel_control.h; a local socket: pipe_tunnel_control.h). The service's
// properties are mirrored here and kept up to date as it reports changes; a service that goes
// away (or was never started) makes this unreachable, with words that say what to do, and it
// is found again when it comes back. A call the service refuses becomes this side's message.

#include "services/connection/tunnel_control.h"
#include "service/protocol/service_values.h"

#include <QTimer>
#include <QVariantList>
#include <QVariantMap>

#include <chrono>

namespace tavrine {

class RemoteTunnelControl : public TunnelControl
{
    Q_OBJECT

public:
    // How long a call may take: a connect waits for registration, the client's start-up grace
    // and a location switch's pause.
    static constexpr std::chrono::seconds kCallTimeout{120};
    // The duration counts here, to the second, between the service's reports.
    static constexpr std::chrono::milliseconds kDisplayTick{1000};

    bool reachable() const override { return m_reachable; }
    QString unreachableReason() const override;
    VPNState state() const override { return m_state; }
    QString errorMessage() const override;
    QString location() const override { return m_location; }
    ConnectionStats stats() const override;
    std::optional<QDateTime> connectedAt() const override;
    bool killSwitch() const override { return m_killSwitch; }
    bool blocking() const override { return m_blocking; }
    bool canBlock() const override { return m_canBlock; }
    QString killSwitchSubtitle() const override { return m_killSwitchSubtitle; }
    QStringList dnsServers() const override { return m_dnsServers; }
    bool isBusy() const override { return m_busy; }

    [[nodiscard]] QCoro::Task<> connect(QString location) override;
    [[nodiscard]] QCoro::Task<> switchTo(QString location) override;
    [[nodiscard]] QCoro::Task<> disconnect() override;
    void setKillSwitch(bool value) override;
    void clearError() override;
    [[nodiscard]] QCoro::Task<QString> clientLog() override;

protected:
    explicit RemoteTunnelControl(QObject *parent = nullptr);

    // How a call ended: done (with the text ClientLog returns), or refused or failed.
    struct CallAnswer
    {
        QString errorName; // empty when done
        QString message;
        QString text;
    };

    // What to do while the service cannot be reached, in words.
    virtual QString unreachableText() const = 0;
    // Carries one call of the service's interface to it and waits for its answer.
    [[nodiscard]] virtual QCoro::Task<CallAnswer> invoke(QString method, QVariantList arguments) = 0;

    // Takes the properties the service reported (by their names on the interface, Statistics
    // as a ServiceStatistics).
    void apply(const QVariantMap &properties);
    void setReachable(bool reachable);
    void reportTunnelLost(const QString &outcome);

private:
    void setCallError(QString message);
    // Carries out one call and keeps what a refusal or failure says.
    [[nodiscard]] QCoro::Task<> call(QString method, QVariantList arguments);

    bool m_reachable = false;
    VPNState m_state = VPNState::disconnected;
    QString m_error;
    QString m_callError;
    QString m_location;
    ServiceStatistics m_statistics;
    bool m_killSwitch = true;
    bool m_blocking = false;
    bool m_canBlock = false;
    QString m_killSwitchSubtitle;
    QStringList m_dnsServers;
    bool m_busy = false;
    QTimer m_displayTick;
};

} // namespace tavrine
