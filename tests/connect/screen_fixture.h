#pragma once

// The whole application as a user meets it, for window tests: the real root with its real
// services, the backend client aimed at a tavrine-sandbox child process (or at a closed port,
// for the built-in catalogue), the stand-in tunnel client beside the test binary, and the
// main window loaded offscreen. Helpers find and press items by object name.

#include "https_client.h"
#include "sandbox_process.h"
#include "standin_environment.h"
#include "test_environment.h"
#include "ui_test_support.h"
#include "wait_for.h"

#include "build_settings.h"
#include "main/tavrine_app.h"
#include "services/account/account_service.h"
#include "services/account/credential_store.h"
#include "services/connection/local_tunnel_control.h"
#include "services/connection/vpn_service.h"
#include "services/tunnel/kill_switch_firewall.h"

#include <QAccessible>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickWindow>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <csignal>
#include <functional>
#include <memory>

namespace tavrine::test {

using namespace std::chrono_literals;

// A debug build of the sandbox on a busy two-core machine takes a while to listen.
constexpr int kSandboxStartMs = 20000;
// Restoring the account waits for the backend client's start (keychain aside, quick).
constexpr int kAccountReadyMs = 10000;
// From pressing Connect to CONNECTED: registration of the stand-in client plus the grace period.
constexpr int kConnectMs = 20000;
// Creating or logging in to an account: PBKDF2 in the sandbox's debug build.
constexpr int kSignInMs = 20000;

inline const QByteArray kStoredAccount =
    R"({"accountId":"1234567890123456","deviceIds":["d1"],"createdAt":"2026-01-02T03:04:05.000Z","deviceCount":1})";

// The stand-in client's start is judged after this: long enough to see "Connecting...",
// short enough for a quick suite. (The full three seconds are the driver tests' business.)
inline UsqueTiming screenUsqueTiming()
{
    UsqueTiming timing;
    timing.gracePeriod = 1000ms;
    return timing;
}

// The controller's states in the order they came, each with the time it began.
class StateRecorder
{
public:
    explicit StateRecorder(VPNService &vpn)
        : m_vpn(vpn)
    {
        m_clock.start();
        m_states.append({vpn.state(), 0});
        m_connection = QObject::connect(&vpn, &VPNService::stateChanged, [this] {
            if (m_vpn.state() != m_states.last().state)
                m_states.append({m_vpn.state(), m_clock.elapsed()});
        });
    }
    ~StateRecorder() { QObject::disconnect(m_connection); }

