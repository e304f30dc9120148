/*
 * Mirrors the service's properties and turns the user's commands into calls, leaving the transport
 * to a subclass. The subclass feeds reports in through apply(), setReachable() and
 * reportTunnelLost(), and carries calls out in invoke(). Commands do not change the mirrored
 * values themselves; those move when the service reports them. Two messages are kept apart:
 * m_error is the service's own, m_callError tells how the last command from this side failed.
 */
#include "services/connection/remote_tunnel_control.h"

#include "services/core/detached_task.h"
#include "services/logging/log_categories.h"

namespace tavrine {

using namespace service_protocol;

RemoteTunnelControl::RemoteTunnelControl(QObject *parent)
    : TunnelControl(parent)
{
    // The tick changes no data; it makes listeners read stats() again, which works out the
    // duration anew.
    m_displayTick.setInterval(kDisplayTick);
    QObject::connect(&m_displayTick, &QTimer::timeout, this, &TunnelControl::statsChanged);
}

QString RemoteTunnelControl::unreachableReason() const
{
    return m_reachable ? QString() : unreachableText();
}

QString RemoteTunnelControl::errorMessage() const
{
    // The failure of this side's command hides the service's message until it is cleared.
    return m_callError.isEmpty() ? m_error : m_callError;
}

ConnectionStats RemoteTunnelControl::stats() const
{
    // Counters left from an earlier connection are not shown in any other state.
    if (m_state != VPNState::connected)
        return ConnectionStats::zero;
    ConnectionStats stats;
    stats.bytesSent = qint64(m_statistics.sent);
    stats.bytesReceived = qint64(m_statistics.received);
    // Counted from the start time: connected at 10:00:00 and read at 10:01:05 gives 65000 ms. A
    // start that lies ahead of this clock gives 0, not a negative duration.
    if (const auto since = connectedAt())
        stats.duration = std::chrono::milliseconds(std::max<qint64>(0, since->msecsTo(QDateTime::currentDateTime())));
    return stats;
}

std::optional<QDateTime> RemoteTunnelControl::connectedAt() const
{
    if (m_statistics.connectedSinceMsecs <= 0)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(m_statistics.connectedSinceMsecs).toLocalTime();
}

// Takes full and partial reports alike: a property that is absent keeps its value, and one that is
// unchanged emits nothing.
void RemoteTunnelControl::apply(const QVariantMap &properties)
{
    const auto has = [&properties](const char *name) { return properties.contains(QLatin1String(name)); };
    const auto value = [&properties](const char *name) { return properties.value(QLatin1String(name)); };
    if (has("State")) {
        // A state text this side does not know counts as disconnected.
        const auto state = stateFromText(value("State").toString()).value_or(VPNState::disconnected);
        if (state != m_state) {
            m_state = state;
            if (state == VPNState::connected)
                m_displayTick.start();
            else
                m_displayTick.stop();
            // The state goes first, so a listener here still reads the earlier values of the other
            // properties in the same report; their own signals follow.
            Q_EMIT stateChanged();
        }
    }
    const auto update = [&](const char *name, auto &member, auto signal) {
        if (!has(name))
            return;
        // The variant is converted to the member's type; one that cannot be converted gives that
        // type's default value.
        const auto next = value(name).template value<std::decay_t<decltype(member)>>();
        if (next == member)
            return;
        member = next;
        Q_EMIT(this->*signal)();
    };
    update("Error", m_error, &TunnelControl::errorChanged);
    update("Location", m_location, &TunnelControl::locationChanged);
    update("Statistics", m_statistics, &TunnelControl::statsChanged);
    update("KillSwitch", m_killSwitch, &TunnelControl::killSwitchChanged);
    update("Blocking", m_blocking, &TunnelControl::blockingChanged);
    // These two share the signal of Blocking, so a report that changes all three emits it three
    // times.
    update("CanBlock", m_canBlock, &TunnelControl::blockingChanged);
    update("KillSwitchSubtitle", m_killSwitchSubtitle, &TunnelControl::blockingChanged);
    update("DnsServers", m_dnsServers, &TunnelControl::dnsServersChanged);
    update("Busy", m_busy, &TunnelControl::busyChanged);
}

void RemoteTunnelControl::setReachable(bool reachable)
{
    // Keeps repeats silent: the pipe's failed tries report unreachable again every few seconds.
    if (reachable == m_reachable)
        return;
    m_reachable = reachable;
    if (!reachable) {
        // A service that is gone cannot report the end of its work, so it is ended here.
        m_busy = false;
        m_displayTick.stop();
    }
    Q_EMIT reachableChanged();
}

void RemoteTunnelControl::reportTunnelLost(const QString &outcome)
{
    // An outcome text that is not known is dropped without a signal.
    if (const auto loss = lossFromText(outcome))
        Q_EMIT tunnelLost(*loss);
}

void RemoteTunnelControl::setCallError(QString message)
{
    if (message == m_callError)
        return;
    m_callError = std::move(message);
    Q_EMIT errorChanged();
}

QCoro::Task<> RemoteTunnelControl::call(QString method, QVariantList arguments)
{
    // The control can be destroyed while the answer is awaited; self tells whether members may
    // still be used.
    QPointer self(this);
    if (!m_reachable) {
        setCallError(unreachableReason());
        co_return;
    }
    // The message of an earlier failure goes as soon as a new command starts.
    setCallError({});
    const CallAnswer answer = co_await invoke(method, arguments);
    if (!self)
        co_return;
    if (!answer.errorName.isEmpty()) {
        qCInfo(lcService).noquote() << method << "was not carried out:" << answer.errorName << answer.message;
        setCallError(answer.message);
    }
}

QCoro::Task<> RemoteTunnelControl::connect(QString location)
{
    // Built outside the co_await expression: g++ 12 mishandles temporaries there.
    const QVariantList arguments{location};
    co_await call(QStringLiteral("Connect"), arguments);
}

QCoro::Task<> RemoteTunnelControl::switchTo(QString location)
{
    // Built outside the co_await expression: g++ 12 mishandles temporaries there.
    const QVariantList arguments{location};
    co_await call(QStringLiteral("Switch"), arguments);
}

QCoro::Task<> RemoteTunnelControl::disconnect()
{
    const QVariantList none;
    co_await call(QStringLiteral("Disconnect"), none);
}

void RemoteTunnelControl::setKillSwitch(bool value)
{
    // Nobody waits for this call, and killSwitch() keeps the old value until the service reports
    // the new one.
    startDetached(call(QStringLiteral("SetKillSwitch"), {value}), lcService, QStringLiteral("Setting the kill switch"));
}

void RemoteTunnelControl::clearError()
{
    setCallError({});
    // Asked only when reachable: otherwise call() would set the unreachable message and undo the
    // clearing above. m_error itself empties with the service's next report.
    if (!m_error.isEmpty() && m_reachable)
        startDetached(call(QStringLiteral("ClearError"), {}), lcService, QStringLiteral("Clearing the message"));
}

QCoro::Task<QString> RemoteTunnelControl::clientLog()
{
    if (!m_reachable)
        co_return QString();
    QPointer self(this);
    const QVariantList none;
    // Goes to invoke() directly, not through call(), so a log that cannot be fetched is written to
    // the app's log and does not replace the message shown to the user.
    const CallAnswer answer = co_await invoke(QStringLiteral("ClientLog"), none);
    if (!self)
        co_return QString();
    if (!answer.errorName.isEmpty()) {
        qCInfo(lcService).noquote() << "the tunnel client's log could not be had:" << answer.errorName << answer.message;
        co_return QString();
    }
    co_return answer.text;
}

} // namespace tavrine
