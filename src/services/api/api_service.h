#pragma once

// The one client through which the application talks to the service's backend over HTTPS.
//
// Transport: two base addresses; each request goes first to the one that answered last
// (`currentBase`, kept across runs under "api_base_preferred") and fails over to the other on
// any transport failure (no connection, TLS failure, time-out, malformed address, a body over
// kMaxResponseBodyBytes), in at most two passes with a pause between them. Any HTTP response of
// bounded size, whatever its status, ends the request.
// Authentication: the bearer token lives in a CredentialStore under "jwt_token", the account ID
// in the settings (Settings::accountId). This installation's device ID is made once by `init`.
//
// Before use: `init()` must run once. Requests made before it has finished wait for it (the
// catalogue may ask for servers while the account service is still starting the client).
// Everything runs on the thread that owns the object. Tokens, PINs, the API key and request
// bodies never reach the log.

#include "services/api/api_records.h"
#include "services/account/credential_store.h"

#include "build_settings.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QString>

#include <QCoro/QCoroTask>

#include <array>
#include <chrono>
#include <optional>

class QNetworkAccessManager;

namespace tavrine {

class Settings;
class TlsTrust;

// Header name to value, copied onto a request as they are.
using ApiHeaders = QMap<QByteArray, QByteArray>;

// One HTTP response as it arrived, whatever its status.
struct ApiResponse
{
    int statusCode = 0;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    // The first header of that name, compared without case; nothing when absent.
    std::optional<QByteArray> header(QByteArrayView name) const;
};

struct ApiServiceOptions
{
    // A slow link still starts answering within this time; beyond it the other base is tried.
    static constexpr std::chrono::seconds kResponseStartTimeout{8};
    // Bodies are small JSON documents; one that takes longer is stuck.
    static constexpr std::chrono::seconds kResponseBodyTimeout{8};
    // Lets a network that has just changed settle before the second pass over the bases.
    static constexpr std::chrono::milliseconds kPassPause{400};

    // The backend's two base addresses (scheme and host, no trailing slash), first one first.
    std::array<QString, 2> bases{build::kApiBase1.toString(), build::kApiBase2.toString()};
    std::chrono::milliseconds responseStartTimeout = kResponseStartTimeout;
    std::chrono::milliseconds responseBodyTimeout = kResponseBodyTimeout;
    std::chrono::milliseconds passPause = kPassPause;
    // A PEM file of CAs trusted on top of the system's: by default the one embedded at build
    // time (the sandbox CA in sandbox builds); tests name their own. Ignored when empty or missing.
    QString extraCaFile = build::kExtraCaResource.toString();
    // Where the token is kept; not owned. None: the platform keychain, owned by the service.
    CredentialStore *credentialStore = nullptr;
};

class ApiService : public QObject
{
    Q_OBJECT

public:
    static constexpr int kPasses = 2; // a second pass rides out a network that was just switching

    // The two messages of a request that no base address answered.
    static const QString kUnreachableMessage;
    static const QString kTimeoutMessage;

    // `settings` keeps the account ID, the device ID, the preferred base and the device names.
    explicit ApiService(Settings *settings, ApiServiceOptions options = {}, QObject *parent = nullptr);
    ~ApiService() override;

    // Reads the stored authentication (moving a token left in the settings into the credential
    // store; a stored token that isUsableAccessToken refuses is ignored), the device ID (made and
    // stored on first start) and the preferred base, and creates the HTTP client. Runs once;
    // later calls wait for the first.
    [[nodiscard]] QCoro::Task<> init();
    bool isInitialized() const { return m_network != nullptr; }

    const std::optional<QString> &accessToken() const { return m_accessToken; }
    const std::optional<QString> &accountId() const { return m_accountId; }
    const QString &deviceId() const { return m_deviceId; }
    const QString &currentBase() const { return m_currentBase; }
    // A token is held that the credential store could not keep for the next start.
    bool signInKeptForThisRunOnly() const { return m_accessToken && !m_credentials->keepsSecretsAcrossRuns(); }

    // "Content-Type" and "X-Api-Key".
    ApiHeaders publicHeaders() const;
    // The public ones and, while a token is held, "Authorization: Bearer <token>".
    ApiHeaders headers() const;

