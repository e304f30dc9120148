#pragma once

// The system service's one object on the bus (app.tavrine.Service1.xml): the connection
// controller's state as properties, its operations as methods. Every method first identifies
// the caller (a caller the bus cannot name a user for is refused) and asks polkit whether that
// caller may do it; only then does the controller act, and the reply comes once it has settled.
// Each property change goes out as PropertiesChanged.

#include "service/polkit_authority.h"
#include "service/protocol/service_protocol.h"

#include <QCoro/QCoroTask>
#include <QDBusContext>
#include <QDBusMessage>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>


namespace tavrine {

class ConnectionController;

class ServiceObject : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "app.tavrine.Service1")
    Q_PROPERTY(uint Version READ version)
    Q_PROPERTY(QString State READ state)
    Q_PROPERTY(QString Error READ error)
    Q_PROPERTY(QString Location READ location)
    Q_PROPERTY(tavrine::ServiceStatistics Statistics READ statistics)
    Q_PROPERTY(bool KillSwitch READ killSwitch)
    Q_PROPERTY(bool Blocking READ blocking)
    Q_PROPERTY(bool CanBlock READ canBlock)
    Q_PROPERTY(QString KillSwitchSubtitle READ killSwitchSubtitle)
    Q_PROPERTY(QStringList DnsServers READ dnsServers)
    Q_PROPERTY(bool Busy READ busy)

public:
    ServiceObject(ConnectionController *controller, QDBusConnection bus, QObject *parent = nullptr);

    // Runs before a connect that a caller of this user id was allowed, before the tunnel starts.
    void setBeforeConnect(std::function<void(uint callerUid)> beforeConnect) { m_beforeConnect = std::move(beforeConnect); }

    // Registers the object and takes the bus name. False (with the reason logged) when either fails.
    bool publish();

    uint version() const { return service_protocol::kVersion; }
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

public Q_SLOTS:
    Q_SCRIPTABLE void Connect(const QString &location);
    Q_SCRIPTABLE void Switch(const QString &location);
    Q_SCRIPTABLE void Disconnect();
    Q_SCRIPTABLE void SetKillSwitch(bool enabled);
    Q_SCRIPTABLE void ClearError();
    // The newest part of the tunnel client's output, secrets hidden: open, like the properties,
    // to every caller the bus can name a user for.
    Q_SCRIPTABLE QString ClientLog();

Q_SIGNALS:
    Q_SCRIPTABLE void TunnelLost(const QString &outcome);
    Q_SCRIPTABLE void Settled();

private:
    enum class Request { connect, switchTo, disconnect, killSwitchOn, killSwitchOff, clearError, readClientLog };

    // Takes the call over (the reply comes later) and carries it out once it is allowed.
    void accept(Request request, QString location = {});
    [[nodiscard]] QCoro::Task<> carryOut(QDBusMessage call, Request request, QString location);
    QString actionFor(Request request) const;
    void announce(const QStringList &properties);

    QPointer<ConnectionController> m_controller;
    QDBusConnection m_bus;
    PolkitAuthority m_authority;
    std::function<void(uint callerUid)> m_beforeConnect;
};

} // namespace tavrine
