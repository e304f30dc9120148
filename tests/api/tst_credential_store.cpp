// The keychain credential store against a real Secret Service (gnome-keyring inside the test
// D-Bus session, see tools/with-test-keyring.sh), checked from outside with secret-tool.

#include "api_test_support.h"
#include "test_environment.h"
#include "test_settings.h"

#include "services/core/preferences.h"

#include <QProcess>
#include <QUuid>
#include <QtTest>

using namespace tavrine;
using namespace tavrine::test;

namespace {

constexpr int kSecretToolTimeoutMs = 15000; // a cold keyring daemon on a busy machine

const QString kTokenKey = QStringLiteral("jwt_token");

// What the Secret Service holds for QtKeychain's entry (service, key), read by secret-tool;
// nothing when it holds none.
std::optional<QString> secretServiceEntry(const QString &service, const QString &key)
{
    QProcess lookup;
    lookup.start(QStringLiteral("secret-tool"),
                 {QStringLiteral("lookup"), QStringLiteral("server"), service, QStringLiteral("user"), key});
    if (!lookup.waitForFinished(kSecretToolTimeoutMs) || lookup.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(lookup.readAllStandardOutput());
}

} // namespace

class TestCredentialStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init() { clearPreferences(); }
    void cleanup();

    void secretsRoundTripThroughTheKeychain();
    void tokenLeftInPreferencesMovesToTheKeychain();
    void clientKeepsItsTokenUnderTavrine();
    void keysCarryTheServiceWhereNamesAreShared();
    void signedInTokenUnderTheBareKeyIsTakenOver();
    void bareEntryIsLeftAloneWithoutASignIn();

private:
    QString ownName() const { return m_service + QStringLiteral("/") + kTokenKey; }
    ApiServiceOptions optionsWith(CredentialStore &store) const
    {
        ApiServiceOptions options;
        options.credentialStore = &store;
        return options;
    }

    QString m_service; // one per run, so parallel runs never share entries
};

void TestCredentialStore::initTestCase()
{
    QVERIFY2(qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"),
             "needs a D-Bus session with a keyring: run under tools/with-test-keyring.sh");
    m_service = QStringLiteral("Tavrine-test-") + QUuid::createUuid().toString(QUuid::Id128);
}

void TestCredentialStore::cleanup()
{
    KeychainCredentialStore store(m_service, nullptr, false);
    test::waitFor(store.remove(kTokenKey));
    test::waitFor(store.remove(QStringLiteral("other")));
    test::waitFor(store.remove(ownName()));
    clearPreferences();
}

void TestCredentialStore::secretsRoundTripThroughTheKeychain()
{
    KeychainCredentialStore store(m_service); // Linux: entry names are the keys themselves
    QCOMPARE(test::waitFor(store.read(kTokenKey)), std::nullopt);
    test::waitFor(store.write(kTokenKey, QStringLiteral("tok-1 ✓")));
    test::waitFor(store.write(QStringLiteral("other"), QStringLiteral("o")));
    QCOMPARE(test::waitFor(store.read(kTokenKey)), std::optional(QStringLiteral("tok-1 ✓")));
    QCOMPARE(secretServiceEntry(m_service, kTokenKey), std::optional(QStringLiteral("tok-1 ✓")));
    QVERIFY(store.keepsSecretsAcrossRuns());

    test::waitFor(store.write(kTokenKey, QStringLiteral("tok-2")));
    QCOMPARE(test::waitFor(KeychainCredentialStore(m_service).read(kTokenKey)), std::optional(QStringLiteral("tok-2")));

    test::waitFor(store.remove(kTokenKey));
    QCOMPARE(test::waitFor(store.read(kTokenKey)), std::nullopt);
    QCOMPARE(secretServiceEntry(m_service, kTokenKey), std::nullopt);
    QCOMPARE(test::waitFor(store.read(QStringLiteral("other"))), std::optional(QStringLiteral("o")));
    test::waitFor(store.remove(kTokenKey)); // removing what is not there succeeds
}

void TestCredentialStore::tokenLeftInPreferencesMovesToTheKeychain()
{
    Preferences().setText(kTokenKey, QStringLiteral("tok-legacy"));
    Preferences().setText(QStringLiteral("account_id"), QStringLiteral("ab12"));
    KeychainCredentialStore store(m_service);
    ApiServiceOptions options;
    options.credentialStore = &store;
    ApiService client(tavrine::test::settings(), options);
    test::waitFor(client.init());

    QCOMPARE(client.accessToken(), std::optional(QStringLiteral("tok-legacy")));
    QCOMPARE(client.accountId(), std::optional(QStringLiteral("AB12")));
    QVERIFY(!Preferences().contains(kTokenKey));
    QCOMPARE(secretServiceEntry(m_service, kTokenKey), std::optional(QStringLiteral("tok-legacy")));

    ApiService restarted(tavrine::test::settings(), options); // the next start finds it in the keychain
    test::waitFor(restarted.init());
    QCOMPARE(restarted.accessToken(), std::optional(QStringLiteral("tok-legacy")));
}

