#pragma once

// The connection controller wired to real services: the driver runs the stand-in tunnel
// client, the account service restores a locally stored account, and the backend client
// talks to a small loopback server the test controls.

#include "json_test_server.h"
#include "standin_clients.h"
#include "wait_for.h"

#include "platform/platform.h"
#include "services/account/account_service.h"
#include "services/api/api_service.h"
#include "services/account/credential_store.h"
#include "services/tunnel/kill_switch_firewall.h"
#include "services/core/preferences.h"
#include "services/connection/local_tunnel_control.h"
#include "services/connection/vpn_service.h"
#include "services/tunnel/connection_controller.h"
#include "services/tunnel/usque_service.h"
#include "test_settings.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <csignal>
#include <memory>

namespace tavrine::test {

using namespace std::chrono_literals;

// Short waits for the cases that do not test the waits themselves.
inline ConnectionTiming quickConnectionTiming()
{
    ConnectionTiming timing;
    timing.statsInterval = 100ms;
    timing.killSwitchInterval = 300ms;
    timing.switchPause = 50ms;
    timing.warpPollInterval = 20ms;
    return timing;
}

inline VpnTiming quickSessionTiming()
{
    VpnTiming timing;
    timing.autoConnectDelay = 100ms;
    return timing;
}

inline UsqueTiming quickUsqueTiming()
{
    return UsqueTiming{300ms, 100ms, 20ms, 10s};
}

inline const QByteArray kStoredAccount =
    R"({"accountId":"1234567890123456","deviceIds":["d1"],"createdAt":"2026-01-02T03:04:05.000Z","deviceCount":1})";

struct ControllerFixture
{
    // With `firewall`, the controller puts up the kill switch's block: only in a network of
    // the test's own.
    explicit ControllerFixture(bool signedIn, ConnectionTiming timing = quickConnectionTiming(),
                               UsqueTiming usqueTiming = quickUsqueTiming(), KillSwitchFirewall *firewall = nullptr,
                               VpnTiming sessionTiming = quickSessionTiming())
        : timing(timing)
        , usqueTiming(usqueTiming)
        , sessionTiming(sessionTiming)
        , firewall(firewall)
    {
        QSettings(QStringLiteral("Tavrine"), QStringLiteral("Tavrine")).clear();
        if (signedIn)
            Preferences().setText(QStringLiteral("user_account"), QString::fromUtf8(kStoredAccount));
        server.answer(QStringLiteral("/api/servers/all"), 200, "[]");
        server.answer(QStringLiteral("/api/servers/"), 200, "[]");
        ApiServiceOptions options;
        options.bases = {server.base(), server.base()};
        options.credentialStore = &credentials;
        api = std::make_unique<ApiService>(tavrine::test::settings(), options);
        account = std::make_unique<AccountService>(api.get(), tavrine::test::settings());
        start(false);
        QSignalSpy ready(account.get(), &AccountService::initialized);
        if (!account->isInitialized())
            ready.wait(10000);
    }

    ~ControllerFixture()
    {
        // No client of a test may outlive it, nor its record mislead the next test. The
        // controller stops watching first, as the application's does at its end: otherwise its
        // monitor would take the client's stop for a loss and start a restart on its way out.
        if (controller)
            controller->dispose();
        if (usque)
            tavrine::test::waitFor(usque->disconnect());
        quit();
    }

    // The application's start: the driver, the controller, the app's handle on it and the
    // connection's session, bound to the account; then the controller takes over a tunnel
    // client of an earlier run when `adopt` says so (the result says whether there was one).
    // Every message the controller shows from here on is kept in `notices`, once each time.
    bool start(bool adopt = true)
    {
        notices.clear();
        usque = std::make_unique<UsqueService>(nullptr, usqueTiming, applicationFolder);
        controller = std::make_unique<ConnectionController>(usque.get(), tavrine::test::settings(), firewall, timing);
        QObject::connect(controller.get(), &ConnectionController::errorChanged, controller.get(), [this] {
            const auto text = controller->errorMessage().value_or(QString());
            if (!text.isEmpty() && (notices.isEmpty() || notices.last() != text))
                notices.append(text);
        });
        control = std::make_unique<LocalTunnelControl>(controller.get());
        vpn = std::make_unique<VPNService>(control.get(), tavrine::test::settings(), nullptr, sessionTiming);
        QObject::connect(account.get(), &AccountService::changed, vpn.get(),
                         [this] { vpn->updateAccount(account.get()); });
        vpn->updateAccount(account.get());
        return adopt && controller->adoptRunningTunnel();
    }

    // The application quits: a running tunnel client is left running.
    void quit()
    {
        vpn.reset();
        control.reset();
        controller.reset();
        usque.reset();
    }

    ConnectionTiming timing;
    UsqueTiming usqueTiming;
    VpnTiming sessionTiming;
    KillSwitchFirewall *firewall = nullptr;
    // Where the driver looks for the client first; empty: beside the test program.
    QString applicationFolder;
    JsonTestServer server;
    MemoryCredentialStore credentials;
    std::unique_ptr<ApiService> api;
    std::unique_ptr<AccountService> account;
    std::unique_ptr<UsqueService> usque;
    std::unique_ptr<ConnectionController> controller;
    std::unique_ptr<LocalTunnelControl> control;
    std::unique_ptr<VPNService> vpn;
    QStringList notices;
};

} // namespace tavrine::test
