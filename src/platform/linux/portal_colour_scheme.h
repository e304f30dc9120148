#pragma once

// The Linux side of system_colour_scheme.h: the freedesktop portal's colour-scheme setting on a
// D-Bus connection (the session bus in the application; a private bus with a stand-in portal in
// tests).

#include "platform/system_colour_scheme.h"

#include <QDBusConnection>
#include <QDBusVariant>
#include <QString>

namespace tavrine::platform {

class PortalColourScheme : public SystemColourSchemeReader
{
    Q_OBJECT

public:
    static constexpr QStringView kService = u"org.freedesktop.portal.Desktop";
    static constexpr QStringView kPath = u"/org/freedesktop/portal/desktop";
    static constexpr QStringView kInterface = u"org.freedesktop.portal.Settings";
    static constexpr QStringView kNamespace = u"org.freedesktop.appearance";
    static constexpr QStringView kKey = u"color-scheme";

    // Reads the setting at once from a portal that already runs, and subscribes to its changes.
    // A portal that is not running yet is started and read without waiting for it.
    explicit PortalColourScheme(QDBusConnection bus, QObject *parent = nullptr);

    SystemColourPreference preference() const override { return m_preference; }

    // The portal's value: Read wraps the setting's variant in another one (older portals) or
    // not (newer ones); any depth is unwrapped. Unknown values mean no preference.
    static SystemColourPreference fromPortalValue(const QVariant &value);

private Q_SLOTS:
    void settingChanged(const QString &settingNamespace, const QString &key, const QDBusVariant &value);

private:
    void readWithoutStarting();
    void readStartingThePortal();
    void take(SystemColourPreference preference);

    QDBusConnection m_bus;
    SystemColourPreference m_preference = SystemColourPreference::none;
};

} // namespace tavrine::platform
