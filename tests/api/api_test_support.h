#pragma once

// Shared by the backend client's tests: a client aimed at loopback bases with short waits,
// and catching the failure of a call.

#include "wait_for.h"

#include "services/api/api_exception.h"
#include "services/api/api_service.h"
#include "services/account/credential_store.h"
#include "test_settings.h"

#include <QDir>
#include <QSettings>

#include <memory>
#include <optional>

namespace tavrine::test {

using namespace std::chrono_literals;

// Long enough for a TLS handshake and an answer from loopback on a busy debug build, short
// enough that cases where nothing answers end quickly.
constexpr auto kShortResponseTimeout = 1000ms;
// The pause only has to exist; its full length is checked once, in the attempt-order test.
constexpr auto kShortPassPause = 50ms;

inline QString sandboxCaFile()
{
    return QDir(QStringLiteral(TAVRINE_SANDBOX_DIR)).filePath(QStringLiteral("ca.crt"));
}

inline ApiServiceOptions loopbackOptions(const QString &firstBase, const QString &secondBase,
                                         CredentialStore *credentials)
{
    ApiServiceOptions options;
    options.bases = {firstBase, secondBase};
    options.responseStartTimeout = kShortResponseTimeout;
    options.responseBodyTimeout = kShortResponseTimeout;
    options.passPause = kShortPassPause;
    options.extraCaFile = sandboxCaFile();
    options.credentialStore = credentials;
    return options;
}

// A started client; nullptr when init failed (the test then fails on its QVERIFY).
inline std::unique_ptr<ApiService> startedClient(ApiServiceOptions options)
{
    auto client = std::make_unique<ApiService>(tavrine::test::settings(), std::move(options));
    tavrine::test::waitFor(client->init());
    return client;
}

// The failure a call ends with, of type Error; nothing when it succeeded.
template <typename Error, typename T>
std::optional<Error> failureOf(QCoro::Task<T> task)
{
    try {
        tavrine::test::waitFor(std::move(task));
    } catch (const Error &error) {
        return error;
    }
    return std::nullopt;
}

inline void clearPreferences()
{
    QSettings(QStringLiteral("Tavrine"), QStringLiteral("Tavrine")).clear();
}

} // namespace tavrine::test