    QList<VPNState> states() const
    {
        QList<VPNState> list;
        for (const auto &entry : m_states)
            list.append(entry.state);
        return list;
    }
    // Milliseconds from the first entry in `from` to the next entry in `to` after it; -1 if none.
    qint64 gap(VPNState from, VPNState to) const
    {
        for (qsizetype i = 0; i < m_states.size(); ++i) {
            if (m_states[i].state != from)
                continue;
            for (qsizetype j = i + 1; j < m_states.size(); ++j) {
                if (m_states[j].state == to)
                    return m_states[j].atMs - m_states[i].atMs;
            }
        }
        return -1;
    }

private:
    struct Entry
    {
        VPNState state;
        qint64 atMs;
    };
    VPNService &m_vpn;
    QElapsedTimer m_clock;
    QList<Entry> m_states;
    QMetaObject::Connection m_connection;
};

// Types `text` into whatever has the keyboard focus, one key at a time (QTest has no
// keyClicks for windows).
inline void typeKeys(QWindow *window, const QString &text)
{
    for (const QChar c : text)
        QTest::keyClick(window, c.toLatin1());
}

// Presses Tab until `target` has the keyboard focus; false when it never gets it within
// `maxTabs` presses (it is not in the tab chain).
inline bool tabTo(QWindow *window, QQuickItem *target, int maxTabs = 20)
{
    for (int i = 0; i < maxTabs && !target->hasActiveFocus(); ++i)
        QTest::keyClick(window, Qt::Key_Tab);
    return target->hasActiveFocus();
}

// What a screen reader announces for the item.
inline QString accessibleName(QQuickItem *item)
{
    auto *accessible = QAccessible::queryAccessibleInterface(item);
    return accessible ? accessible->text(QAccessible::Name) : QString();
}

enum class Backend {
    Sandbox,     // tavrine-sandbox with its six locations
    Unreachable, // a closed loopback port: the catalogue stays the built-in one
};

// Where the window's tunnel controller runs: in the test's own process, or (as in the product on
// Linux) behind the system service.
enum class TunnelHost { inProcess, systemService };

struct ScreenOptions
{
    Backend backend = Backend::Sandbox;
    bool storedAccount = false;       // an account saved on this machine before the start
    QString storedSelection;          // the location chosen in an earlier run
    QString releaseTag;               // the release feed's tag from the start; empty: "build-45"
    QByteArray storedAccountRecord;   // with storedAccount: this record instead of kStoredAccount
    std::chrono::milliseconds killSwitchInterval{}; // the monitor's period; zero: the product's
    // The desktop's light or dark preference; empty: the product's reader of this session.
    std::function<std::unique_ptr<platform::SystemColourSchemeReader>()> systemColourScheme;
    // The whole app in this test process, its controller too (the system service has tests of
    // its own); a test that shows the service missing asks for it on a system bus of its choice.
    TunnelHost tunnelHost = TunnelHost::inProcess;
};

// Waits for the controller to reach `state`; on failure the message names the last error.
#define TRY_STATE(screen, expected, timeoutMs)                                                                         \
    QVERIFY2(QTest::qWaitFor([&] { return (screen).vpn().state() == (expected); }, (timeoutMs)),                       \
             qPrintable(QStringLiteral("state %1, last error \"%2\"")                                                 \
                            .arg(vpnStateText((screen).vpn().state()), (screen).lastError())))

class ScreenFixture
{
public:
    explicit ScreenFixture(ScreenOptions options)
        : m_options(std::move(options))
    {
    }

    ~ScreenFixture() { stop(); }

