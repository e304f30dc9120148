#include "services/connection/service_tunnel_control.h"

#include "services/core/detached_task.h"
#include "services/logging/log_categories.h"

#include <QCoro/QCoroDBusPendingCall>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCall>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

namespace tavrine {

using namespace service_protocol;

namespace {

const QString kPropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

QDBusMessage methodCall(const QString &interfaceName, const QString &method)
{
    return QDBusMessage::createMethodCall(QString::fromLatin1(kBusName), QString::fromLatin1(kObjectPath),
                                          interfaceName, method);
}

// A property's value as it arrived: plain, or still wrapped as D-Bus marshalled it.
template<typename T>
T valueOf(const QVariant &value)
{
    if (value.canConvert<QDBusArgument>())
        return qdbus_cast<T>(value.value<QDBusArgument>());
    return value.value<T>();
}

} // namespace

ServiceTunnelControl::ServiceTunnelControl(QDBusConnection bus, QObject *parent)
    : TunnelControl(parent)
    , m_bus(std::move(bus))
{
    registerServiceProtocolTypes();
    m_displayTick.setInterval(kDisplayTick);
    QObject::connect(&m_displayTick, &QTimer::timeout, this, &TunnelControl::statsChanged);
    if (!m_bus.isConnected())
        return; // no system bus: unreachable for good
    m_watcher = std::make_unique<QDBusServiceWatcher>(QString::fromLatin1(kBusName), m_bus,
                                                      QDBusServiceWatcher::WatchForOwnerChange);
    QObject::connect(m_watcher.get(), &QDBusServiceWatcher::serviceOwnerChanged, this,
                     [this](const QString &, const QString &, const QString &newOwner) {
                         if (newOwner.isEmpty())
                             setReachable(false);
                         else
                             refresh();
                     });
    const auto service = QString::fromLatin1(kBusName);
    const auto path = QString::fromLatin1(kObjectPath);
    m_bus.connect(service, path, kPropertiesInterface, QStringLiteral("PropertiesChanged"), this,
                  SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
    m_bus.connect(service, path, QString::fromLatin1(kInterface), QStringLiteral("Settled"), this, SIGNAL(settled()));
    m_bus.connect(service, path, QString::fromLatin1(kInterface), QStringLiteral("TunnelLost"), this,
                  SLOT(tunnelLostText(QString)));
    refresh();
}

ServiceTunnelControl::~ServiceTunnelControl() = default;

QString ServiceTunnelControl::unreachableReason() const
{
    if (m_reachable)
        return {};
    return QStringLiteral("The Tavrine VPN service is not running, so nothing can connect. Start it with "
                          "\u201csudo systemctl start tavrine\u201d, or install Tavrine VPN again.");
}

QString ServiceTunnelControl::errorMessage() const
{
    return m_callError.isEmpty() ? m_error : m_callError;
}

ConnectionStats ServiceTunnelControl::stats() const
{
    if (m_state != VPNState::connected)
        return ConnectionStats::zero;
    ConnectionStats stats;
    stats.bytesSent = qint64(m_statistics.sent);
    stats.bytesReceived = qint64(m_statistics.received);
    if (const auto since = connectedAt())
        stats.duration = std::chrono::milliseconds(std::max<qint64>(0, since->msecsTo(QDateTime::currentDateTime())));
    return stats;
}

std::optional<QDateTime> ServiceTunnelControl::connectedAt() const
{
    if (m_statistics.connectedSinceMsecs <= 0)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(m_statistics.connectedSinceMsecs).toLocalTime();
}

void ServiceTunnelControl::refresh()
{
    auto getAll = methodCall(kPropertiesInterface, QStringLiteral("GetAll"));
    getAll << QString::fromLatin1(kInterface);
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(getAll), this);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        watcher->deleteLater();
        const QDBusMessage reply = watcher->reply();
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            setReachable(false);
            return;
        }
        apply(valueOf<QVariantMap>(reply.arguments().constFirst()));
        setReachable(true);
    });
}

void ServiceTunnelControl::propertiesChanged(const QString &interfaceName, const QVariantMap &changed,
                                             const QStringList &)
{
    if (interfaceName == QLatin1String(kInterface))
        apply(changed);
}

