#include "platform/linux/portal_colour_scheme.h"

#include "services/logging/log_categories.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QString>

namespace tavrine::platform {

// Declared here rather than in the header: the Windows build's checks compile every moc output
// of the library, and this one needs Qt D-Bus, which the Windows build does not have.
class PortalColourScheme : public SystemColourSchemeReader
{
    Q_OBJECT

public:
    static constexpr QStringView kService = u"org.freedesktop.portal.Desktop";
    static constexpr QStringView kPath = u"/org/freedesktop/portal/desktop";
    static constexpr QStringView kInterface = u"org.freedesktop.portal.Settings";
    static constexpr QStringView kNamespace = u"org.freedesktop.appearance";
    static constexpr QStringView kKey = u"color-scheme";

    explicit PortalColourScheme(QDBusConnection bus, QObject *parent = nullptr);

    SystemColourPreference preference() const override { return m_preference; }

private Q_SLOTS:
    void settingChanged(const QString &settingNamespace, const QString &key, const QDBusVariant &value);

private:
    void readWithoutStarting();
    void readStartingThePortal();
    void take(SystemColourPreference preference);

    QDBusConnection m_bus;
    SystemColourPreference m_preference = SystemColourPreference::none;
};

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

SystemColourPreference portalColourPreference(const QVariant &value)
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
        take(portalColourPreference(reply.arguments().constFirst()));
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
        take(portalColourPreference(QVariant::fromValue(reply.value())));
    });
}

void PortalColourScheme::settingChanged(const QString &settingNamespace, const QString &key, const QDBusVariant &value)
{
    if (settingNamespace != kNamespace || key != kKey)
        return;
    take(portalColourPreference(QVariant::fromValue(value)));
}

void PortalColourScheme::take(SystemColourPreference preference)
{
    if (preference == m_preference)
        return;
    m_preference = preference;
    Q_EMIT preferenceChanged();
}

std::unique_ptr<SystemColourSchemeReader> portalColourSchemeReader(const QDBusConnection &bus)
{
    return std::make_unique<PortalColourScheme>(bus);
}

std::unique_ptr<SystemColourSchemeReader> systemColourSchemeReader()
{
    return portalColourSchemeReader(QDBusConnection::sessionBus());
}

} // namespace tavrine::platform

#include "system_colour_scheme_linux.moc"
