/*
 * Keeps one signed-in account in step with the backend, the stored account record and the
 * credential store. Construction starts a restore that prefers the backend's answer and falls back
 * to the stored record when the backend can't be reached. Creating an account and logging in share
 * one path, signIn(), which turns exceptions into an error text and notifies at the end. The
 * coroutines hold a QPointer to this object and check it after waiting, before they touch members
 * again.
 */
#include "services/account/account_service.h"

#include "platform/platform.h"
#include "services/api/api_exception.h"
#include "services/api/api_records.h"
#include "services/api/api_service.h"
#include "services/core/detached_task.h"
#include "services/logging/log_categories.h"
#include "services/core/settings.h"

#include <QPointer>
#include <QRegularExpression>

namespace tavrine {

namespace {

// The messages stay in English here (and in the log); the screens show them in the user's
// language (services/language/service_messages.h).
const QString kPinFormatMessage = QStringLiteral(QT_TRANSLATE_NOOP("AccountMessages", "PIN must be exactly 4 digits"));
const QString kTooManyAttemptsMessage = QStringLiteral(
    QT_TRANSLATE_NOOP("AccountMessages", "Too many attempts. Please wait a few minutes and try again."));
const QString kTokenNotForgottenMessage = QStringLiteral(QT_TRANSLATE_NOOP(
    "AccountMessages", "Signed out. The saved sign-in could not be removed from the system's credential store."));

// A refresh refused with one of these says the token or the account is gone for good;
// anything else (no network, a server fault, a rate limit, a broken answer) may pass.
bool meansSignedOut(const ApiException &error)
{
    // For example, 401 ends the sign-in, while 429 or 503 leaves the stored account in use.
    return error.statusCode == 401 || error.statusCode == 403 || error.statusCode == 404;
}

// The order matters: known statuses get a fixed, translatable text first, then the backend's own
// message is used, and the general text comes last.
QString createFailureText(const ApiException &error)
{
    if (error.statusCode == 409)
        return QStringLiteral(
            QT_TRANSLATE_NOOP("AccountMessages", "This device already has an account. Please login instead."));
    if (error.statusCode == 429)
        return kTooManyAttemptsMessage;
    if (!error.message.isEmpty())
        return error.message;
    return QStringLiteral(QT_TRANSLATE_NOOP("AccountMessages", "Failed to create account."));
}

// Unlike account creation, the backend's own message is not shown here: a 500 gives the connection
// text whatever it says.
QString loginFailureText(const ApiException &error)
{
    if (error.statusCode == 429)
        return kTooManyAttemptsMessage;
    if (error.statusCode == 401)
        return QStringLiteral(QT_TRANSLATE_NOOP("AccountMessages", "Invalid Account ID or PIN"));
    return QStringLiteral(QT_TRANSLATE_NOOP("AccountMessages", "Login failed. Check your connection."));
}

} // namespace

// ---- AccountService ----

AccountService::AccountService(ApiService *api, Settings *settings, QObject *parent, DeviceFingerprint fingerprint)
    : QObject(parent)
    , m_api(api)
    , m_settings(settings)
    , m_fingerprint(std::move(fingerprint))
{
    startDetached(init(), lcAccount, QStringLiteral("Restoring the account"));
}

QString AccountService::platformName()
{
    return platform::platformName();
}

QCoro::Task<> AccountService::init()
{
    QPointer self(this);
    try {
        co_await restore();
    } catch (const std::exception &error) {
        // Whatever failed, the account is known now (none, or the one stored), and the
        // controller may act on that.
        qCWarning(lcAccount) << "restoring the account failed:" << error.what();
    }
    // This check also covers the path through the catch above, since an exception can arrive after
    // the object is gone.
    if (!self)
        co_return;
    // Set before the signals go out, so that a slot asking isInitialized() already gets true.
    m_initialized = true;
    Q_EMIT initialized();
    notify();
}

QCoro::Task<> AccountService::restore()
{
    QPointer self(this);
    co_await m_api->init();
    if (!self)
        co_return;
    // A token without an account ID, or the reverse, is not enough to ask the backend; only the
    // stored record is tried.
    if (!m_api->accessToken() || !m_api->accountId()) {
        loadLocalAccount();
    } else {
        // The refresh decides between three outcomes; only a definite refusal signs out.
        enum class Refresh { Refreshed, Refused, Unavailable } outcome = Refresh::Unavailable;
        try {
            const auto info = co_await m_api->getAccountInfo();
            if (!self)
                co_return;
            m_account = UserAccount{info.id, {}, info.createdAt, info.deviceCount};
            outcome = Refresh::Refreshed;
        } catch (const ApiException &error) {
            // The outcome is only noted here and acted on after the handlers, because co_await is
            // not allowed inside a catch block.
            outcome = meansSignedOut(error) ? Refresh::Refused : Refresh::Unavailable;
        } catch (const std::exception &) {
            outcome = Refresh::Unavailable; // a malformed answer does not end the account either
        }
        if (!self)
            co_return;
        if (outcome == Refresh::Refreshed) {
            saveAccountLocal();
            m_error.reset();
        } else if (outcome == Refresh::Refused) {
            // The account and its record go before the wait on the credential store, so a slow or
            // refusing store cannot keep them.
            m_account.reset();
            forgetAccountLocal();
            co_await forgetCredentials();
        } else {
            loadLocalAccount(); // offline: keep the account as last stored
        }
    }
}

QCoro::Task<> AccountService::forgetCredentials()
{
    QPointer self(this);
    try {
        co_await m_api->clearAuth();
    } catch (const CredentialStoreError &error) {
        // Signed out all the same: the account ID is gone, so the next start is signed out too.
        qCWarning(lcAccount) << "the credential store kept the sign-in:" << error.what();
        // The log line above needs no member, but the signal does, so it is sent only while the
        // object lives.
        if (self)
            Q_EMIT noticeRaised(kTokenNotForgottenMessage);
    }
}

// Leaves the account as it was when nothing is stored or the JSON is not an object. A record that
// cannot be parsed or converted is erased, so the next start does not fail on it again.
void AccountService::loadLocalAccount()
{
    try {
        const auto stored = m_settings->accountRecord();
        if (stored.isEmpty())
            return;
        const auto json = nlohmann::ordered_json::parse(stored.toStdString());
        if (json.is_object())
            m_account = UserAccount::fromJson(json);
    } catch (const std::exception &) {
        m_settings->setAccountRecord(QString());
        m_account.reset();
    }
}

void AccountService::saveAccountLocal() const
{
    // Without an account nothing is written, so an existing record stays; erasing is left to
    // forgetAccountLocal().
    if (m_account)
        m_settings->setAccountRecord(QString::fromStdString(m_account->toJson().dump()));
}

void AccountService::forgetAccountLocal() const
{
    m_settings->setAccountRecord(QString());
    m_settings->setPinSetUp(false);
}

// Fills in what the sign-in answer is not asked for: this device as the only ID, the current time
// as creation date and a device count of 0. A successful refresh at a later start replaces the
// date and count with the backend's.
void AccountService::signedInAs(const QString &accountId)
{
    const auto deviceId = m_api->deviceId().isEmpty() ? QStringLiteral("unknown") : m_api->deviceId();
    m_account = UserAccount{accountId, {deviceId}, QDateTime::currentDateTime(), 0};
    m_error.reset();
    saveAccountLocal();
    m_settings->setPinSetUp(true);
}

QCoro::Task<bool> AccountService::createAccount(QString pin)
{
    static const QRegularExpression kFourDigits(QStringLiteral("^[0-9]{4}$"));
    // The length test is not redundant: $ also matches before a final line break, so "1234"
    // followed by one would pass the pattern but has size 5. [0-9] admits ASCII digits only.
    if (pin.size() != 4 || !kFourDigits.match(pin).hasMatch()) {
        m_error = kPinFormatMessage;
        notify();
        co_return false;
    }
    co_return co_await signIn(Flow::create, QString(), std::move(pin));
}

// The ID is normalised before it is sent, so " ab12 " becomes "AB12". The PIN goes on unchecked; a
// wrong one is the backend's to refuse.
QCoro::Task<bool> AccountService::loginWithPin(QString accountId, QString pin)
{
    co_return co_await signIn(Flow::login, accountId.trimmed().toUpper(), std::move(pin));
}

QCoro::Task<bool> AccountService::signIn(Flow flow, QString accountId, QString pin)
{
    QPointer self(this);
    // Stays empty on success; the code after the handlers decides the error, the log line and the
    // result by it.
    std::optional<QString> failure;
    try {
        // Inside the try, so a fingerprint that cannot be obtained ends as a failed flow instead
        // of an exception for the caller.
        const auto fingerprint = co_await m_fingerprint.get(m_settings);
        QString signedInId;
        if (flow == Flow::create) {
            const auto result = co_await m_api->registerAccount(pin, platformName(), platformName(), fingerprint);
            signedInId = result.accountId;
        } else {
            const auto result = co_await m_api->login(accountId, pin, platformName(), platformName(), fingerprint);
            signedInId = result.accountId;
        }
        if (!self)
            co_return false;
        signedInAs(signedInId);
    } catch (const ApiException &error) {
        failure = flow == Flow::create ? createFailureText(error) : loginFailureText(error);
    } catch (const std::exception &) {
        // Reached by failures that are not an ApiException; the text depends on the flow alone.
        failure = flow == Flow::create ? QStringLiteral(QT_TRANSLATE_NOOP(
                      "AccountMessages", "Failed to create account. Check your connection."))
                                       : QStringLiteral(QT_TRANSLATE_NOOP("AccountMessages",
                                                                          "Login failed. Check your connection."));
    }
    if (!self)
        co_return false;
    const auto what = flow == Flow::create ? QStringLiteral("Account creation") : QStringLiteral("Login");
    if (failure) {
        m_error = failure;
        qCInfo(lcAccount).noquote() << what << "failed:" << *failure;
    } else {
        qCInfo(lcAccount).noquote() << what << "succeeded";
    }
    notify();
    co_return !failure;
}

// False without an account, even where the store keeps nothing, since there is then no sign-in to
// lose.
bool AccountService::signInKeptForThisRunOnly() const
{
    return m_account && m_api->signInKeptForThisRunOnly();
}

QStringList AccountService::deviceIdList() const
{
    return m_account ? m_account->deviceIds : QStringList();
}

// The stored record is erased before the first wait, so stopping during that wait leaves no record
// behind. The account in memory stays until the credentials are dealt with, so isSignedIn()
// remains true until shortly before changed() is emitted.
QCoro::Task<> AccountService::logout()
{
    forgetAccountLocal();
    QPointer self(this);
    co_await forgetCredentials();
    if (!self)
        co_return;
    m_account.reset();
    qCInfo(lcAccount) << "Signed out";
    notify();
}

} // namespace tavrine