void ServiceTunnelControl::tunnelLostText(const QString &outcome)
{
    if (const auto loss = lossFromText(outcome))
        Q_EMIT tunnelLost(*loss);
}

void ServiceTunnelControl::apply(const QVariantMap &properties)
{
    const auto has = [&properties](const char *name) { return properties.contains(QLatin1String(name)); };
    const auto value = [&properties](const char *name) { return properties.value(QLatin1String(name)); };
    if (has("State")) {
        const auto state = stateFromText(value("State").toString()).value_or(VPNState::disconnected);
        if (state != m_state) {
            m_state = state;
            if (state == VPNState::connected)
                m_displayTick.start();
            else
                m_displayTick.stop();
            Q_EMIT stateChanged();
        }
    }
    const auto update = [&](const char *name, auto &member, auto signal) {
        if (!has(name))
            return;
        const auto next = valueOf<std::decay_t<decltype(member)>>(value(name));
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
    update("CanBlock", m_canBlock, &TunnelControl::blockingChanged);
    update("KillSwitchSubtitle", m_killSwitchSubtitle, &TunnelControl::blockingChanged);
    update("DnsServers", m_dnsServers, &TunnelControl::dnsServersChanged);
    update("Busy", m_busy, &TunnelControl::busyChanged);
}

void ServiceTunnelControl::setReachable(bool reachable)
{
    if (reachable == m_reachable)
        return;
    m_reachable = reachable;
    if (!reachable) {
        m_busy = false;
        m_displayTick.stop();
    }
    Q_EMIT reachableChanged();
}

void ServiceTunnelControl::setCallError(QString message)
{
    if (message == m_callError)
        return;
    m_callError = std::move(message);
    Q_EMIT errorChanged();
}

QCoro::Task<> ServiceTunnelControl::call(QString method, QVariantList arguments)
{
    QPointer self(this);
    if (!m_reachable) {
        setCallError(unreachableReason());
        co_return;
    }
    setCallError({});
    auto message = methodCall(QString::fromLatin1(kInterface), method);
    message.setArguments(arguments);
    QDBusPendingCall pending = m_bus.asyncCall(message, int(std::chrono::milliseconds(kCallTimeout).count()));
    const QDBusMessage reply = co_await pending;
    if (!self)
        co_return;
    if (reply.type() == QDBusMessage::ErrorMessage) {
        qCInfo(lcService).noquote() << method << "was not carried out:" << reply.errorName() << reply.errorMessage();
        setCallError(reply.errorMessage());
    }
}

QCoro::Task<> ServiceTunnelControl::connect(QString location)
{
    // Built outside the co_await expression: g++ 12 mishandles temporaries there.
    const QVariantList arguments{location};
    co_await call(QStringLiteral("Connect"), arguments);
}

QCoro::Task<> ServiceTunnelControl::switchTo(QString location)
{
    // Built outside the co_await expression: g++ 12 mishandles temporaries there.
    const QVariantList arguments{location};
    co_await call(QStringLiteral("Switch"), arguments);
}

QCoro::Task<> ServiceTunnelControl::disconnect()
{
    const QVariantList none;
    co_await call(QStringLiteral("Disconnect"), none);
}

void ServiceTunnelControl::setKillSwitch(bool value)
{
    startDetached(call(QStringLiteral("SetKillSwitch"), {value}), lcService, QStringLiteral("Setting the kill switch"));
}

void ServiceTunnelControl::clearError()
{
    setCallError({});
    if (!m_error.isEmpty() && m_reachable)
        startDetached(call(QStringLiteral("ClearError"), {}), lcService, QStringLiteral("Clearing the message"));
}

QCoro::Task<QString> ServiceTunnelControl::clientLog()
{
    if (!m_reachable)
        co_return QString();
    QPointer self(this);
    QDBusPendingCall pending = m_bus.asyncCall(methodCall(QString::fromLatin1(kInterface), QStringLiteral("ClientLog")),
                                               int(std::chrono::milliseconds(kCallTimeout).count()));
    const QDBusMessage reply = co_await pending;
    if (!self)
        co_return QString();
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        qCInfo(lcService).noquote() << "the tunnel client's log could not be had:" << reply.errorName() << reply.errorMessage();
        co_return QString();
    }
    co_return reply.arguments().constFirst().toString();
}

} // namespace tavrine
