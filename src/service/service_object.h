#pragma once

// The system service's one object on the bus (app.tavrine.Service1.xml): the service's
// requests (requests/service_requests.h) as properties and methods. Every method first
// identifies the caller (a caller the bus cannot name a user for is refused); the requests ask
// polkit, with the caller's bus name, whether it may; the reply comes once the controller has
// settled. Each property change goes out as PropertiesChanged.

#include "service/protocol/service_protocol.h"
#include "service/requests/service_requests.h"

#include <QCoro/QCoroTask>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QObject>
#include <QPointer>
#include <QStringList>


namespace tavrine {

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
    ServiceObject(ServiceRequests *requests, QDBusConnection bus, QObject *parent = nullptr);

    // Registers the object and takes the bus name. False (with the reason logged) when either fails.
    bool publish();

    uint version() const { return service_protocol::kVersion; }
    QString state() const { return m_requests->state(); }
    QString error() const { return m_requests->error(); }
    QString location() const { return m_requests->location(); }
    ServiceStatistics statistics() const { return m_requests->statistics(); }
    bool killSwitch() const { return m_requests->killSwitch(); }
    bool blocking() const { return m_requests->blocking(); }
    bool canBlock() const { return m_requests->canBlock(); }
    QString killSwitchSubtitle() const { return m_requests->killSwitchSubtitle(); }
    QStringList dnsServers() const { return m_requests->dnsServers(); }
    bool busy() const { return m_requests->busy(); }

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
    // Takes the call over (the reply comes later) and carries it out once the caller is known;
    // without a request, the call reads the client's log.
    void accept(std::optional<ServiceRequest> request, QString location = {});
    [[nodiscard]] QCoro::Task<> carryOut(QDBusMessage call, std::optional<ServiceRequest> request, QString location);
    void announce(const QStringList &properties);

    QPointer<ServiceRequests> m_requests;
    QDBusConnection m_bus;
};

} // namespace tavrine