    // Starts the backend, the root and the window. False (with a warning) when one of them
    // did not come up; the test then fails on its QVERIFY.
    bool start()
    {
        QSettings(QStringLiteral("Tavrine"), QStringLiteral("Tavrine")).clear();
        if (m_options.storedAccount)
            QSettings(QStringLiteral("Tavrine"), QStringLiteral("Tavrine"))
                .setValue(QStringLiteral("user_account"),
                          QString::fromUtf8(m_options.storedAccountRecord.isEmpty() ? kStoredAccount
                                                                                    : m_options.storedAccountRecord));
        if (!m_options.storedSelection.isEmpty())
            QSettings(QStringLiteral("Tavrine"), QStringLiteral("Tavrine"))
                .setValue(QStringLiteral("selectedServer"), m_options.storedSelection);

        m_clientLog = m_dir.filePath(QStringLiteral("standin.log"));
        resetStandinSwitches(m_clientLog);

        std::array<QString, 2> bases;
        if (m_options.backend == Backend::Sandbox) {
            m_sandbox = std::make_unique<SandboxProcess>(m_dir.filePath(QStringLiteral("sandbox-state.json")),
                                                         m_dir.filePath(QStringLiteral("release.json")));
            m_sandbox->start();
            QSignalSpy announced(&m_sandbox->process(), &QProcess::readyReadStandardOutput);
            QElapsedTimer waited;
            waited.start();
            while (!m_sandbox->isListening() && m_sandbox->isRunning() && waited.elapsed() < kSandboxStartMs)
                announced.wait(500);
            if (!m_sandbox->isListening()) {
                qWarning("the sandbox did not start: %s", m_sandbox->log().constData());
                return false;
            }
            bases = {base(m_sandbox->ports()[0]), base(m_sandbox->ports()[1])};
            if (!m_options.releaseTag.isEmpty())
                setReleaseTag(m_options.releaseTag);
        } else {
            bases = {base(closedPort()), base(closedPort())};
        }

        TavrineAppOptions appOptions;
        appOptions.api.bases = bases;
        appOptions.api.extraCaFile = QStringLiteral(TAVRINE_TEST_SANDBOX_DIR "/ca.crt");
        appOptions.api.credentialStore = &m_credentials;
        if (m_options.tunnelHost == TunnelHost::inProcess) {
            ConnectionTiming connection;
            if (m_options.killSwitchInterval.count() > 0)
                connection.killSwitchInterval = m_options.killSwitchInterval;
            appOptions.tunnelControl = [connection](Settings *settings, QObject *parent) -> TunnelControl * {
                return LocalTunnelControl::createOwning(settings, screenUsqueTiming(), connection, parent);
            };
        }
        if (m_options.systemColourScheme)
            appOptions.systemColourScheme = m_options.systemColourScheme;
        // The release feed is the sandbox's too; never a developer's sandbox on the fixed ports.
        appOptions.update.releaseApiHost = bases[0];
        appOptions.update.releaseSiteHost = bases[0];
        appOptions.update.extraCaFile = appOptions.api.extraCaFile;
        appOptions.update.openUrl = [this](const QUrl &url) {
            m_openedUrls.append(url);
            return m_browserAnswers;
        };
        m_app = std::make_unique<TavrineApp>(nullptr, appOptions);
        if (!m_app->show()) {
            qWarning("the main window did not load");
            return false;
        }
        // The window shows each controller error once and clears it; keep it for reports.
        QObject::connect(&m_app->vpnService(), &VPNService::stateChanged, &m_app->vpnService(), [this] {
            if (!m_app->vpnService().errorMessageText().isEmpty())
                m_lastError = m_app->vpnService().errorMessageText();
        });
        m_window = qobject_cast<QQuickWindow *>(m_app->engine().rootObjects().first());
        if (!m_window || !QTest::qWaitForWindowExposed(m_window))
            return false;
        // The Locations and Settings tabs are built once the first frame is on screen.
        if (!QTest::qWaitFor([this] { return item("serversScreen") && item("settingsScreen"); }))
            return false;
        QElapsedTimer waited;
        waited.start();
        while (!m_app->accountService().isInitialized() && waited.elapsed() < kAccountReadyMs)
            QTest::qWait(20);
        return m_app->accountService().isInitialized();
    }

    void stop()
    {
        if (m_app) {
            // The application leaves a running client running when it ends; a test may not.
            auto &vpn = m_app->vpnService();
            (void)QTest::qWaitFor(
                [&vpn] { return vpn.state() != VPNState::connecting && vpn.state() != VPNState::disconnecting; },
                kConnectMs);
            // A block that outlived its tunnel is lifted too, or the next test would find it.
            if (vpn.state() != VPNState::disconnected || m_app->vpnService().blocking())
                tavrine::test::waitFor(m_app->vpnService().disconnect());
            m_window = nullptr;
            m_app.reset();
        }
        for (const qint64 pid : clientPids())
            ::kill(pid_t(pid), SIGKILL); // only clients this test started; gone ones ignore it
        if (m_sandbox) {
            ::kill(pid_t(m_sandbox->process().processId()), SIGCONT); // in case a test paused it
            m_sandbox.reset();
        }
    }

    TavrineApp &app() { return *m_app; }
    // The controller's last error message, also after the window has shown and cleared it.
    QString lastError() const { return m_lastError; }
    VPNService &vpn() { return m_app->vpnService(); }
    AccountService &account() { return m_app->accountService(); }
    QQuickWindow *window() const { return m_window; }

    QQuickItem *item(const char *objectName) const { return findItem(m_window, objectName); }

    // Any object of the window by name, also those that are not items (sheets, models).
    QObject *object(const char *objectName) const
    {
        const auto name = QString::fromLatin1(objectName);
        if (auto *found = m_window->findChild<QObject *>(name))
            return found;
        return m_window->contentItem()->findChild<QObject *>(name);
    }

    // Presses an item at its centre; false when there is no visible item of that name.
    bool click(const char *objectName) const
    {
        // A sheet places itself when the window polishes: render a frame so the item's
        // position is the one on screen.
        (void)m_window->grabWindow();
        auto *target = item(objectName);
        if (!target || !target->isVisible())
            return false;
        QTest::mouseClick(m_window, Qt::LeftButton, {}, sceneCentre(target));
        return true;
    }

