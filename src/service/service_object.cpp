/*
 * Turns calls from the bus into requests on a shared ServiceRequests object and sends its changes
 * back out as signals. Each method slot hands its call to accept(), which postpones the reply and
 * starts carryOut(); that coroutine asks the bus for the caller's user ID, runs the request and
 * sends the reply or error itself. The requests object may go away first, so it is held weakly and
 * checked again after waiting.
 */
#include "service/service_object.h"

#include "services/core/detached_task.h"
#include "services/logging/log_categories.h"

#include <QCoro/QCoroDBusPendingCall>
#include <QDBusConnectionInterface>
#include <QDBusPendingCall>

namespace tavrine {

using namespace service_protocol;

ServiceObject::ServiceObject(ServiceRequests *requests, QDBusConnection bus, QObject *parent)
    : QObject(parent)
    , m_requests(requests)
    , m_bus(bus)
{
    QObject::connect(m_requests, &ServiceRequests::propertiesChanged, this, &ServiceObject::announce);
    QObject::connect(m_requests, &ServiceRequests::tunnelLost, this, &ServiceObject::TunnelLost);
    QObject::connect(m_requests, &ServiceRequests::settled, this, &ServiceObject::Settled);
}

// The object is registered before the name is taken, so a client that sees the name appear already
// finds the object behind it.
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

// Sends the standard property signal by hand, with the new values read from the requests now. The
// last argument, the list of properties invalidated without a value, stays empty.
void ServiceObject::announce(const QStringList &properties)
{
    QVariantMap changed;
    if (m_requests)
        changed = m_requests->properties(properties);
    auto signal = QDBusMessage::createSignal(QString::fromLatin1(kObjectPath),
                                             QStringLiteral("org.freedesktop.DBus.Properties"),
                                             QStringLiteral("PropertiesChanged"));
    signal << QString::fromLatin1(kInterface) << changed << QStringList();
    m_bus.send(signal);
}

// ---- methods ----

void ServiceObject::Connect(const QString &location)
{
    accept(ServiceRequest::connect, location);
}

void ServiceObject::Switch(const QString &location)
{
    accept(ServiceRequest::switchTo, location);
}

void ServiceObject::Disconnect()
{
    accept(ServiceRequest::disconnect);
}

void ServiceObject::SetKillSwitch(bool enabled)
{
    // The flag selects one of two separate requests, so switching on and switching off can be
    // judged differently.
    accept(enabled ? ServiceRequest::killSwitchOn : ServiceRequest::killSwitchOff);
}

void ServiceObject::ClearError()
{
    accept(ServiceRequest::clearError);
}

QString ServiceObject::ClientLog()
{
    // No request means carryOut() answers with the log as soon as the caller is identified,
    // without going through the requests' own carryOut().
    accept(std::nullopt);
    return {}; // the reply goes out once the caller is known
}

void ServiceObject::accept(std::optional<ServiceRequest> request, QString location)
{
    // Both the delayed reply and message() belong to the call being dispatched, so they are used
    // here, before the slot returns. The coroutine gets its own copies because it outlives this
    // frame.
    setDelayedReply(true);
    startDetached(carryOut(message(), request, std::move(location)), lcService, QStringLiteral("A call to the service"));
}

QCoro::Task<> ServiceObject::carryOut(QDBusMessage call, std::optional<ServiceRequest> request, QString location)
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
    // After a wait this object may be gone. The check comes before any member is touched, and the
    // call then ends without a reply from here.
    if (!self)
        co_return;
    if (caller.isEmpty() || uid.type() != QDBusMessage::ReplyMessage || uid.arguments().isEmpty()) {
        qCInfo(lcService).noquote() << "refused a call from" << caller << "- the caller could not be identified";
        m_bus.send(call.createErrorReply(QString::fromLatin1(kNotAuthorizedError),
                                         QStringLiteral("The caller could not be identified.")));
        co_return;
    }
    if (!m_requests) {
        m_bus.send(call.createErrorReply(QString::fromLatin1(kFailedError), QStringLiteral("The service is stopping.")));
        co_return;
    }
    if (!request) {
        m_bus.send(call.createReply(m_requests->clientLog()));
        co_return;
    }
    // The bus name and user ID travel together: a reply carrying 1000 gives this caller's name
    // with uid 1000.
    const ServiceCaller identified{caller, uid.arguments().constFirst().toUInt()};
    const ServiceAnswer answer = co_await m_requests->carryOut(identified, *request, location);
    if (!self)
        co_return;
    if (answer.outcome == ServiceAnswer::Outcome::done)
        m_bus.send(call.createReply());
    else
        m_bus.send(call.createErrorReply(answer.errorName(), answer.message));
}

} // namespace tavrine
