// The backend client against the real tavrine-sandbox (a child process on two free loopback
// ports, trusted through the sandbox CA only): server lists, register, login from a second
// installation, the device list, device removal, and the answers of a refusing backend.

#include "api_test_support.h"
#include "loopback_https_server.h"
#include "sandbox_process.h"
#include "test_environment.h"

#include "services/core/preferences.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace tavrine;
using namespace tavrine::test;

namespace {

constexpr int kStartTimeoutMs = 15000; // a debug build starting on a busy 2-core machine
// The sandbox hashes PINs with PBKDF2, slow in a debug build on a busy machine.
constexpr auto kSandboxResponseTimeout = 15s;

const QString kPin = QStringLiteral("4821");
const QString kPlatform = QStringLiteral("windows");

} // namespace

class TestApiSandbox : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void serverListsComeFromTheSandbox();
    void accountLifeCycle();
    void refusalsCarryTheirStatus();
    void secondBaseAnswersWhenTheFirstIsDown();

private:
    // A started client of a new installation (its own device ID) on both sandbox ports.
    std::unique_ptr<ApiService> newInstallation(CredentialStore &credentials);
    QString base(int index) const;

    QTemporaryDir m_folder;
    std::unique_ptr<SandboxProcess> m_sandbox;
    std::unique_ptr<MemoryCredentialStore> m_firstCredentials;
    std::unique_ptr<MemoryCredentialStore> m_secondCredentials;
};

void TestApiSandbox::initTestCase()
{
    QVERIFY(m_folder.isValid());
    m_sandbox = std::make_unique<SandboxProcess>(m_folder.filePath(QStringLiteral("state.json")),
                                                 m_folder.filePath(QStringLiteral("release.json")));
    m_sandbox->start();
    QTRY_VERIFY_WITH_TIMEOUT(m_sandbox->isListening() || !m_sandbox->isRunning(), kStartTimeoutMs);
    QVERIFY2(m_sandbox->isListening(), m_sandbox->log().constData());
}

void TestApiSandbox::init()
{
    clearPreferences();
    m_firstCredentials = std::make_unique<MemoryCredentialStore>();
    m_secondCredentials = std::make_unique<MemoryCredentialStore>();
}

void TestApiSandbox::cleanupTestCase()
{
    m_sandbox.reset(); // ends the child process
}

QString TestApiSandbox::base(int index) const
{
    return loopbackBase(m_sandbox->ports()[size_t(index)]);
}

std::unique_ptr<ApiService> TestApiSandbox::newInstallation(CredentialStore &credentials)
{
    Preferences().remove(QStringLiteral("device_id"));
    auto options = loopbackOptions(base(0), base(1), &credentials);
    options.responseStartTimeout = kSandboxResponseTimeout;
    options.responseBodyTimeout = kSandboxResponseTimeout;
    return startedClient(options);
}

void TestApiSandbox::serverListsComeFromTheSandbox()
{
    const auto client = newInstallation(*m_firstCredentials);
    const auto servers = test::waitFor(client->getAllServersPublic());
    QVERIFY(!servers.isEmpty());
    for (const ServerData &server : servers) {
        QVERIFY2(server.id.startsWith(QLatin1String("sbx-")), qPrintable(server.id));
        QVERIFY(!server.countryCode.isEmpty());
    }
    // The signed-in list needs a token.
    const auto unauthorized = failureOf<ApiException>(client->getAvailableServers());
    QVERIFY(unauthorized);
    QCOMPARE(unauthorized->statusCode, std::optional(401));
}

void TestApiSandbox::accountLifeCycle()
{
    const auto first = newInstallation(*m_firstCredentials);
    const RegisterResult registered =
        test::waitFor(first->registerAccount(kPin, kPlatform, kPlatform, QStringLiteral("fp-first")));
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d{16}$")).match(registered.accountId).hasMatch(),
             qPrintable(registered.accountId));
    QCOMPARE(first->accountId(), std::optional(registered.accountId));
    QVERIFY(first->accessToken());

    const AccountInfo account = test::waitFor(first->getAccountInfo());
    QCOMPARE(account.id, registered.accountId);
    QCOMPARE(account.deviceCount, 1);
    QCOMPARE(account.createdAt.timeSpec(), Qt::UTC);
    QVERIFY(!test::waitFor(first->getAvailableServers()).isEmpty());

    // A second installation logs in to the same account, typed carelessly.
    const auto second = newInstallation(*m_secondCredentials);
    QVERIFY(second->deviceId() != first->deviceId());
    const LoginResult loggedIn = test::waitFor(second->login(QStringLiteral("  ") + registered.accountId.toLower() + u' ',
                                                       kPin, kPlatform, kPlatform, QStringLiteral("fp-second")));
    QCOMPARE(loggedIn.accountId, registered.accountId);

    const auto devices = test::waitFor(first->getDevices());
    QStringList ids;
    for (const DeviceInfoData &device : devices) {
        ids.append(device.id);
        QCOMPARE(device.platform, kPlatform);
        QVERIFY(device.lastSeen.has_value());
    }
    QCOMPARE(ids, (QStringList{first->deviceId(), second->deviceId()}));

    test::waitFor(first->removeDevice(second->deviceId()));
    const auto remaining = test::waitFor(first->getDevices());
    QCOMPARE(remaining.size(), 1);
    QCOMPARE(remaining.constFirst().id, first->deviceId());
    // The removed installation's token went with it.
    const auto revoked = failureOf<ApiException>(second->getAccountInfo());
    QVERIFY(revoked);
    QCOMPARE(revoked->statusCode, std::optional(401));
    QCOMPARE(revoked->message, QStringLiteral("Invalid credentials"));
    const auto gone = failureOf<ApiException>(first->removeDevice(second->deviceId()));
    QVERIFY(gone);
    QCOMPARE(gone->message, QStringLiteral("Not found"));
}

void TestApiSandbox::refusalsCarryTheirStatus()
{
    const auto client = newInstallation(*m_firstCredentials);
    const RegisterResult registered =
        test::waitFor(client->registerAccount(kPin, kPlatform, kPlatform, QStringLiteral("fp")));

    const auto again = failureOf<ApiException>(client->registerAccount(kPin, kPlatform, kPlatform, QString()));
    QVERIFY(again);
    QCOMPARE(again->statusCode, std::optional(409));
    QCOMPARE(client->accountId(), std::optional(registered.accountId)); // still signed in as before

    const auto other = newInstallation(*m_secondCredentials);
    const auto wrongPin =
        failureOf<ApiException>(other->login(registered.accountId, QStringLiteral("0000"), kPlatform, kPlatform, {}));
    QVERIFY(wrongPin);
    QCOMPARE(wrongPin->statusCode, std::optional(401));
    QCOMPARE(other->accessToken(), std::nullopt);
}

void TestApiSandbox::secondBaseAnswersWhenTheFirstIsDown()
{
    auto options = loopbackOptions(loopbackBase(closedLoopbackPort()), base(1), m_firstCredentials.get());
    const auto client = startedClient(options);
    QVERIFY(!test::waitFor(client->getAllServersPublic()).isEmpty());
    QCOMPARE(client->currentBase(), base(1));
}

TAVRINE_TEST_MAIN(TestApiSandbox, QCoreApplication)
#include "tst_api_sandbox.moc"
