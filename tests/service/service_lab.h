#pragma once

// The system service as it runs on a machine, made by a test: a private stand-in for the system
// bus (dbus-daemon with the package's own policy for the service, tests/service/
// system-bus.conf.in), polkit stood in by python3-dbusmock's polkitd template (which actions it
// allows is the test's to say), the service itself as root with its state in a folder of the
// test's, and an ordinary user made for the test (and removed at its end) who runs the app and
// the command line, from copies in a folder everyone may enter.
//
// The test runs as root in a network namespace of its own (OWN_NETWORK in tests/TavrineTests.
// cmake); the service, its tunnel client and everything it does to the network stay there.
// Every process started here ends with the lab, also when the test fails.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <vector>

namespace tavrine::test {

struct CommandRun
{
    int exitCode = -1;
    QString standardOutput;
    QString standardError;
};

class ServiceLab
{
public:
    // Why no lab can be made here (not root, a program missing); nothing when it can.
    static std::optional<QString> unavailableReason();

    // Makes the bus, polkit's stand-in and the user; error() says what failed.
    ServiceLab();
    ~ServiceLab();
    ServiceLab(const ServiceLab &) = delete;
    ServiceLab &operator=(const ServiceLab &) = delete;

    bool ready() const { return m_error.isEmpty(); }
    const QString &error() const { return m_error; }

    // The service, started and on the bus (or not: false, with what it printed in error()).
    // `environment` adds to what it inherits (the stand-in client's switches).
    bool startService();
    // Ends it with SIGTERM (a stop) or SIGKILL (a crash) and waits for it to be gone.
    void stopService(int signal);
    bool serviceRuns() const;
    QString serviceOutput() const;

    // The actions polkit's stand-in allows from now on; every other is refused.
    bool allowActions(const QStringList &actions);

    // A connection of the test's own to the bus (as root).
    QDBusConnection bus() const;
    // Calls a method of the service's interface and waits for the answer.
    QDBusMessage call(const QString &method, const QVariantList &arguments = {});
    // The service's property, read over the bus.
    QVariant property(const QString &name);

    // The ordinary user's command line: `tavrine <arguments>`, waited for.
    CommandRun commandLine(const QStringList &arguments);
    // Any program run as the ordinary user, with the user's environment (the lab's bus as the
    // system bus), waited for.
    CommandRun runAsUser(const QString &program, const QStringList &arguments);
    // The ordinary user's app (the window, offscreen), started; it runs until killed or the lab ends.
    QProcess *startApp();
    // Writes the ordinary user's stored account, as the window keeps it after a sign-in.
    bool signInUser();
    const QString &userName() const { return m_user; }
    // The ordinary user's home folder, theirs to write.
    QString userHome() const { return m_folder.filePath(QStringLiteral("home")); }
    // The tunnel client's identity as the service keeps it.
    QString serviceIdentityPath() const { return m_folder.filePath(QStringLiteral("state/Tavrine/usque.json")); }
    // Makes the file or folder the ordinary user's.
    bool giveToUser(const QString &path) const;
    QString busAddress() const { return m_busAddress; }
    // Where a caller may connect without the bus knowing its user (loopback TCP, anonymous).
    QString anonymousAddress() const { return m_anonymousAddress; }

private:
    QString make();
    QProcessEnvironment userEnvironment() const;
    QStringList asUser(const QString &program, const QStringList &arguments) const;

    QTemporaryDir m_folder; // mode 0755: the user's copies, the bus socket, the user's home
    QString m_error;
    QString m_user;
    QString m_busAddress;
    QString m_anonymousAddress;
    QString m_connectionName;
    std::unique_ptr<QProcess> m_bus;
    std::unique_ptr<QProcess> m_polkit;
    std::unique_ptr<QProcess> m_service;
    mutable QString m_serviceOutput;
    std::vector<std::unique_ptr<QProcess>> m_apps;
};

} // namespace tavrine::test

// For initTestCase(): skips with the reason where the lab cannot be made, but fails as root,
// where it must run (CI is root: a skip there would hide a test that never ran).
#define TAVRINE_REQUIRE_SERVICE_LAB()                                                                                  \
    do {                                                                                                               \
        if (const auto why = tavrine::test::ServiceLab::unavailableReason()) {                                         \
            if (::geteuid() == 0)                                                                                      \
                QFAIL(qPrintable(*why));                                                                               \
            QSKIP(qPrintable(*why));                                                                                   \
        }                                                                                                              \
    } while (false)
