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
#include "services/tunnel/usque_service.h"
#include "services/tunnel/vpn_service.h"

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
inline VpnTiming quickVpnTiming()
{
    VpnTiming timing;
    timing.statsInterval = 100ms;
    timing.killSwitchInterval = 300ms;
    timing.switchPause = 50ms;
    timing.autoConnectDelay = 100ms;
    timing.warpPollInterval = 20ms;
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
    explicit ControllerFixture(bool signedIn, VpnTiming vpnTiming = quickVpnTiming(),
                               UsqueTiming usqueTiming = quickUsqueTiming(), KillSwitchFirewall *firewall = nullptr)
    {
        QSettings(QStringLiteral("Tavrine"), QStringLiteral("Tavrine")).clear();
        if (signedIn)
            Preferences().setText(QStringLiteral("user_account"), QString::fromUtf8(kStoredAccount));
        server.answer(QStringLiteral("/api/servers/all"), 200, "[]");
        server.answer(QStringLiteral("/api/servers/"), 200, "[]");
        ApiServiceOptions options;
        options.bases = {server.base(), server.base()};
        options.credentialStore = &credentials;
        api = std::make_unique<ApiService>(options);
        account = std::make_unique<AccountService>(api.get());
        usque = std::make_unique<UsqueService>(nullptr, usqueTiming);
        vpn = std::make_unique<VPNService>(usque.get(), nullptr, vpnTiming, firewall);
        QObject::connect(account.get(), &AccountService::changed, vpn.get(),
                         [this] { vpn->updateAccount(account.get()); });
        vpn->updateAccount(account.get());
        QSignalSpy ready(account.get(), &AccountService::initialized);
        if (!account->isInitialized())
            ready.wait(10000);
    }

    ~ControllerFixture()
    {
        // No client of a test may outlive it, nor its record mislead the next test. The
        // controller stops watching first, as the application's does at its end: otherwise its
        // monitor would take the client's stop for a loss and start a restart on its way out.
        if (vpn)
            vpn->dispose();
        if (usque)
            tavrine::test::waitFor(usque->disconnect());
        vpn.reset();
        usque.reset();
    }

    JsonTestServer server;
    MemoryCredentialStore credentials;
    std::unique_ptr<ApiService> api;
    std::unique_ptr<AccountService> account;
    std::unique_ptr<UsqueService> usque;
    std::unique_ptr<VPNService> vpn;
};

} // namespace tavrine::test
