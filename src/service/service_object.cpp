#include "service/service_object.h"

#include "services/core/detached_task.h"
#include "services/logging/log_categories.h"
#include "services/tunnel/connection_controller.h"
#include "services/tunnel/kill_switch_firewall.h"

#include <QCoro/QCoroDBusPendingCall>
#include <QDBusConnectionInterface>
#include <QDBusPendingCall>
#include <QDateTime>

namespace tavrine {

using namespace service_protocol;

ServiceObject::ServiceObject(ConnectionController *controller, QDBusConnection bus, QObject *parent)
    : QObject(parent)
    , m_controller(controller)
    , m_bus(bus)
    , m_authority(bus)
{
    using C = ConnectionController;
    const auto relay = [this](auto signal, QStringList properties) {
        QObject::connect(m_controller, signal, this, [this, properties] { announce(properties); });
    };
    relay(&C::stateChanged, {QStringLiteral("State"), QStringLiteral("Statistics")});
    relay(&C::errorChanged, {QStringLiteral("Error")});
    relay(&C::locationChanged, {QStringLiteral("Location")});
    relay(&C::statsChanged, {QStringLiteral("Statistics")});
    relay(&C::killSwitchChanged, {QStringLiteral("KillSwitch")});
    relay(&C::blockingChanged, {QStringLiteral("Blocking")});
    relay(&C::dnsServersChanged, {QStringLiteral("DnsServers")});
    relay(&C::busyChanged, {QStringLiteral("Busy")});
    QObject::connect(m_controller, &C::tunnelLost, this,
                     [this](TunnelLoss outcome) { Q_EMIT TunnelLost(lossText(outcome)); });
    QObject::connect(m_controller, &C::settled, this, &ServiceObject::Settled);
}

bool ServiceObject::publish()
{
    if (!m_bus.registerObject(QString::fromLatin1(kObjectPath), this,
                              QDBusConnection::ExportScriptableSlots | QDBusConnection::ExportScriptableSignals
                                  | QDBusConnection::ExportAllProperties)) {
        qCCritical(lcService) << "cannot register the service's object:" << m_bus.lastError().message();
        return false;
    }
    if (!m_bus.registerService(QString::fromLatin1(kBusName))) {
        qCCritical(lcService) << "cannot own" << kBusName << "on the bus:" << m_bus.lastError().message();
        return false;
    }
    return true;
}

// ---- properties ----

QString ServiceObject::state() const
{
    return m_controller ? stateText(m_controller->state()) : QString();
}

QString ServiceObject::error() const
{
    return m_controller ? m_controller->errorMessage().value_or(QString()) : QString();
}

QString ServiceObject::location() const
{
    return m_controller ? m_controller->location() : QString();
}

ServiceStatistics ServiceObject::statistics() const
{
    if (!m_controller || m_controller->state() != VPNState::connected)
        return {};
    const auto &stats = m_controller->stats();
    const auto since = m_controller->connectedAt();
    return {quint64(std::max<qint64>(0, stats.bytesSent)), quint64(std::max<qint64>(0, stats.bytesReceived)),
            since ? since->toMSecsSinceEpoch() : 0};
}

bool ServiceObject::killSwitch() const
{
    return m_controller && m_controller->killSwitch();
}

bool ServiceObject::blocking() const
{
    return m_controller && m_controller->blocking();
}

bool ServiceObject::canBlock() const
{
    return m_controller && m_controller->firewall() && m_controller->firewall()->canBlock();
}

QString ServiceObject::killSwitchSubtitle() const
{
    return m_controller && m_controller->firewall() ? m_controller->firewall()->killSwitchSubtitle()
                                                    : KillSwitchFirewall::blockingSubtitle();
}

QStringList ServiceObject::dnsServers() const
{
    return m_controller ? m_controller->dnsServers() : QStringList();
}

bool ServiceObject::busy() const
{
    return m_controller && m_controller->isBusy();
}

void ServiceObject::announce(const QStringList &properties)
{
    QVariantMap changed;
    for (const auto &name : properties)
        changed.insert(name, property(name.toLatin1().constData()));
    auto signal = QDBusMessage::createSignal(QString::fromLatin1(kObjectPath),
                                             QStringLiteral("org.freedesktop.DBus.Properties"),
                                             QStringLiteral("PropertiesChanged"));
    signal << QString::fromLatin1(kInterface) << changed << QStringList();
    m_bus.send(signal);
}

// ---- methods ----

void ServiceObject::Connect(const QString &location)
{
    accept(Request::connect, location);
}

void ServiceObject::Switch(const QString &location)
{
    accept(Request::switchTo, location);
}

void ServiceObject::Disconnect()
{
    accept(Request::disconnect);
}

void ServiceObject::SetKillSwitch(bool enabled)
{
    accept(enabled ? Request::killSwitchOn : Request::killSwitchOff);
}

void ServiceObject::ClearError()
{
    accept(Request::clearError);
}

QString ServiceObject::ClientLog()
{
    accept(Request::readClientLog);
    return {}; // the reply goes out once the caller is known
}

QString ServiceObject::actionFor(Request request) const
{
    switch (request) {
    case Request::readClientLog:
        return {}; // a read: no action to authorise
    case Request::connect:
    case Request::switchTo:
    case Request::clearError:
        return QString::fromLatin1(kActionConnect);
    case Request::disconnect:
        // With a block standing, a disconnect opens the network again.
        return QString::fromLatin1(blocking() ? kActionLiftBlock : kActionDisconnect);
    case Request::killSwitchOn:
        return QString::fromLatin1(kActionKillSwitch);
    case Request::killSwitchOff:
        return QString::fromLatin1(blocking() ? kActionLiftBlock : kActionKillSwitch);
    }
    return {};
}

void ServiceObject::accept(Request request, QString location)
{
    setDelayedReply(true);
    startDetached(carryOut(message(), request, std::move(location)), lcService, QStringLiteral("A call to the service"));
}

QCoro::Task<> ServiceObject::carryOut(QDBusMessage call, Request request, QString location)
{
    QPointer self(this);
    // A caller the bus cannot name a user for is nobody polkit could judge: refused.
    const auto caller = call.service();
    auto askUid = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                                 QStringLiteral("org.freedesktop.DBus"),
                                                 QStringLiteral("GetConnectionUnixUser"));
    askUid << caller;
    QDBusPendingCall uidCall = m_bus.asyncCall(askUid);
    const QDBusMessage uid = co_await uidCall;
    if (!self)
        co_return;
    if (caller.isEmpty() || uid.type() != QDBusMessage::ReplyMessage || uid.arguments().isEmpty()) {
        qCInfo(lcService).noquote() << "refused a call from" << caller << "- the caller could not be identified";
        m_bus.send(call.createErrorReply(QString::fromLatin1(kNotAuthorizedError),
                                         QStringLiteral("The caller could not be identified.")));
        co_return;
    }
    if (request == Request::readClientLog) {
        m_bus.send(call.createReply(m_controller ? m_controller->clientLog() : QString()));
        co_return;
    }
    const auto action = actionFor(request);
    // Only what may open the network asks the user; the rest is answered by the policy alone.
    const bool mayPrompt = action == QLatin1String(kActionLiftBlock);
    const auto allowed = co_await m_authority.check(caller, action, mayPrompt);
    if (!self)
        co_return;
    if (!allowed.authorized) {
        qCInfo(lcService).noquote() << "refused" << action << "for" << caller << "(uid" << uid.arguments().constFirst().toUInt() << "):"
                                    << allowed.reason;
        m_bus.send(call.createErrorReply(QString::fromLatin1(kNotAuthorizedError),
                                         QStringLiteral("Not allowed: %1.").arg(allowed.reason)));
        co_return;
    }
    const auto callerUid = uid.arguments().constFirst().toUInt();
    qCInfo(lcService).noquote() << action << "for uid" << callerUid;
    if (!m_controller) {
        m_bus.send(call.createErrorReply(QString::fromLatin1(kFailedError), QStringLiteral("The service is stopping.")));
        co_return;
    }
    if ((request == Request::connect || request == Request::switchTo) && m_beforeConnect)
        m_beforeConnect(callerUid);
    switch (request) {
    case Request::connect:
        co_await m_controller->connect(location);
        break;
    case Request::switchTo:
        co_await m_controller->switchTo(location);
        break;
    case Request::disconnect:
        co_await m_controller->disconnect();
        break;
    case Request::killSwitchOn:
    case Request::killSwitchOff:
        m_controller->setKillSwitch(request == Request::killSwitchOn);
        break;
    case Request::clearError:
        m_controller->clearError();
        break;
    case Request::readClientLog:
        break; // answered above
    }
    if (self)
        m_bus.send(call.createReply());
}

} // namespace tavrine
