// The account flows against small loopback backends: error texts, what is stored, and an
// offline start that keeps the account.

#include "test_environment.h"
#include "test_settings.h"

#include "json_test_server.h"
#include "wait_for.h"

#include "services/account/account_service.h"
#include "services/api/api_service.h"
#include "services/account/credential_store.h"
#include "services/account/device_fingerprint.h"
#include "services/core/preferences.h"

#include <QCoreApplication>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace std::chrono_literals;
using tavrine::AccountService;
using tavrine::Preferences;
using tavrine::test::JsonTestServer;

namespace {

// Drives the account service against an in-process HTTP server with canned answers and checks what
// each flow leaves in the preferences, the credential store and the API client. A flow test builds
// an AccountFixture and calls start(), which creates the API client and the account service and
// waits until the latter is initialized. An answer the service needs during startup has to be set
// before start(); answers for register and login can follow it. Preferences and the fingerprint
// cache outlive a fixture, so init() clears both before every test.
const QString kRegister = QStringLiteral("/api/accounts/register");
const QString kLogin = QStringLiteral("/api/accounts/login");
const QString kMe = QStringLiteral("/api/accounts/me");
const QString kUnreachableBase = QStringLiteral("https://127.0.0.1:1"); // nothing listens on port 1
// Serves as the answer to both register and login. The id is lower case so that finding
// ABCD000011112222 in the stored record proves the conversion to upper case.
const QByteArray kSignIn = R"({"access_token":"tok-123","account_id":"abcd000011112222"})";
// The accountId equals the account_id that start() writes next to a token. The refresh answer in
// startWithTokenRefreshes has another id and a count of 2, so a test can tell a kept record from a
// replaced one.
const QByteArray kStoredAccount =
    R"({"accountId":"1234567890123456","deviceIds":["d1"],"createdAt":"2026-01-02T03:04:05.000Z","deviceCount":1})";

// A credential store that keeps what it has: removing fails, as a locked keyring's would.
class UnforgettingCredentialStore final : public tavrine::CredentialStore
{
public:
    [[nodiscard]] QCoro::Task<std::optional<QString>> read(QString key) override { return m_store.read(key); }
    [[nodiscard]] QCoro::Task<> write(QString key, QString secret) override { return m_store.write(key, secret); }
    // The co_return after the throw is never reached, but it makes this function a coroutine. The
    // exception is therefore kept in the task and surfaces where the caller awaits it, not at the
    // call itself.
    [[nodiscard]] QCoro::Task<> remove(QString) override
    {
        throw tavrine::CredentialStoreError("the keyring is locked");
        co_return;
    }
    // Reports lasting storage although the secrets sit in memory, so a failed removal here stands
    // for a sign-in that would still be there on the next start.
    bool keepsSecretsAcrossRuns() const override { return true; }

private:
    tavrine::MemoryCredentialStore m_store;
};

// One backend client and account service over a loopback server (or nowhere). The server
// is there first, so a test can set its answers before the account service starts.
struct AccountFixture
{
    explicit AccountFixture(bool reachable = true) : reachable(reachable) {}

    // With storedToken set, the services come up as after an earlier sign-in; without it, no token
    // is present. A null store selects the fixture's own in-memory one.
    void start(std::optional<QString> storedToken = std::nullopt, tavrine::CredentialStore *store = nullptr)
    {
        // The local reference hides the member of the same name, so this-> is required to reach
        // the member.
        auto &credentials = store ? *store : this->credentials;
        tavrine::ApiServiceOptions options;
        const auto base = reachable ? server.base() : kUnreachableBase;
        // Both entries get the same base, so whichever one the client tries, it meets the same
        // server or the same closed port.
        options.bases = {base, base};
        options.passPause = 10ms;
        options.credentialStore = &credentials;
        // The token and account id must be written before the two services are constructed below,
        // because startup acts on what is already stored.
        if (storedToken) {
            tavrine::test::waitFor(credentials.write(QStringLiteral("jwt_token"), *storedToken));
            Preferences().setText(QStringLiteral("account_id"), QStringLiteral("1234567890123456"));
        }
        api = std::make_unique<tavrine::ApiService>(tavrine::test::settings(), options);
        // The fixed native answer keeps the fingerprint independent of the computer that runs the
        // tests.
        account = std::make_unique<AccountService>(api.get(), tavrine::test::settings(), nullptr,
                                                   tavrine::DeviceFingerprint([] { return QStringLiteral("machine"); }));
        // The spy exists before isInitialized() is asked, and no event loop runs in between, so
        // the signal cannot slip past. If the service is already initialized, waiting would only
        // time out, hence the condition.
        QSignalSpy ready(account.get(), &AccountService::initialized);
        if (!account->isInitialized())
            QVERIFY(ready.wait(20000));
    }

