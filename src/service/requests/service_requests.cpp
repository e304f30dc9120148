/*
 * Stands between the transports and the connection controller. The controller's signals go out as
 * lists of property names, and properties() resolves such names to current values through the
 * getters, so no value is cached here. A request goes through carryOut(), which picks the guarding
 * action with actionFor(), waits for the authority and only then drives the controller. The
 * controller may be destroyed first: the getters then give fallback values and requests fail. The
 * authority is a plain pointer and has to outlive its use here.
 */
#include "service/requests/service_requests.h"

#include "services/logging/log_categories.h"
#include "services/tunnel/connection_controller.h"
#include "services/tunnel/kill_switch_firewall.h"

#include <QDateTime>

namespace tavrine {

using namespace service_protocol;

QString ServiceAnswer::errorName() const
{
    // Without a default label the compiler can point out an outcome that was forgotten; the last
    // return covers a value outside the enum.
    switch (outcome) {
    case Outcome::done:
        return {};
    case Outcome::notAuthorized:
        return QString::fromLatin1(kNotAuthorizedError);
    case Outcome::failed:
        return QString::fromLatin1(kFailedError);
    }
    return {};
}

ServiceRequests::ServiceRequests(ConnectionController *controller, CallerAuthority *authority, QObject *parent)
    : QObject(parent)
    , m_controller(controller)
    , m_authority(authority)
{
    using C = ConnectionController;
    // The inner lambda takes no parameters, so whatever the signal carries is dropped and
    // listeners read the value afresh. `names` is captured by copy because the lambda runs long
    // after the constructor returns.
    const auto relay = [this](auto signal, QStringList names) {
        QObject::connect(m_controller, signal, this, [this, names] { Q_EMIT propertiesChanged(names); });
    };
    // Statistics goes with State because statistics() is all zeros unless connected: entering or
    // leaving that state changes the figures without a statsChanged.
    relay(&C::stateChanged, {QStringLiteral("State"), QStringLiteral("Statistics")});
    relay(&C::errorChanged, {QStringLiteral("Error")});
    relay(&C::locationChanged, {QStringLiteral("Location")});
    relay(&C::statsChanged, {QStringLiteral("Statistics")});
    relay(&C::killSwitchChanged, {QStringLiteral("KillSwitch")});
    relay(&C::blockingChanged, {QStringLiteral("Blocking")});
    relay(&C::dnsServersChanged, {QStringLiteral("DnsServers")});
    relay(&C::busyChanged, {QStringLiteral("Busy")});
    QObject::connect(m_controller, &C::tunnelLost, this,
                     [this](TunnelLoss outcome) { Q_EMIT tunnelLost(lossText(outcome)); });
    QObject::connect(m_controller, &C::settled, this, &ServiceRequests::settled);
}

const QStringList &ServiceRequests::propertyNames()
{
    // Each name here needs its branch in properties(), or it is silently left out of the result.
    // CanBlock and KillSwitchSubtitle have no relay in the constructor, so propertiesChanged does
    // not announce them.
    static const QStringList names{
        QStringLiteral("State"),    QStringLiteral("Error"),    QStringLiteral("Location"),
        QStringLiteral("Statistics"), QStringLiteral("KillSwitch"), QStringLiteral("Blocking"),
        QStringLiteral("CanBlock"), QStringLiteral("KillSwitchSubtitle"), QStringLiteral("DnsServers"),
        QStringLiteral("Busy")};
    return names;
}

QVariantMap ServiceRequests::properties(const QStringList &names) const
{
    // An unknown name is skipped, not reported: asking for "State" and "Foo" gives a map with
    // State alone.
    QVariantMap values;
    for (const auto &name : names) {
        if (name == QLatin1String("State"))
            values.insert(name, state());
        else if (name == QLatin1String("Error"))
            values.insert(name, error());
        else if (name == QLatin1String("Location"))
            values.insert(name, location());
        else if (name == QLatin1String("Statistics"))
            values.insert(name, QVariant::fromValue(statistics()));
        else if (name == QLatin1String("KillSwitch"))
            values.insert(name, killSwitch());
        else if (name == QLatin1String("Blocking"))
            values.insert(name, blocking());
        else if (name == QLatin1String("CanBlock"))
            values.insert(name, canBlock());
        else if (name == QLatin1String("KillSwitchSubtitle"))
            values.insert(name, killSwitchSubtitle());
        else if (name == QLatin1String("DnsServers"))
            values.insert(name, dnsServers());
        else if (name == QLatin1String("Busy"))
            values.insert(name, busy());
    }
    return values;
}

QString ServiceRequests::state() const
{
    return m_controller ? stateText(m_controller->state()) : QString();
}

QString ServiceRequests::error() const
{
    return m_controller ? m_controller->errorMessage().value_or(QString()) : QString();
}

QString ServiceRequests::location() const
{
    return m_controller ? m_controller->location() : QString();
}

ServiceStatistics ServiceRequests::statistics() const
{
    // Outside the connected state the figures of the last tunnel are not shown.
    if (!m_controller || m_controller->state() != VPNState::connected)
        return {};
    const auto &stats = m_controller->stats();
    const auto since = m_controller->connectedAt();
    // Negative counts are raised to 0 before the cast, which would turn -1 into
    // 18446744073709551615. Without a connection time the last field is 0.
    return {quint64(std::max<qint64>(0, stats.bytesSent)), quint64(std::max<qint64>(0, stats.bytesReceived)),
            since ? since->toMSecsSinceEpoch() : 0};
}

bool ServiceRequests::killSwitch() const
{
    return m_controller && m_controller->killSwitch();
}

bool ServiceRequests::blocking() const
{
    return m_controller && m_controller->blocking();
}

bool ServiceRequests::canBlock() const
{
    // Without a firewall the answer is no, so the null test has to come before the call.
    return m_controller && m_controller->firewall() && m_controller->firewall()->canBlock();
}

QString ServiceRequests::killSwitchSubtitle() const
{
    // Unlike the other getters, this one falls back to a fixed text rather than an empty one.
    return m_controller && m_controller->firewall() ? m_controller->firewall()->killSwitchSubtitle()
                                                    : KillSwitchFirewall::blockingSubtitle();
}

QStringList ServiceRequests::dnsServers() const
{
    return m_controller ? m_controller->dnsServers() : QStringList();
}

bool ServiceRequests::busy() const
{
    return m_controller && m_controller->isBusy();
}

QString ServiceRequests::clientLog() const
{
    return m_controller ? m_controller->clientLog() : QString();
}

// The answer depends on the moment: a disconnect maps to kActionDisconnect normally, but to
// kActionLiftBlock while blocking() is true, and that in turn lets carryOut() prompt the user.
QString ServiceRequests::actionFor(ServiceRequest request) const
{
    switch (request) {
    case ServiceRequest::connect:
    case ServiceRequest::switchTo:
    case ServiceRequest::clearError:
        return QString::fromLatin1(kActionConnect);
    case ServiceRequest::disconnect:
        // With a block standing, a disconnect opens the network again.
        return QString::fromLatin1(blocking() ? kActionLiftBlock : kActionDisconnect);
    case ServiceRequest::killSwitchOn:
        return QString::fromLatin1(kActionKillSwitch);
    case ServiceRequest::killSwitchOff:
        return QString::fromLatin1(blocking() ? kActionLiftBlock : kActionKillSwitch);
    }
    return {};
}

// The arguments are taken by value because they are still needed after the coroutine has been
// suspended.
QCoro::Task<ServiceAnswer> ServiceRequests::carryOut(ServiceCaller caller, ServiceRequest request, QString location)
{
    // The authority may wait minutes for a user, and this object can be destroyed meanwhile. The
    // guarded pointer has to be made before the wait and tested after it, before any member is
    // touched.
    QPointer self(this);
    const auto action = actionFor(request);
    // Only what may open the network asks the user; the rest is answered by the policy alone.
    const bool mayPrompt = action == QLatin1String(kActionLiftBlock);
    const auto allowed = co_await m_authority->check(caller, action, mayPrompt);
    if (!self)
        co_return ServiceAnswer{ServiceAnswer::Outcome::failed, QStringLiteral("The service is stopping.")};
    if (!allowed.authorized) {
        qCInfo(lcService).noquote() << "refused" << action << "for" << caller.name << ":" << allowed.reason;
        // A reason of "the system did not allow it" reaches the caller as "Not allowed: the system
        // did not allow it."
        co_return ServiceAnswer{ServiceAnswer::Outcome::notAuthorized, QStringLiteral("Not allowed: %1.").arg(allowed.reason)};
    }
    qCInfo(lcService).noquote() << action << "for" << caller.name;
    // The controller has a lifetime of its own and may have gone during the wait even though this
    // object is still there.
    if (!m_controller)
        co_return ServiceAnswer{ServiceAnswer::Outcome::failed, QStringLiteral("The service is stopping.")};
    // Placed after the authorization so that a refused caller never triggers the hook, and before
    // the switch so that it finishes before the tunnel starts. The hook is optional.
    if ((request == ServiceRequest::connect || request == ServiceRequest::switchTo) && m_beforeConnect)
        m_beforeConnect(caller);
    switch (request) {
    case ServiceRequest::connect:
        co_await m_controller->connect(location);
        break;
    case ServiceRequest::switchTo:
        co_await m_controller->switchTo(location);
        break;
    case ServiceRequest::disconnect:
        co_await m_controller->disconnect();
        break;
    case ServiceRequest::killSwitchOn:
    case ServiceRequest::killSwitchOff:
        // One call serves both requests: killSwitchOn passes true, killSwitchOff false.
        m_controller->setKillSwitch(request == ServiceRequest::killSwitchOn);
        break;
    case ServiceRequest::clearError:
        m_controller->clearError();
        break;
    }
    // "Done" means that the operation ran to its end, not that the tunnel is up; how it went is
    // read from State and Error.
    co_return ServiceAnswer{};
}

} // namespace tavrine