    // Sends one request ("GET", "POST" or "DELETE"; `path` starts with "/"), failing over between
    // the bases. Returns the first response that arrived, whatever its status; throws
    // ApiException with kUnreachableMessage or kTimeoutMessage (by the last attempt's failure)
    // when none did.
    [[nodiscard]] QCoro::Task<ApiResponse> send(QByteArray method, QString path, ApiHeaders headers,
                                                std::optional<Json> body = std::nullopt);
    // `headers` defaults to headers() as they are once init has finished.
    [[nodiscard]] QCoro::Task<ApiResponse> get(QString path, std::optional<ApiHeaders> headers = std::nullopt);
    [[nodiscard]] QCoro::Task<ApiResponse> post(QString path, Json body, ApiHeaders headers);
    [[nodiscard]] QCoro::Task<ApiResponse> del(QString path);

    // The body of a 2xx response as a JSON object (empty body: empty object). Other statuses
    // throw ApiException: 401, 403, 404 and 429 with their own texts, the rest "Request failed".
    // A body that does not decode, is not JSON or not an object throws ApiFormatError.
    static Json handleResponse(const ApiResponse &response);
    // The body of a 2xx response as a JSON array (empty body: empty array). Every other status
    // throws ApiException "Request failed"; a body of another shape throws ApiFormatError.
    static Json handleListResponse(const ApiResponse &response);

    // Holds and stores the authentication of a successful register or login; the account ID
    // is kept in upper case. Throws ApiFormatError for a token that isUsableAccessToken refuses
    // and CredentialStoreError when the token cannot be stored; either way it then holds what
    // it held before.
    [[nodiscard]] QCoro::Task<> saveAuth(QString token, QString accountId);
    // Forgets the token and the account ID, held and stored. The device ID stays.
    [[nodiscard]] QCoro::Task<> clearAuth();

    // --- backend calls; each throws ApiException or ApiFormatError -------------------------
    // (`register` is a C++ keyword, hence registerAccount.) Both sign in on success.
    [[nodiscard]] QCoro::Task<RegisterResult> registerAccount(QString pin, QString deviceName, QString platform,
                                                              QString fingerprint);
    [[nodiscard]] QCoro::Task<LoginResult> login(QString accountId, QString pin, QString deviceName,
                                                 QString platform, QString fingerprint);
    [[nodiscard]] QCoro::Task<AccountInfo> getAccountInfo();
    [[nodiscard]] QCoro::Task<QList<DeviceInfoData>> getDevices();
    // Returns once the backend answered 2xx. An empty id, "." or ".." is refused with
    // ApiFormatError without sending: none of them names one device.
    [[nodiscard]] QCoro::Task<> removeDevice(QString id);
    [[nodiscard]] QCoro::Task<QList<ServerData>> getAllServersPublic();
    [[nodiscard]] QCoro::Task<QList<ServerData>> getAvailableServers();

    // --- local names of devices, never sent to the backend; nothing before init ------------
    QMap<QString, QString> getDeviceNames() const;
    void saveDeviceName(const QString &id, const QString &name);

Q_SIGNALS:
    // init has finished; requests waiting for it go on.
    void initialized();

private:
    enum class AttemptFailure { Unreachable, TimedOut };
    struct AttemptOutcome
    {
        std::optional<ApiResponse> response;
        AttemptFailure failure = AttemptFailure::Unreachable;
    };

    [[nodiscard]] QCoro::Task<> untilInitialized();
    [[nodiscard]] QCoro::Task<AttemptOutcome> attempt(QString base, QByteArray method, QString path,
                                                      ApiHeaders headers, QByteArray payload);
    [[nodiscard]] QCoro::Task<QString> signIn(QString path, Json body);
    Json signInBody(std::optional<QString> accountId, const QString &pin, const QString &deviceName,
                    const QString &platform, const QString &fingerprint) const;
    std::array<QString, 2> orderedBases() const;
    void stickTo(const QString &base);
    static QString generateDeviceId();

    ApiServiceOptions m_options;
    CredentialStore *m_credentials = nullptr;
    Settings *m_settings;
    QNetworkAccessManager *m_network = nullptr;
    TlsTrust *m_tls = nullptr;
    bool m_initStarted = false;

    std::optional<QString> m_accessToken;
    std::optional<QString> m_accountId;
    QString m_deviceId;
    QString m_currentBase;
};

} // namespace tavrine
