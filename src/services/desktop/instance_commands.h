#pragma once

// What the running instance does for the command line and for a second launch
// (instance_protocol.h): report the state, connect (to a location), disconnect, list the
// locations, bring the window forward. It acts only through the connection controller's
// public operations, as the window does, and answers when the tunnel has settled.
//
// Refusals change nothing: a connect while signed out or to an unknown location is answered
// with an error before anything is started.

#include "models/vpn_models.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>

#include <chrono>

namespace tavrine {

class VPNService;

class InstanceCommands : public QObject
{
    Q_OBJECT

public:
    // Registration, the client's start-up grace and a location switch's pause fit well inside.
    static constexpr std::chrono::seconds kSettleTimeout{90};

    explicit InstanceCommands(VPNService *vpn, QObject *parent = nullptr);

    // Answers one request; never throws.
    [[nodiscard]] QCoro::Task<QJsonObject> handle(QJsonObject request);

    void setSettleTimeout(std::chrono::milliseconds timeout) { m_settleTimeout = timeout; }

Q_SIGNALS:
    // A second launch asked for the window.
    void showRequested();

private:
    struct Settling
    {
        bool settled = false; // false: the time ran out, or the controller went away
        QString lastError;    // the controller's last error message during the wait
    };

    QJsonObject statusReply() const;
    QJsonObject locationsReply() const;
    [[nodiscard]] QCoro::Task<QJsonObject> connectTo(QString locationId);
    [[nodiscard]] QCoro::Task<QJsonObject> disconnectTunnel();
    // Waits until the controller's sequencer has nothing left to do, at most the settle time.
    [[nodiscard]] QCoro::Task<Settling> waitUntilSettled();

    QPointer<VPNService> m_vpn;
    std::chrono::milliseconds m_settleTimeout = kSettleTimeout;
};

} // namespace tavrine