    QImage grab() const { return m_window->grabWindow(); }

    // The tunnel clients started so far ("run"), by process id, oldest first.
    QList<qint64> clientPids() const
    {
        QList<qint64> pids;
        QFile log(m_clientLog);
        if (!log.open(QIODevice::ReadOnly))
            return pids;
        for (const auto &line : log.readAll().split('\n')) {
            const auto entry = QJsonDocument::fromJson(line).object();
            if (entry.value(QStringLiteral("args")).toArray().first().toString() == QLatin1String("run"))
                pids.append(entry.value(QStringLiteral("pid")).toInteger());
        }
        return pids;
    }
    int clientRuns() const { return int(clientPids().size()); }

    // Requests the sandbox has answered on `path` (its request log on stderr). The log line may
    // arrive after the answer it logs: wait for a count to grow with QTRY_COMPARE.
    int backendRequests(const QByteArray &path) const
    {
        if (!m_sandbox)
            return 0;
        int count = 0;
        for (const auto &line : m_sandbox->log().split('\n')) {
            const auto fields = line.split(' ');
            if (fields.size() >= 3 && fields.at(2) == path)
                ++count;
        }
        return count;
    }

    // The sandbox stops answering (SIGSTOP) until resumeBackend: requests wait in its socket.
    void pauseBackend() { ::kill(pid_t(m_sandbox->process().processId()), SIGSTOP); }
    void resumeBackend() { ::kill(pid_t(m_sandbox->process().processId()), SIGCONT); }

    // The sandbox's release feed, read afresh on every request.
    QString releaseFile() const { return m_dir.filePath(QStringLiteral("release.json")); }

    // Rewrites the tag of the sandbox's release feed; the next check reads it.
    void setReleaseTag(const QString &tag) const
    {
        QFile file(releaseFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        auto release = QJsonDocument::fromJson(file.readAll()).object();
        file.close();
        release[QStringLiteral("tag_name")] = tag;
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QJsonDocument(release).toJson());
    }

    // What the update checker handed to the browser, and whether the browser takes it.
    const QList<QUrl> &openedUrls() const { return m_openedUrls; }
    void setBrowserAnswers(bool answers) { m_browserAnswers = answers; }

    // Creates an account for another device straight at the sandbox; returns its ID.
    QString registerAccountElsewhere(const QString &pin) const
    {
        HttpsClient client(QStringLiteral(TAVRINE_TEST_SANDBOX_DIR "/ca.crt"));
        const QJsonObject body{{QStringLiteral("pin"), pin},
                               {QStringLiteral("device_id"), QUuid::createUuid().toString(QUuid::Id128)},
                               {QStringLiteral("device_name"), QStringLiteral("linux")},
                               {QStringLiteral("platform"), QStringLiteral("linux")}};
        const auto reply = client.send("POST", QUrl(base(m_sandbox->ports()[0]) + QStringLiteral("/api/accounts/register")),
                                       {{"Content-Type", "application/json"},
                                        {"X-Api-Key", build::kApiKey.toString().toLatin1()}},
                                       QJsonDocument(body).toJson(QJsonDocument::Compact));
        return reply.json().object().value(QStringLiteral("account_id")).toString();
    }

private:
    static QString base(quint16 port) { return QStringLiteral("https://127.0.0.1:%1").arg(port); }

    // A loopback port that refuses connections: it was free a moment ago.
    static quint16 closedPort()
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        return probe.serverPort();
    }

    ScreenOptions m_options;
    QTemporaryDir m_dir;
    QString m_clientLog;
    MemoryCredentialStore m_credentials;
    std::unique_ptr<SandboxProcess> m_sandbox;
    std::unique_ptr<TavrineApp> m_app;
    QQuickWindow *m_window = nullptr;
    QString m_lastError;
    QList<QUrl> m_openedUrls;
    bool m_browserAnswers = true;
};

} // namespace tavrine::test