    // When false, the server member is still constructed, but the client is given kUnreachableBase
    // and never contacts it.
    bool reachable;
    JsonTestServer server;
    // Members are destroyed in reverse order of declaration: the account service first, then the
    // API client whose raw pointer it received, then the credentials that the client's options
    // point to. Keep this order when adding members.
    tavrine::MemoryCredentialStore credentials;
    std::unique_ptr<tavrine::ApiService> api;
    std::unique_ptr<AccountService> account;
};

} // namespace

// Qt Test runs the private slots as tests, calls init() before each data row, and takes the rows
// of a test from the slot with the same name plus _data.
class TestAccountService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // A record left by the previous test would make the next start signed in.
        QSettings(QStringLiteral("Tavrine"), QStringLiteral("Tavrine")).clear();
        tavrine::DeviceFingerprint::clearCache();
    }

    // Each row breaks the rule in its own way: wrong length, right length with a letter, or right
    // length with digits outside 0 to 9.
    void malformedPinSendsNothing_data()
    {
        QTest::addColumn<QString>("pin");
        QTest::addRow("three digits") << QStringLiteral("123");
        QTest::addRow("five characters") << QStringLiteral("12345");
        QTest::addRow("a letter") << QStringLiteral("12a4");
        // These are the Arabic-Indic digits one to four. QChar::isDigit() accepts them, so a check
        // built on it would let this PIN through.
        QTest::addRow("non-ASCII digits") << QStringLiteral("\u0661\u0662\u0663\u0664");
        QTest::addRow("empty") << QString();
    }

    void malformedPinSendsNothing()
    {
        QFETCH(QString, pin);
        AccountFixture fixture;
        fixture.start();
        // Attached after start(), so changes signalled during startup are not counted and the
        // refused PIN alone must account for the one signal.
        QSignalSpy changed(fixture.account.get(), &AccountService::changed);
        QVERIFY(!tavrine::test::waitFor(fixture.account->createAccount(pin)));
        QCOMPARE(fixture.account->errorText(), QStringLiteral("PIN must be exactly 4 digits"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(fixture.server.requests(kRegister), 0);
    }

    void createFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        QTest::addRow("409") << 409 << QStringLiteral("This device already has an account. Please login instead.");
        QTest::addRow("429") << 429 << QStringLiteral("Too many attempts. Please wait a few minutes and try again.");
        QTest::addRow("403") << 403 << QStringLiteral("Access denied");
        QTest::addRow("500") << 500 << QStringLiteral("Request failed");
        // The status is a success here, so the failure has to come from reading the body.
        QTest::addRow("malformed answer") << 200 << QStringLiteral("Failed to create account. Check your connection.");
    }

    void createFailures()
    {
        QFETCH(int, status);
        QFETCH(QString, error);
        AccountFixture fixture;
        fixture.start();
        // The 200 row gets an account_id that is a number and no access_token at all; the error
        // rows get an empty object, so their texts cannot come from the body.
        fixture.server.answer(kRegister, status, status == 200 ? QByteArray(R"({"account_id":5})") : QByteArray("{}"));
        QVERIFY(!tavrine::test::waitFor(fixture.account->createAccount(QStringLiteral("1234"))));
        QCOMPARE(fixture.account->errorText(), error);
        QVERIFY(!fixture.account->isSignedIn());
        // A failed registration must leave no local record, or the next start without a token
        // would read it and count as signed in.
        QVERIFY(!Preferences().contains(QStringLiteral("user_account")));
    }

    void loginFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        QTest::addRow("401") << 401 << QStringLiteral("Invalid Account ID or PIN");
        QTest::addRow("429") << 429 << QStringLiteral("Too many attempts. Please wait a few minutes and try again.");
        // Login has its own texts for 401 and 429 only among these rows. A 500 ends in the
        // connection text here, whereas createFailures expects "Request failed" for it.
        QTest::addRow("404") << 404 << QStringLiteral("Login failed. Check your connection.");
        QTest::addRow("500") << 500 << QStringLiteral("Login failed. Check your connection.");
    }

    void loginFailures()
    {
        QFETCH(int, status);
        QFETCH(QString, error);
        AccountFixture fixture;
        fixture.start();
        fixture.server.answer(kLogin, status, "{}");
        QVERIFY(!tavrine::test::waitFor(fixture.account->loginWithPin(QStringLiteral("1234567890123456"),
                                                                      QStringLiteral("1234"))));
        QCOMPARE(fixture.account->errorText(), error);
        QVERIFY(!fixture.account->isSignedIn());
    }

    // The same network failure gives a different text for each flow. Running both on one service
    // also shows that a later failure replaces the earlier error text.
    void unreachableBackend()
    {
        AccountFixture fixture(false);
        fixture.start();
        QVERIFY(!tavrine::test::waitFor(fixture.account->createAccount(QStringLiteral("1234"))));
        QCOMPARE(fixture.account->errorText(),
                 QStringLiteral("Cannot reach Tavrine servers. The network may be blocking this route \u2014 retry in a moment."));
        QVERIFY(!tavrine::test::waitFor(fixture.account->loginWithPin(QStringLiteral("1"), QStringLiteral("1234"))));
        QCOMPARE(fixture.account->errorText(), QStringLiteral("Login failed. Check your connection."));
    }

    void loginStoresTheAccount()
    {
        AccountFixture fixture;
        fixture.start();
        fixture.server.answer(kLogin, 200, kSignIn);
        const auto before = QDateTime::currentDateTime();
        // The id is typed in lower case with a space at each end, yet the record must hold it
        // trimmed and in upper case. The PIN 0042 is searched for in the settings file further
        // down.
        QVERIFY(tavrine::test::waitFor(fixture.account->loginWithPin(QStringLiteral(" abcd000011112222 "),
                                                                     QStringLiteral("0042"))));
        QVERIFY(fixture.account->isSignedIn());
        QCOMPARE(fixture.account->error(), std::nullopt);
        const auto stored = nlohmann::ordered_json::parse(
            Preferences().text(QStringLiteral("user_account")).value_or(QString()).toStdString());
        QCOMPARE(QString::fromStdString(stored.at("accountId").get<std::string>()), QStringLiteral("ABCD000011112222"));
        // The sign-in answer carries no device data, so the new record lists just this device's id
        // and has a count of 0.
        QCOMPARE(stored.at("deviceIds").size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(stored.at("deviceIds").at(0).get<std::string>()), fixture.api->deviceId());
        QCOMPARE(stored.at("deviceCount").get<int>(), 0);
        const auto createdAt = QDateTime::fromString(QString::fromStdString(stored.at("createdAt").get<std::string>()),
                                                     Qt::ISODateWithMs);
        // The answer has no creation time, so the value must come from the local clock during the
        // login. The lower bound is widened by one millisecond.
        QVERIFY(createdAt >= before.addMSecs(-1) && createdAt <= QDateTime::currentDateTime());
        QCOMPARE(Preferences().boolean(QStringLiteral("pin_setup_complete")), std::optional<bool>(true));
        // The PIN went to the backend and nowhere else.
        QVERIFY(!QFile(QSettings(QStringLiteral("Tavrine"), QStringLiteral("Tavrine")).fileName())
                     .open(QIODevice::ReadOnly)
                || !QFile(QSettings(QStringLiteral("Tavrine"), QStringLiteral("Tavrine")).fileName()).readAll().contains("0042"));
    }

    // 401, 403 and 404 mean the backend no longer accepts the account, so the start signs out. A
    // fault, a rate limit, an unusable body or no connection says nothing about the account, so it
    // stays.
    void startWithTokenRefreshes_data()
    {
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("signedIn");
        QTest::addRow("refreshed") << true << 200
                                   << QByteArray(R"({"id":"9999000011112222","device_count":2,"created_at":"2026-03-04T05:06:07Z"})")
                                   << true;
        QTest::addRow("token refused") << true << 401 << QByteArray("{}") << false;
        QTest::addRow("access refused") << true << 403 << QByteArray("{}") << false;
        QTest::addRow("account gone") << true << 404 << QByteArray("{}") << false;
        QTest::addRow("server fault") << true << 500 << QByteArray("{}") << true;
        QTest::addRow("rate limited") << true << 429 << QByteArray("{}") << true;
        QTest::addRow("malformed answer") << true << 200 << QByteArray(R"({"created_at":"someday"})") << true;
        // Status and body are placeholders in this row, since no request reaches the server that
        // would return them.
        QTest::addRow("unreachable") << false << 0 << QByteArray() << true;
    }

    void startWithTokenRefreshes()
    {
        QFETCH(bool, reachable);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, signedIn);
        // The record, the PIN flag and the answer for kMe must all be in place before start(),
        // which performs the refresh.
        Preferences().setText(QStringLiteral("user_account"), QString::fromUtf8(kStoredAccount));
        Preferences().setBoolean(QStringLiteral("pin_setup_complete"), true);
        AccountFixture fixture(reachable);
        fixture.server.answer(kMe, status, body);
        fixture.start(QStringLiteral("tok-123"));
        // One expected value covers every trace: record, PIN flag, token and account id are either
        // all kept or all gone. A half-finished sign-out fails one of these checks.
        QCOMPARE(fixture.account->isSignedIn(), signedIn);
        // Even a refused token leaves no error, so signing out at startup does not show up as a
        // failed action.
        QCOMPARE(fixture.account->error(), std::nullopt);
        QCOMPARE(Preferences().contains(QStringLiteral("user_account")), signedIn);
        QCOMPARE(Preferences().contains(QStringLiteral("pin_setup_complete")), signedIn);
        QCOMPARE(fixture.api->accessToken().has_value(), signedIn);
        QCOMPARE(fixture.api->accountId().has_value(), signedIn);
        const auto stored = tavrine::test::waitFor(fixture.credentials.read(QStringLiteral("jwt_token")));
        QCOMPARE(stored.has_value(), signedIn);
        // Selects the "refreshed" row alone. The "malformed answer" row also has status 200, but
        // its body lacks 9999 and it must keep the old id.
        if (status == 200 && signedIn && body.contains("9999")) {
            // A refresh replaces the local record with the backend's account.
            QCOMPARE(fixture.account->accountIdText(), QStringLiteral("9999000011112222"));
            QCOMPARE(fixture.account->account()->deviceCount, 2);
            // The answer names no devices, so the d1 of the old record must not survive the
            // replacement.
            QVERIFY(fixture.account->account()->deviceIds.isEmpty());
        } else if (signedIn) {
            QCOMPARE(fixture.account->accountIdText(), QStringLiteral("1234567890123456"));
        }
    }

    // The three damaged records fail at different stages: JSON syntax, the type of a member, and
    // the parsing of a date. In each case the record is removed, not left to fail again at the
    // next start.
    void startWithoutTokenReadsTheLocalRecord_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("recordKept");
        QTest::addRow("readable record") << kStoredAccount << true << true;
        QTest::addRow("invalid json") << QByteArray("{\"accountId\":") << false << false;
        QTest::addRow("wrong member type") << QByteArray(R"({"deviceCount":"two"})") << false << false;
        QTest::addRow("unreadable date") << QByteArray(R"({"createdAt":"yesterday"})") << false << false;
        QTest::addRow("nothing stored") << QByteArray() << false << false;
    }

    void startWithoutTokenReadsTheLocalRecord()
    {
        QFETCH(QByteArray, record);
        QFETCH(bool, signedIn);
        QFETCH(bool, recordKept);
        // Writing an empty text would still create the key, so the "nothing stored" row skips the
        // write.
        if (!record.isEmpty())
            Preferences().setText(QStringLiteral("user_account"), QString::fromUtf8(record));
        AccountFixture fixture;
        fixture.start();
        QCOMPARE(fixture.account->isSignedIn(), signedIn);
        QCOMPARE(Preferences().contains(QStringLiteral("user_account")), recordKept);
        QCOMPARE(fixture.server.requests(kMe), 0); // no backend contact without a token
    }

    // Signing out removes what belongs to the account, while the device id, the fingerprint seed
    // and the saved device names belong to the installation and stay.
    void logoutKeepsTheInstallation()
    {
        AccountFixture fixture;
        fixture.server.answer(kRegister, 200, kSignIn);
        fixture.start();
        QVERIFY(tavrine::test::waitFor(fixture.account->createAccount(QStringLiteral("1234"))));
        fixture.api->saveDeviceName(QStringLiteral("other-device"), QStringLiteral("Kitchen PC"));
        const auto deviceId = fixture.api->deviceId();
        const auto seed = Preferences().text(QStringLiteral("device_fp_seed"));
        // Without this check, a seed missing both before and after logout would compare as equal
        // below.
        QVERIFY(seed.has_value());
        // Attached after createAccount(), so the single change counted is the one from logout().
        QSignalSpy changed(fixture.account.get(), &AccountService::changed);
        tavrine::test::waitFor(fixture.account->logout());
        QCOMPARE(changed.count(), 1);
        QVERIFY(!fixture.account->isSignedIn());
        QVERIFY(!Preferences().contains(QStringLiteral("user_account")));
        QVERIFY(!Preferences().contains(QStringLiteral("pin_setup_complete")));
        QCOMPARE(fixture.api->accessToken(), std::nullopt);
        QCOMPARE(Preferences().text(QStringLiteral("device_id")), std::optional<QString>(deviceId));
        QCOMPARE(Preferences().text(QStringLiteral("device_fp_seed")), seed);
        QCOMPARE(fixture.api->getDeviceNames().value(QStringLiteral("other-device")), QStringLiteral("Kitchen PC"));
    }

    // Signed out in this run all the same, and the user is told the sign-in is still stored.
    void credentialStoreThatWillNotForget_data()
    {
        QTest::addColumn<bool>("refusedAtStart");
        QTest::addRow("sign-out") << false;
        QTest::addRow("token refused at start") << true;
    }

    void credentialStoreThatWillNotForget()
    {
        QFETCH(bool, refusedAtStart);
        AccountFixture fixture;
        UnforgettingCredentialStore store;
        // With 200 the refresh succeeds and the test signs out by itself; with 401 the start has
        // to sign out, and the removal fails during initialization.
        fixture.server.answer(kMe, refusedAtStart ? 401 : 200,
                              R"({"id":"1234567890123456","created_at":"2026-01-02T03:04:05Z","device_count":1})");
        std::unique_ptr<QSignalSpy> notices;
        fixture.start(QStringLiteral("tok"), &store);
        // The service exists only once start() has run, so the spy sees later notices alone; the
        // notice is therefore checked in the sign-out row only.
        notices = std::make_unique<QSignalSpy>(fixture.account.get(), &AccountService::noticeRaised);
        if (!refusedAtStart) {
            QVERIFY(fixture.account->isSignedIn());
            tavrine::test::waitFor(fixture.account->logout());
            QCOMPARE(notices->count(), 1);
        }
        QVERIFY(!fixture.account->isSignedIn());
        // The exception from remove() must not stop initialization, or start() would wait in vain.
        QVERIFY(fixture.account->isInitialized());
        QVERIFY(!Preferences().contains(QStringLiteral("account_id"))); // the next start is signed out too
        QVERIFY(!Preferences().contains(QStringLiteral("user_account")));
        if (!refusedAtStart) {
            QCOMPARE(notices->first().first().toString(),
                     QStringLiteral("Signed out. The saved sign-in could not be removed from the system's "
                                    "credential store."));
        }
    }

    void userAccountJson_data()
    {
        QTest::addColumn<QDateTime>("createdAt");
        QTest::addColumn<QString>("text");
        // The 60 milliseconds must be padded to .060, and UTC is marked by a trailing Z. The local
        // row has no suffix, which is how its time is read back as local.
        QTest::addRow("utc") << QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5, 60), Qt::UTC)
                             << QStringLiteral("2026-01-02T03:04:05.060Z");
        QTest::addRow("local") << QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::LocalTime)
                               << QStringLiteral("2026-01-02T03:04:05.000");
    }

    void userAccountJson()
    {
        QFETCH(QDateTime, createdAt);
        QFETCH(QString, text);
        const tavrine::UserAccount account{QStringLiteral("ABC"), {QStringLiteral("d1")}, createdAt, 3};
        // The whole text is compared, so the order of the members and the absence of spaces count
        // too.
        QCOMPARE(QString::fromStdString(account.toJson().dump()),
                 QStringLiteral(R"({"accountId":"ABC","deviceIds":["d1"],"createdAt":"%1","deviceCount":3})").arg(text));
        const auto back = tavrine::UserAccount::fromJson(account.toJson());
        // Compares the moments after a round trip, so losing the milliseconds or the time zone
        // would show here.
        QCOMPARE(back.createdAt, createdAt);
        QCOMPARE(back.deviceIds, account.deviceIds);
    }
};

TAVRINE_TEST_MAIN(TestAccountService, QCoreApplication)
#include "tst_account_service.moc"
