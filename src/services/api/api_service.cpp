#include "services/api/api_service.h"

#include "services/api/api_exception.h"
#include "services/logging/log_categories.h"
#include "services/core/next_emission.h"
#include "services/core/settings.h"
#include "services/api/reply_body_limit.h"
#include "services/api/tls_trust.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRandomGenerator>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <exception>

namespace tavrine {

// In English, like every message of the services (the log reads the same everywhere); a screen
// shows them in the user's language (services/language/service_messages.h).
const QString ApiService::kUnreachableMessage = QStringLiteral(QT_TRANSLATE_NOOP(
    "ApiMessages", "Cannot reach Tavrine servers. The network may be blocking this route — retry in a moment."));
const QString ApiService::kTimeoutMessage =
    QStringLiteral(QT_TRANSLATE_NOOP("ApiMessages", "Network timeout. Check your connection and retry."));

namespace {

const QString kTokenKey = QStringLiteral("jwt_token");

constexpr int kDeviceIdBytes = 16; // 32 hex digits: unguessable, and the length the backend expects

// Aborts a reply that has not started answering within `toStart`, or has not finished its body
// within `toEnd` after that. A child of the reply, so it goes when the reply goes.
class ReplyDeadline : public QObject
{
public:
    ReplyDeadline(QNetworkReply *reply, std::chrono::milliseconds toStart, std::chrono::milliseconds toEnd)
        : QObject(reply)
    {
        m_timer.setSingleShot(true);
        m_timer.setTimerType(Qt::PreciseTimer); // a coarse timer may fire up to 5 % early
        QObject::connect(&m_timer, &QTimer::timeout, this, [this, reply] {
            m_expired = true;
            reply->abort(); // finishes the reply at once; nothing of it arrives later
        });
        QObject::connect(reply, &QNetworkReply::metaDataChanged, this, [this, toEnd] {
            if (!m_started) {
                m_started = true;
                m_timer.start(toEnd);
            }
        });
        m_timer.start(toStart);
    }

    bool expired() const { return m_expired; }

private:
    QTimer m_timer;
    bool m_started = false;
    bool m_expired = false;
};

// Hands the reply to the event loop for deletion however the attempt ends; the coroutine runs
// inside the reply's finished() emission, where deleting it would not be safe.
struct ReplyRelease
{
    QPointer<QNetworkReply> reply;
    ~ReplyRelease()
    {
        if (reply)
            reply->deleteLater();
    }
};

// Qt reports HTTP statuses of 400 and above as reply errors too; those are answers, not failures.
bool isStatusError(QNetworkReply::NetworkError error)
{
    return (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError)
        || error == QNetworkReply::ProtocolInvalidOperationError
        || (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError);
}

// QCoro::sleepFor runs on a coarse timer, which may end up to 5 % early.
[[nodiscard]] QCoro::Task<> pauseFor(std::chrono::milliseconds duration)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    NextEmission elapsed(&timer, &QTimer::timeout);
    timer.start(duration);
    co_await elapsed;
}

} // namespace

