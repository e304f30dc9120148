#include "platform/linux/portal_colour_scheme.h"

#include "services/log_categories.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace tavrine::platform {

namespace {

// A running portal answers within a few milliseconds; this only bounds a portal that hangs,
// since the first frame waits for the answer (a dark desktop should not see a white flash).
constexpr int kRunningPortalReadMs = 300;

constexpr uint kPortalDark = 1;
constexpr uint kPortalLight = 2;

QDBusMessage readRequest()
{
    auto message = QDBusMessage::createMethodCall(PortalColourScheme::kService.toString(),
                                                  PortalColourScheme::kPath.toString(),
                                                  PortalColourScheme::kInterface.toString(), QStringLiteral("Read"));
    message << PortalColourScheme::kNamespace.toString() << PortalColourScheme::kKey.toString();
    return message;
}

} // namespace

PortalColourScheme::PortalColourScheme(QDBusConnection bus, QObject *parent)
    : SystemColourSchemeReader(parent)
    , m_bus(std::move(bus))
{
    if (!m_bus.isConnected()) {
        qCDebug(lcApp) << "No session bus: the desktop's colour scheme is not followed";
        return;
    }
    m_bus.connect(kService.toString(), kPath.toString(), kInterface.toString(), QStringLiteral("SettingChanged"),
                  this, SLOT(settingChanged(QString, QString, QDBusVariant)));
    readWithoutStarting();
}

SystemColourPreference PortalColourScheme::fromPortalValue(const QVariant &value)
{
    QVariant inner = value;
    // A variant holds at most a handful of levels; the bound guards a malformed answer.
    for (int depth = 0; depth < 8 && inner.metaType() == QMetaType::fromType<QDBusVariant>(); ++depth)
        inner = inner.value<QDBusVariant>().variant();
    bool isNumber = false;
    const auto number = inner.toUInt(&isNumber);
    if (!isNumber)
        return SystemColourPreference::none;
    if (number == kPortalDark)
        return SystemColourPreference::dark;
    if (number == kPortalLight)
        return SystemColourPreference::light;
    return SystemColourPreference::none;
}

void PortalColourScheme::readWithoutStarting()
{
    auto request = readRequest();
    // A portal that is not running answers "unknown service" at once instead of being started
    // while the first frame waits.
    request.setAutoStartService(false);
    const auto reply = m_bus.call(request, QDBus::Block, kRunningPortalReadMs);
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
        take(fromPortalValue(reply.arguments().constFirst()));
        return;
    }
    qCDebug(lcApp).noquote() << "The desktop portal did not answer at once:" << reply.errorName();
    readStartingThePortal();
}

void PortalColourScheme::readStartingThePortal()
{
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(readRequest()), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *call) {
        call->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *call;
        if (reply.isError()) {
            qCDebug(lcApp).noquote() << "No desktop portal for the colour scheme:" << reply.error().name();
            return;
        }
        take(fromPortalValue(QVariant::fromValue(reply.value())));
    });
}

void PortalColourScheme::settingChanged(const QString &settingNamespace, const QString &key, const QDBusVariant &value)
{
    if (settingNamespace != kNamespace || key != kKey)
        return;
    take(fromPortalValue(QVariant::fromValue(value)));
}

void PortalColourScheme::take(SystemColourPreference preference)
{
    if (preference == m_preference)
        return;
    m_preference = preference;
    Q_EMIT preferenceChanged();
}

std::unique_ptr<SystemColourSchemeReader> systemColourSchemeReader()
{
    return std::make_unique<PortalColourScheme>(QDBusConnection::sessionBus());
}

} // namespace tavrine::platform
