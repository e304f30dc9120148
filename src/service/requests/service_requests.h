#pragma once

// What the system service does for its callers, whatever carries the calls (the system bus,
// a local socket): the connection controller's state as named properties, and its operations
// as requests. Every request is first put to the caller authority with the action that guards
// it; only an allowed request reaches the controller, and the answer comes once it has settled.
// A transport only names the caller and carries the properties, the answers and the signals.

#include "service/protocol/service_values.h"
#include "service/requests/caller_authority.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>

#include <functional>

namespace tavrine {

class ConnectionController;

enum class ServiceRequest { connect, switchTo, disconnect, killSwitchOn, killSwitchOff, clearError };

struct ServiceAnswer
{
    enum class Outcome { done, notAuthorized, failed };
    Outcome outcome = Outcome::done;
    QString message; // in words, when not done

    // The error's name a refusal or failure travels as (service_values.h); empty when done.
    QString errorName() const;
};

class ServiceRequests : public QObject
{
    Q_OBJECT

public:
    ServiceRequests(ConnectionController *controller, CallerAuthority *authority, QObject *parent = nullptr);

    // Runs before a connect or switch an allowed caller asked for, before the tunnel starts.
    void setBeforeConnect(std::function<void(const ServiceCaller &)> beforeConnect) { m_beforeConnect = std::move(beforeConnect); }

    // The properties by name: State, Error, Location, Statistics (a ServiceStatistics),
    // KillSwitch, Blocking, CanBlock, KillSwitchSubtitle, DnsServers, Busy.
    static const QStringList &propertyNames();
    QVariantMap properties(const QStringList &names = propertyNames()) const;

    QString state() const;
    QString error() const;
    QString location() const;
    ServiceStatistics statistics() const;
    bool killSwitch() const;
    bool blocking() const;
    bool canBlock() const;
    QString killSwitchSubtitle() const;
    QStringList dnsServers() const;
    bool busy() const;
    // The newest part of the tunnel client's output, secrets hidden: a read, open to every
    // caller the transport could name.
    QString clientLog() const;

    // The action that guards `request` now (lifting a standing block is an action of its own).
    QString actionFor(ServiceRequest request) const;

    [[nodiscard]] QCoro::Task<ServiceAnswer> carryOut(ServiceCaller caller, ServiceRequest request, QString location = {});

Q_SIGNALS:
    void propertiesChanged(const QStringList &names);
    void tunnelLost(const QString &outcome);
    void settled();

private:
    QPointer<ConnectionController> m_controller;
    CallerAuthority *m_authority;
    std::function<void(const ServiceCaller &)> m_beforeConnect;
};

} // namespace tavrine
