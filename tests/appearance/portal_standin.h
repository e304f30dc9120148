#pragma once

// A private D-Bus session bus (its own dbus-daemon) with a stand-in for the freedesktop desktop
// portal on it: python3-dbusmock serving org.freedesktop.portal.Settings at the portal's name and
// path. Read answers "org.freedesktop.appearance" "color-scheme" the way xdg-desktop-portal 1.16
// (Debian 12) does, a variant in a variant; setScheme changes the value and emits SettingChanged
// as the portal does when the desktop switches. Both processes end, and the bus's folder goes,
// with the object.

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace tavrine::test {

class PortalStandin
{
public:
    static constexpr auto kPython = "/usr/bin/python3"; // where Debian's python3-dbusmock lives
    // The bus and the stand-in each say within this that they are there.
    static constexpr int kStartMs = 15000;

    // Why the stand-in cannot run here; empty when it can.
    static QString missing()
    {
        if (QProcess::execute(QStringLiteral("dbus-daemon"), {QStringLiteral("--version")}) != 0)
            return QStringLiteral("no dbus-daemon (package dbus)");
        if (QProcess::execute(QString::fromLatin1(kPython), {QStringLiteral("-c"), QStringLiteral("import dbusmock")}) != 0)
            return QStringLiteral("no python3-dbusmock for /usr/bin/python3 (package python3-dbusmock)");
        return {};
    }

    ~PortalStandin()
    {
        QDBusConnection::disconnectFromBus(kConnectionName);
        for (auto *process : {m_portal.get(), m_bus.get()}) {
            if (process && process->state() != QProcess::NotRunning) {
                process->terminate();
                if (!process->waitForFinished(kStartMs))
                    process->kill();
                process->waitForFinished();
            }
        }
    }

    // Starts the bus, and on it a portal that answers `scheme` (0 none, 1 dark, 2 light), or no
    // portal at all.
    bool start(std::optional<uint> scheme)
    {
        if (!m_dir.isValid())
            return false;
        m_bus = std::make_unique<QProcess>();
        m_bus->start(QStringLiteral("dbus-daemon"),
                     {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address"),
                      QStringLiteral("--address=unix:path=") + m_dir.filePath(QStringLiteral("bus"))});
        if (!m_bus->waitForStarted() || !QTest::qWaitFor([this] { return m_bus->canReadLine(); }, kStartMs))
            return false;
        m_address = QString::fromUtf8(m_bus->readLine()).trimmed();
        m_connection = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(m_address, kConnectionName));
        if (!m_connection->isConnected())
            return false;
        if (!scheme)
            return true;

        m_portal = std::make_unique<QProcess>();
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
        m_portal->setProcessEnvironment(environment);
        m_portal->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_portal->start(QString::fromLatin1(kPython),
                        {QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("org.freedesktop.portal.Desktop"),
                         QStringLiteral("/org/freedesktop/portal/desktop"),
                         QStringLiteral("org.freedesktop.portal.Settings")});
        if (!m_portal->waitForStarted())
            return false;
        auto *names = m_connection->interface();
        if (!QTest::qWaitFor(
                [names] { return names->isServiceRegistered(QStringLiteral("org.freedesktop.portal.Desktop")).value(); },
                kStartMs))
            return false;
        // Read: the setting in a variant in a variant, as the portal answers it.
        if (!mock(QStringLiteral("AddMethod"),
                  {QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("Read"), QStringLiteral("ss"),
                   QStringLiteral("v"),
                   QStringLiteral("ret = dbus.UInt32(getattr(self, 'scheme', 0), variant_level=2) "
                                  "if args == ['org.freedesktop.appearance', 'color-scheme'] "
                                  "else dbus.String('', variant_level=2)")}))
            return false;
        // The test's own handle: change the value and tell whoever listens.
        if (!mock(QStringLiteral("AddMethod"),
                  {QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("SetStandinValue"),
                   QStringLiteral("ssu"), QString(),
                   QStringLiteral("if args[1] == 'color-scheme': self.scheme = args[2]\n"
                                  "self.EmitSignal('org.freedesktop.portal.Settings', 'SettingChanged', 'ssv', "
                                  "[args[0], args[1], dbus.UInt32(args[2])])")}))
            return false;
        return setting(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), *scheme);
    }

    QDBusConnection connection() const { return *m_connection; }
    QString address() const { return m_address; }

    bool setScheme(uint scheme)
    {
        return setting(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), scheme);
    }

    // Changes another setting: it must not be taken for the colour scheme.
    bool setting(const QString &settingNamespace, const QString &key, uint value)
    {
        auto call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.portal.Desktop"),
                                                   QStringLiteral("/org/freedesktop/portal/desktop"),
                                                   QStringLiteral("org.freedesktop.portal.Settings"),
                                                   QStringLiteral("SetStandinValue"));
        call << settingNamespace << key << value;
        return m_connection->call(call).type() == QDBusMessage::ReplyMessage;
    }

private:
    static constexpr auto kConnectionName = "tavrine-test-portal-bus";

    bool mock(const QString &method, const QVariantList &arguments)
    {
        auto call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.portal.Desktop"),
                                                   QStringLiteral("/org/freedesktop/portal/desktop"),
                                                   QStringLiteral("org.freedesktop.DBus.Mock"), method);
        call.setArguments(arguments);
        const auto reply = m_connection->call(call);
        if (reply.type() != QDBusMessage::ReplyMessage)
            qWarning("dbusmock %s: %s", qPrintable(method), qPrintable(reply.errorMessage()));
        return reply.type() == QDBusMessage::ReplyMessage;
    }

    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_bus;
    std::unique_ptr<QProcess> m_portal;
    std::unique_ptr<QDBusConnection> m_connection;
    QString m_address;
};

} // namespace tavrine::test
