#pragma once

// The app's handle on the tunnel: what it shows of the connection and what it may ask. Behind
// it sits the connection controller (services/tunnel/connection_controller.h), either in the
// app's own process (local_tunnel_control.h: where the app itself holds the rights, Windows
// today) or in the privileged system service (service_tunnel_control.h: Linux), reached over
// the system bus. Everything the window, the tray and the command line know of the tunnel
// comes through here, with one signal per concern.

#include "models/vpn_models.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace tavrine {

class TunnelControl : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // False while the controller cannot be reached (the service is not running); then
    // unreachableReason() says so in words, with what to do, and nothing can be asked.
    virtual bool reachable() const = 0;
    virtual QString unreachableReason() const = 0;

    virtual VPNState state() const = 0;
    // The controller's last message for the user; empty when there is none.
    virtual QString errorMessage() const = 0;
    // The location the tunnel is (or is being, or was last) made for; empty until one is asked for.
    // Kept once the tunnel is down.
    virtual QString location() const = 0;
    // Bytes through the tunnel as last reported, and since when it has been up.
    virtual ConnectionStats stats() const = 0;
    virtual std::optional<QDateTime> connectedAt() const = 0;
    virtual bool killSwitch() const = 0;
    // The kill switch's block is in place.
    virtual bool blocking() const = 0;
    // Whether anything can block here at all, and the Settings row's words for it.
    virtual bool canBlock() const = 0;
    virtual QString killSwitchSubtitle() const = 0;
    // The resolvers the system sends names to now, read back from it.
    virtual QStringList dnsServers() const = 0;
    // A request is being carried out: the tunnel is on its way up or down.
    virtual bool isBusy() const = 0;

    // Each returns once the controller has settled (or the request was refused).
    // Brings the tunnel up for `location`; nothing when it is up (or coming up) there already.
    [[nodiscard]] virtual QCoro::Task<> connect(QString location) = 0;
    // A fresh tunnel for `location` whatever the tunnel is doing now (down, a pause, up again),
    // also when it is up there already; brought up when it was down.
    [[nodiscard]] virtual QCoro::Task<> switchTo(QString location) = 0;
    [[nodiscard]] virtual QCoro::Task<> disconnect() = 0;
    virtual void setKillSwitch(bool value) = 0;
    virtual void clearError() = 0;
    // The newest part of the tunnel client's own output, secrets hidden, for the user's bug
    // report; empty when there is none or it cannot be had. (The client's files sit beside its
    // private key, where the user is never sent.)
    [[nodiscard]] virtual QCoro::Task<QString> clientLog() = 0;

Q_SIGNALS:
    void reachableChanged();
    void stateChanged();
    void errorChanged();
    void locationChanged();
    void statsChanged();
    void killSwitchChanged();
    void blockingChanged();
    void dnsServersChanged();
    void busyChanged();
    void tunnelLost(tavrine::TunnelLoss outcome);
    // A request has been carried out: the tunnel is where it was asked to be, or failed.
    void settled();
};

} // namespace tavrine
