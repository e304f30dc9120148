// With no Secret Service on the bus (ctest points DBUS_SESSION_BUS_ADDRESS nowhere), the
// keychain store keeps secrets in memory for the run, says so once in the debug log, and never
// logs a secret.

#include "api_test_support.h"
#include "test_environment.h"
#include "test_settings.h"

#include "services/core/preferences.h"

#include <QtTest>

using namespace tavrine;
using namespace tavrine::test;

namespace {

// Both tests judge the logging by counting entries in this list, which fills only while
// collectMessage is installed. init() empties it before each test, so a count covers one test.
QStringList g_messages;

// Drops the message type and context, so a secret logged at any level is caught.
void collectMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    g_messages.append(message);
}

const QString kTokenKey = QStringLiteral("jwt_token");

// Counts messages, not occurrences: one message holding the text twice adds 1.
qsizetype linesContaining(const QString &text)
{
    return std::count_if(g_messages.cbegin(), g_messages.cend(),
                         [&](const QString &line) { return line.contains(text); });
}

} // namespace

class TestCredentialStoreFallback : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    // Passing nullptr puts Qt's default handler back.
    void cleanupTestCase() { qInstallMessageHandler(nullptr); }

    void secretsStayInMemoryForTheRun();
    void clientStaysSignedInForTheRun();
};

void TestCredentialStoreFallback::initTestCase()
{
    // Checked before any store exists: with a real session bus the tests could reach the user's
    // own keyring. A failure here keeps the test functions from running.
    QVERIFY2(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS").contains(QLatin1String("nonexistent")),
             "ctest runs this with DBUS_SESSION_BUS_ADDRESS pointing nowhere");
    qInstallMessageHandler(collectMessage);
}

void TestCredentialStoreFallback::init()
{
    // A token left in the preferences by one test would otherwise be there for the next client to
    // pick up.
    clearPreferences();
    g_messages.clear();
}

void TestCredentialStoreFallback::secretsStayInMemoryForTheRun()
{
    KeychainCredentialStore store(QStringLiteral("Tavrine-fallback-test"));
    QCOMPARE(test::waitFor(store.read(kTokenKey)), std::nullopt);
    test::waitFor(store.write(kTokenKey, QStringLiteral("tok-secret-1")));
    QCOMPARE(test::waitFor(store.read(kTokenKey)), std::optional(QStringLiteral("tok-secret-1")));
    QVERIFY(!store.keepsSecretsAcrossRuns());
    test::waitFor(store.remove(kTokenKey));
    QCOMPARE(test::waitFor(store.read(kTokenKey)), std::nullopt);

    // Five store operations, one notice.
    QCOMPARE(linesContaining(QStringLiteral("in memory for this run only")), 1);
    QCOMPARE(linesContaining(QStringLiteral("tok-secret")), 0);
}

void TestCredentialStoreFallback::clientStaysSignedInForTheRun()
{
    // Must be in place before client.init(), which takes the token over from the preferences.
    Preferences().setText(kTokenKey, QStringLiteral("tok-secret-legacy"));
    ApiService client(tavrine::test::settings()); // its own keychain store
    test::waitFor(client.init());
    QCOMPARE(client.accessToken(), std::optional(QStringLiteral("tok-secret-legacy")));
    // Only memory holds it now, so the preferences keep it for the next start.
    QCOMPARE(Preferences().text(kTokenKey), std::optional(QStringLiteral("tok-secret-legacy")));

    test::waitFor(client.saveAuth(QStringLiteral("tok-secret-2"), QStringLiteral("ab12")));
    QCOMPARE(client.accessToken(), std::optional(QStringLiteral("tok-secret-2")));
    QVERIFY(client.signInKeptForThisRunOnly()); // which the Connect tab tells the user
    QCOMPARE(client.headers().value("Authorization"), QByteArray("Bearer tok-secret-2"));
    test::waitFor(client.clearAuth());
    QCOMPARE(client.accessToken(), std::nullopt);
    // The flag needs a sign-in as well as a memory-only store, so it drops once the token is
    // cleared.
    QVERIFY(!client.signInKeptForThisRunOnly());

    // Again 1, not 0, although the first test has already caused the notice in this process: this
    // client's new store gives its own.
    QCOMPARE(linesContaining(QStringLiteral("in memory for this run only")), 1);
    // The shared prefix covers both the legacy token and its replacement.
    QCOMPARE(linesContaining(QStringLiteral("tok-secret")), 0);
}

TAVRINE_TEST_MAIN(TestCredentialStoreFallback, QCoreApplication)
#include "tst_credential_store_fallback.moc"