// The client's own store is the keychain, under the service name "Tavrine".
void TestCredentialStore::clientKeepsItsTokenUnderTavrine()
{
    const QString service = QString::fromLatin1(KeychainCredentialStore::kDefaultServiceName);
    ApiService client(tavrine::test::settings());
    test::waitFor(client.init());
    test::waitFor(client.saveAuth(QStringLiteral("tok-default"), QStringLiteral("ab12")));
    QCOMPARE(secretServiceEntry(service, kTokenKey), std::optional(QStringLiteral("tok-default")));

    test::waitFor(client.clearAuth());
    QCOMPARE(secretServiceEntry(service, kTokenKey), std::nullopt);
}

// Where the store's names are shared by every program (Windows' Credential Manager), ours carry
// the service: "<service>/jwt_token". Checked here against the Secret Service, where the store
// can be told to do the same.
void TestCredentialStore::keysCarryTheServiceWhereNamesAreShared()
{
    KeychainCredentialStore store(m_service, nullptr, true);
    QCOMPARE(store.entryName(kTokenKey), ownName());
    test::waitFor(store.write(kTokenKey, QStringLiteral("tok-own")));
    QCOMPARE(secretServiceEntry(m_service, ownName()), std::optional(QStringLiteral("tok-own")));
    QCOMPARE(secretServiceEntry(m_service, kTokenKey), std::nullopt);
    QCOMPARE(test::waitFor(store.read(kTokenKey)), std::optional(QStringLiteral("tok-own")));
    test::waitFor(store.remove(kTokenKey));
    QCOMPARE(secretServiceEntry(m_service, ownName()), std::nullopt);
}

// A version that stored the token under the bare key left it there; signed in (an account ID is
// stored) and without a token under our own name, the next start moves it over, once.
void TestCredentialStore::signedInTokenUnderTheBareKeyIsTakenOver()
{
    test::waitFor(KeychainCredentialStore(m_service, nullptr, false).write(kTokenKey, QStringLiteral("tok-bare")));
    Preferences().setText(QStringLiteral("account_id"), QStringLiteral("ab12"));
    KeychainCredentialStore store(m_service, nullptr, true);
    ApiService client(tavrine::test::settings(), optionsWith(store));
    test::waitFor(client.init());

    QCOMPARE(client.accessToken(), std::optional(QStringLiteral("tok-bare")));
    QVERIFY(!client.signInKeptForThisRunOnly());
    QCOMPARE(secretServiceEntry(m_service, ownName()), std::optional(QStringLiteral("tok-bare")));
    QCOMPARE(secretServiceEntry(m_service, kTokenKey), std::nullopt);

    // What a program writes under the bare key later is not ours, and is not taken.
    test::waitFor(KeychainCredentialStore(m_service, nullptr, false).write(kTokenKey, QStringLiteral("tok-other")));
    KeychainCredentialStore next(m_service, nullptr, true);
    ApiService restarted(tavrine::test::settings(), optionsWith(next));
    test::waitFor(restarted.init());
    QCOMPARE(restarted.accessToken(), std::optional(QStringLiteral("tok-bare")));
    QCOMPARE(secretServiceEntry(m_service, kTokenKey), std::optional(QStringLiteral("tok-other")));
}

// Signed out (no account ID), an entry under the bare key belongs to some other program.
void TestCredentialStore::bareEntryIsLeftAloneWithoutASignIn()
{
    test::waitFor(KeychainCredentialStore(m_service, nullptr, false).write(kTokenKey, QStringLiteral("tok-other")));
    KeychainCredentialStore store(m_service, nullptr, true);
    ApiService client(tavrine::test::settings(), optionsWith(store));
    test::waitFor(client.init());

    QCOMPARE(client.accessToken(), std::nullopt);
    QCOMPARE(secretServiceEntry(m_service, kTokenKey), std::optional(QStringLiteral("tok-other")));
    QCOMPARE(secretServiceEntry(m_service, ownName()), std::nullopt);
}

TAVRINE_TEST_MAIN(TestCredentialStore, QCoreApplication)
#include "tst_credential_store.moc"
