/*
 * Reaches the service over D-Bus. The constructor subscribes to the name's owner and to the
 * service's signals, then refresh() asks for all properties at once; later changes come in through
 * propertiesChanged(). Both ways pass through unwrapped() before the base class's apply(). Whether
 * the service is reachable follows from the owner of its bus name and from the outcome of
 * refresh(), while invoke() carries single calls and does not alter it.
 */
#include "services/connection/service_tunnel_control.h"

#include "service/protocol/service_protocol.h"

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

// The properties as they arrived, with what D-Bus left marshalled (the statistics' structure,
// the resolvers' list) taken out of its wrapping.
QVariantMap unwrapped(QVariantMap properties)
{
    // Qt delivers structures and lists inside a variant as a QDBusArgument, which has to be read
    // as a definite type, so the type is chosen by the property's name. Plain values such as
    // strings and booleans pass unchanged.
    for (auto it = properties.begin(); it != properties.end(); ++it) {
        if (!it.value().canConvert<QDBusArgument>())
            continue;
        const auto argument = it.value().value<QDBusArgument>();
        if (it.key() == QLatin1String("Statistics"))
            it.value() = QVariant::fromValue(qdbus_cast<ServiceStatistics>(argument));
        else if (it.key() == QLatin1String("DnsServers"))
            it.value() = qdbus_cast<QStringList>(argument);
    }
    return properties;
}

} // namespace

ServiceTunnelControl::ServiceTunnelControl(QDBusConnection bus, QObject *parent)
    : RemoteTunnelControl(parent)
    , m_bus(std::move(bus))
{
    // Done before any message is sent or decoded, since Qt needs the types registered to read the
    // statistics' structure.
    registerServiceProtocolTypes();
    if (!m_bus.isConnected())
        return; // no system bus: unreachable for good
    m_watcher = std::make_unique<QDBusServiceWatcher>(QString::fromLatin1(kBusName), m_bus,
                                                      QDBusServiceWatcher::WatchForOwnerChange);
    QObject::connect(m_watcher.get(), &QDBusServiceWatcher::serviceOwnerChanged, this,
                     [this](const QString &, const QString &, const QString &newOwner) {
                         // An empty new owner means the service left the bus. Any other owner is a
                         // service that started or took over, so everything is read afresh.
                         if (newOwner.isEmpty())
                             setReachable(false);
                         else
                             refresh();
                     });
    const auto service = QString::fromLatin1(kBusName);
    const auto path = QString::fromLatin1(kObjectPath);
    // QDBusConnection takes the receiver as SLOT() or SIGNAL() text, which is matched at run time:
    // a change to the slot's name or parameters has to be made here too.
    m_bus.connect(service, path, kPropertiesInterface, QStringLiteral("PropertiesChanged"), this,
                  SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
    m_bus.connect(service, path, QString::fromLatin1(kInterface), QStringLiteral("Settled"), this, SIGNAL(settled()));
    m_bus.connect(service, path, QString::fromLatin1(kInterface), QStringLiteral("TunnelLost"), this,
                  SLOT(tunnelLostText(QString)));
    // Asked after subscribing, so a change made while the reply is under way is not missed.
    refresh();
}

ServiceTunnelControl::~ServiceTunnelControl() = default;

QString ServiceTunnelControl::unreachableText() const
{
    return QStringLiteral("The Tavrine VPN service is not running, so nothing can connect. Start it with "
                          "\u201csudo systemctl start tavrine\u201d, or install Tavrine VPN again.");
}

void ServiceTunnelControl::refresh()
{
    auto getAll = methodCall(kPropertiesInterface, QStringLiteral("GetAll"));
    getAll << QString::fromLatin1(kInterface);
    // The call does not block the thread. The watcher is a child of this object, so a reply that
    // comes after destruction runs nothing.
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(getAll), this);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        watcher->deleteLater();
        const QDBusMessage reply = watcher->reply();
        // An error reply, such as the one for a name nobody owns, ends here as well.
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            setReachable(false);
            return;
        }
        // The properties are in place before reachableChanged() is emitted, in the same order as
        // over the pipe.
        apply(unwrapped(qdbus_cast<QVariantMap>(reply.arguments().constFirst())));
        setReachable(true);
    });
}

void ServiceTunnelControl::propertiesChanged(const QString &interfaceName, const QVariantMap &changed,
                                             const QStringList &)
{
    // The signal belongs to the whole object and names the interface it is about; changes of other
    // interfaces are ignored.
    if (interfaceName == QLatin1String(kInterface))
        apply(unwrapped(changed));
}

void ServiceTunnelControl::tunnelLostText(const QString &outcome)
{
    reportTunnelLost(outcome);
}

QCoro::Task<RemoteTunnelControl::CallAnswer> ServiceTunnelControl::invoke(QString method, QVariantList arguments)
{
    auto message = methodCall(QString::fromLatin1(kInterface), method);
    message.setArguments(arguments);
    // The limit is given in milliseconds, so 120 s becomes 120000. Without it Qt's much shorter
    // default would apply and could end a slow connect early.
    QDBusPendingCall pending = m_bus.asyncCall(message, int(std::chrono::milliseconds(kCallTimeout).count()));
    // No member is used after this point, so the call can finish even if the control has gone.
    const QDBusMessage reply = co_await pending;
    if (reply.type() == QDBusMessage::ErrorMessage)
        co_return CallAnswer{reply.errorName(), reply.errorMessage(), {}};
    // A method that returns nothing gives an empty text; for ClientLog the first argument is the
    // log.
    co_return CallAnswer{{}, {}, reply.arguments().isEmpty() ? QString() : reply.arguments().constFirst().toString()};
}

} // namespace tavrine