ApiService::ApiService(Settings *settings, ApiServiceOptions options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_credentials(m_options.credentialStore)
    , m_settings(settings)
    , m_currentBase(m_options.bases.front())
{
    m_tls = new TlsTrust(m_options.extraCaFile, this);
    if (!m_credentials)
        m_credentials = new KeychainCredentialStore(QString::fromLatin1(KeychainCredentialStore::kDefaultServiceName),
                                                    this);
}

// Requests still in flight end when the HTTP client (a child) is destroyed: their coroutines
// resume with the service gone and throw kUnreachableMessage to their callers.
ApiService::~ApiService() = default;

QCoro::Task<> ApiService::init()
{
    if (m_initStarted) {
        co_await untilInitialized(); // a second caller waits for the first run
        co_return;
    }
    m_initStarted = true;
    QPointer self(this);

    // The token lives in the credential store. Older installations kept it in the settings:
    // such a token is moved over, and leaves the settings only once it is stored for good.
    std::optional<QString> token;
    try {
        token = co_await m_credentials->read(kTokenKey);
        if (!self)
            co_return;
        if (!token && !m_settings->accountId().isEmpty()) {
            // Signed in by a version that kept the token under the bare key, which on Windows
            // any program could read or replace: moved under our own name, once.
            token = co_await m_credentials->takeOverBareEntry(kTokenKey);
            if (!self)
                co_return;
        }
        if (!token) {
            if (const auto kept = m_settings->tokenInTheClear(); !kept.isEmpty())
                token = kept;
            if (token && !isUsableAccessToken(*token))
                token.reset(); // not sent, not moved: dropped below
            if (token) {
                co_await m_credentials->write(kTokenKey, *token);
                if (!self)
                    co_return;
                if (m_credentials->keepsSecretsAcrossRuns())
                    m_settings->forgetTokenInTheClear();
            }
        }
    } catch (const CredentialStoreError &error) {
        if (!self)
            co_return;
        qCDebug(lcApi).noquote() << QStringLiteral("The credential store failed (%1); going on with the sign-in held now")
                                  .arg(QString::fromStdString(error.what()));
    }
    if (token && !isUsableAccessToken(*token)) {
        // Only a usable token was ever stored; this one was changed outside the application.
        qCDebug(lcApi).noquote() << QStringLiteral("The stored token cannot go into a header; going on without it");
        token.reset();
    }
    m_accessToken = token;

    if (const auto accountId = m_settings->accountId(); !accountId.isEmpty())
        m_accountId = accountId.toUpper();
    if (m_settings->hasDeviceId()) {
        m_deviceId = m_settings->deviceId(); // an empty stored text counts as stored
    } else {
        m_deviceId = generateDeviceId();
        m_settings->setDeviceId(m_deviceId);
    }
    const auto preferred = m_settings->preferredApiBase();
    if (!preferred.isEmpty() && std::ranges::find(m_options.bases, preferred) != m_options.bases.end())
        m_currentBase = preferred;

    m_network = new QNetworkAccessManager(this);
    // A redirect would carry the API key and the token to wherever it points; the backend never
    // redirects, so a 3xx is handed back like any other status.
    m_network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    Q_EMIT initialized();
}

QCoro::Task<> ApiService::untilInitialized()
{
    if (m_network)
        co_return;
    NextEmission initDone(this, &ApiService::initialized);
    if (!co_await initDone)
        throw ApiException(kUnreachableMessage); // the service went away first
}

ApiHeaders ApiService::publicHeaders() const
{
    return {{"Content-Type", "application/json"}, {"X-Api-Key", build::kApiKey.toLatin1()}};
}

ApiHeaders ApiService::headers() const
{
    auto headers = publicHeaders();
    if (m_accessToken)
        headers.insert("Authorization", "Bearer " + m_accessToken->toUtf8());
    return headers;
}

std::array<QString, 2> ApiService::orderedBases() const
{
    const auto &bases = m_options.bases;
    return m_currentBase == bases[1] ? std::array{bases[1], bases[0]} : bases;
}

void ApiService::stickTo(const QString &base)
{
    if (base == m_currentBase)
        return;
    m_currentBase = base;
    if (m_initStarted)
        m_settings->setPreferredApiBase(base);
}

QCoro::Task<ApiResponse> ApiService::send(QByteArray method, QString path, ApiHeaders headers,
                                          std::optional<Json> body)
{
    QPointer self(this);
    co_await untilInitialized();
    if (!self)
        throw ApiException(kUnreachableMessage);

    const QByteArray payload = body ? QByteArray::fromStdString(body->dump()) : QByteArray();
    auto lastFailure = AttemptFailure::Unreachable;
    for (int pass = 0; pass < kPasses; ++pass) {
        if (pass > 0) {
            co_await pauseFor(m_options.passPause);
            if (!self)
                throw ApiException(kUnreachableMessage);
        }
        for (const QString &base : orderedBases()) {
            auto outcome = co_await attempt(base, method, path, headers, payload);
            if (!self)
                throw ApiException(kUnreachableMessage);
            if (outcome.response) {
                stickTo(base);
                co_return std::move(*outcome.response);
            }
            lastFailure = outcome.failure;
        }
    }
    throw ApiException(lastFailure == AttemptFailure::TimedOut ? kTimeoutMessage : kUnreachableMessage);
}

QCoro::Task<ApiService::AttemptOutcome> ApiService::attempt(QString base, QByteArray method, QString path,
                                                            ApiHeaders headers, QByteArray payload)
{
    const QUrl url(base + path, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty()) {
        qCDebug(lcApi).noquote() << QStringLiteral("Backend address %1 is malformed").arg(base);
        co_return AttemptOutcome{};
    }
    QPointer self(this);
    const auto tls = co_await m_tls->configuration();
    if (!self || !tls)
        co_return AttemptOutcome{}; // the service went away first
    QNetworkRequest request(url);
    request.setSslConfiguration(*tls);
    for (auto header = headers.cbegin(); header != headers.cend(); ++header)
        request.setRawHeader(header.key(), header.value());

    QNetworkReply *reply = nullptr;
    if (method == "GET" && payload.isEmpty())
        reply = m_network->get(request);
    else if (method == "POST")
        reply = m_network->post(request, payload);
    else if (method == "DELETE" && payload.isEmpty())
        reply = m_network->deleteResource(request);
    else
        reply = m_network->sendCustomRequest(request, method, payload);
    const ReplyRelease release{reply};
    const auto *deadline = new ReplyDeadline(reply, m_options.responseStartTimeout, m_options.responseBodyTimeout);
    const auto *sizeLimit = new ReplyBodyLimit(reply);

    NextEmission finished(reply, &QNetworkReply::finished);
    if (!reply->isFinished() && !co_await finished)
        co_return AttemptOutcome{}; // the HTTP client went away with the service

    if (deadline->expired()) {
        qCDebug(lcApi).noquote() << QStringLiteral("%1 %2%3: no answer in time").arg(QString::fromLatin1(method), base, path);
        co_return AttemptOutcome{std::nullopt, AttemptFailure::TimedOut};
    }
    if (sizeLimit->exceeded()) {
        // Like a body that never ends: this base gave no usable answer, the other may.
        qCDebug(lcApi).noquote() << QStringLiteral("%1 %2%3: response body over %4 bytes, refused")
                                  .arg(QString::fromLatin1(method), base, path)
                                  .arg(kMaxResponseBodyBytes);
        co_return AttemptOutcome{};
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid() || (reply->error() != QNetworkReply::NoError && !isStatusError(reply->error()))) {
        qCDebug(lcApi).noquote() << QStringLiteral("%1 %2%3: %4")
                                        .arg(QString::fromLatin1(method), base, path, reply->errorString());
        co_return AttemptOutcome{};
    }
    // Method, address and status only: headers and bodies carry the key, the token and the PIN.
    qCDebug(lcApi).noquote() << QStringLiteral("%1 %2%3: %4").arg(QString::fromLatin1(method), base, path).arg(status.toInt());
    co_return AttemptOutcome{ApiResponse{status.toInt(), reply->rawHeaderPairs(), reply->readAll()}};
}

QCoro::Task<ApiResponse> ApiService::get(QString path, std::optional<ApiHeaders> headers)
{
    QPointer self(this);
    co_await untilInitialized(); // the default headers carry the token that init reads
    if (!self)
        throw ApiException(kUnreachableMessage);
    ApiHeaders chosen = this->headers();
    if (headers)
        chosen = *headers;
    co_return co_await send("GET", path, chosen);
}

QCoro::Task<ApiResponse> ApiService::post(QString path, Json body, ApiHeaders headers)
{
    return send("POST", std::move(path), std::move(headers), std::move(body));
}

QCoro::Task<ApiResponse> ApiService::del(QString path)
{
    QPointer self(this);
    co_await untilInitialized();
    if (!self)
        throw ApiException(kUnreachableMessage);
    co_return co_await send("DELETE", path, headers());
}

QCoro::Task<> ApiService::saveAuth(QString token, QString accountId)
{
    // A token that could not be sent as it is never reaches the store or a header.
    if (!isUsableAccessToken(token))
        throw ApiFormatError("the access token is not a usable bearer token");
    QPointer self(this);
    // Stored before it is held: when the store refuses the token, the client stays as it was.
    co_await m_credentials->write(kTokenKey, token);
    if (!self)
        co_return;
    accountId = accountId.toUpper();
    if (m_initStarted)
        m_settings->setAccountId(accountId);
    m_accessToken = token;
    m_accountId = accountId;
}

QCoro::Task<> ApiService::clearAuth()
{
    QPointer self(this);
    m_accessToken.reset();
    m_accountId.reset();
    // Without "account_id" the next start is signed out even if the token could not be removed.
    std::exception_ptr storeFailure;
    try {
        co_await m_credentials->remove(kTokenKey);
    } catch (const CredentialStoreError &) {
        storeFailure = std::current_exception();
    }
    if (self && m_initStarted)
        m_settings->setAccountId(QString());
    if (storeFailure)
        std::rethrow_exception(storeFailure);
}

QString ApiService::generateDeviceId()
{
    std::array<quint32, kDeviceIdBytes / sizeof(quint32)> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size()); // the platform's secure source
    const QByteArray bytes(reinterpret_cast<const char *>(words.data()), kDeviceIdBytes);
    return QString::fromLatin1(bytes.toHex());
}

} // namespace tavrine
