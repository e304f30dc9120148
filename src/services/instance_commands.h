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
    // The controller changed; waits are on this object's own signal, so a controller that goes
    // away ends them at their time-out instead of leaving them hanging.
    void controllerChanged();

private:
    QJsonObject statusReply() const;
    QJsonObject locationsReply() const;
    [[nodiscard]] QCoro::Task<QJsonObject> connectTo(QString locationId);
    [[nodiscard]] QCoro::Task<QJsonObject> disconnectTunnel();
    // Waits until the controller's state is one of `states`; false when the wait timed out or
    // the controller went away.
    [[nodiscard]] QCoro::Task<bool> waitForState(QList<tavrine::VPNState> states);

    QPointer<VPNService> m_vpn;
    std::chrono::milliseconds m_settleTimeout = kSettleTimeout;
};

} // namespace tavrine
