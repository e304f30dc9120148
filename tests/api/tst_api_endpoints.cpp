// The backend calls of ApiService against a loopback HTTPS server: methods, paths, header sets
// and bodies as sent, records as read, the stored authentication and the local device names.

#include "api_test_support.h"
#include "loopback_https_server.h"
#include "test_environment.h"

#include "services/core/preferences.h"

#include <QRegularExpression>
#include <QtTest>

using namespace tavrine;
using namespace tavrine::test;

namespace {

// The account id is in lower case so that the tests can see it being upper-cased on its way into
// the client.
const QByteArray kSignInAnswer = R"({"access_token":"tok-new","account_id":"ab12cd34ef56ab78"})";

enum class Call { Register, Login, AccountInfo, Devices, RemoveDevice, AllServersPublic, AvailableServers };

// Makes one call with fixed arguments and drops its result, so that data rows can name a call by
// value. A failure passes through co_await and reaches whoever waits for the returned task. The
// client is held by reference and must outlive that task.
QCoro::Task<> run(ApiService &client, Call call)
{
    switch (call) {
    case Call::Register:
        co_await client.registerAccount(QStringLiteral("1234"), QStringLiteral("windows"), QStringLiteral("windows"),
                                        QStringLiteral("fp"));
        break;
    case Call::Login:
        co_await client.login(QStringLiteral("ab12"), QStringLiteral("1234"), QStringLiteral("windows"),
                              QStringLiteral("windows"), QStringLiteral("fp"));
        break;
    case Call::AccountInfo:
        co_await client.getAccountInfo();
        break;
    case Call::Devices:
        co_await client.getDevices();
        break;
    case Call::RemoveDevice:
        co_await client.removeDevice(QStringLiteral("d1"));
        break;
    case Call::AllServersPublic:
        co_await client.getAllServersPublic();
        break;
    case Call::AvailableServers:
        co_await client.getAvailableServers();
        break;
    }
}

// Member names and values of a JSON object, in the order sent.
QList<QPair<QString, QString>> membersOf(const QByteArray &body)
{
    QList<QPair<QString, QString>> members;
    const Json object = Json::parse(body.toStdString());
    for (const auto &[key, value] : object.items())
        members.append({QString::fromStdString(key), QString::fromStdString(value.get<std::string>())});
    return members;
}

} // namespace

// Test data columns are stored through Qt's meta-type system, which this registers the enum with.
// The macro specialises a template of the global namespace and so stands outside the anonymous
// one.
Q_DECLARE_METATYPE(Call)

class TestApiEndpoints : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test finds these slots by name: initTestCase() runs once at the start, init() before
    // every test and every data row, and a slot ending in _data fills the table for the test of
    // the same name. Renaming one of such a pair means renaming both.
    void initTestCase();
    void init();

    void deviceIdIsMadeOnceAndKept();
    void storedEmptyDeviceIdCountsAsStored();
    void preferredBaseCountsOnlyWhenItIsABase_data();
    void preferredBaseCountsOnlyWhenItIsABase();
    void initReadsTheStoredAuthentication();
    void initIgnoresAStoredTokenThatCannotBeSent_data();
    void initIgnoresAStoredTokenThatCannotBeSent();
    void tokenStaysInPreferencesWhileNoStoreKeepsIt();
    void headerSetsFollowTheToken();
    void authenticationIsSavedAndCleared();
    void signInBodiesHoldTheirMembersInOrder_data();
    void signInBodiesHoldTheirMembersInOrder();
    void signInStoresTheAnswer_data();
    void signInStoresTheAnswer();
    void failedSignInKeepsTheHeldAuthentication_data();
    void failedSignInKeepsTheHeldAuthentication();
    void callsUseTheirMethodPathAndHeaders_data();
    void callsUseTheirMethodPathAndHeaders();
    void removeDeviceSendsTheIdAsOneSegment_data();
    void removeDeviceSendsTheIdAsOneSegment();
    void removeDeviceRefusesIdsThatNameNoDevice_data();
    void removeDeviceRefusesIdsThatNameNoDevice();
    void removeDeviceOutcome_data();
    void removeDeviceOutcome();
    void listsAreReadWhole_data();
    void listsAreReadWhole();
    void accountInfoIsRead();
    void deviceNamesStayLocal();

private:
    // Each call starts another client on the same preferences and credential store, which is how
    // the tests imitate a restart of the application.
    std::unique_ptr<ApiService> client();

    LoopbackHttpsServer m_server;
    // Clients get a plain pointer to this store, so it has to outlive them. They are locals of a
    // test, gone before the next init() replaces it.
    std::unique_ptr<MemoryCredentialStore> m_credentials;
};

// A failure here makes Qt Test skip the tests, which could do nothing without the server.
void TestApiEndpoints::initTestCase()
{
    QVERIFY(m_server.listen());
}

// Gives every test and data row empty preferences, an empty credential store and a server without
// records, so no case depends on the one before it. answerJson() also puts the server back to
// answering normally.
void TestApiEndpoints::init()
{
    clearPreferences();
    m_credentials = std::make_unique<MemoryCredentialStore>();
    m_server.answerJson(200, "{}");
    m_server.clearRecords();
}

// Both bases are the same server, so which base the client picks makes no difference to these
// tests.
std::unique_ptr<ApiService> TestApiEndpoints::client()
{
    return startedClient(loopbackOptions(m_server.base(), m_server.base(), m_credentials.get()));
}

void TestApiEndpoints::deviceIdIsMadeOnceAndKept()
{
    const QRegularExpression hex32(QStringLiteral("^[0-9a-f]{32}$"));
    const QString made = client()->deviceId();
    QVERIFY2(hex32.match(made).hasMatch(), qPrintable(made));
    QCOMPARE(Preferences().text(QStringLiteral("device_id")), std::optional(made));

    // A second client on the same preferences has to find the id instead of drawing its own.
    // Saving and clearing the authentication in between checks that signing out does not take the
    // device id with it.
    const auto restarted = client();
    QCOMPARE(restarted->deviceId(), made);
    test::waitFor(restarted->saveAuth(QStringLiteral("t"), QStringLiteral("a")));
    test::waitFor(restarted->clearAuth());
    QCOMPARE(restarted->deviceId(), made);
    QCOMPARE(client()->deviceId(), made);

    clearPreferences(); // a new installation draws a new one
    const QString another = client()->deviceId();
    QVERIFY(hex32.match(another).hasMatch());
    QVERIFY(another != made);
}

// What counts is whether the key exists, not whether its value has content. The final comparison
// with an optional holding an empty string would also fail if the key had been removed.
void TestApiEndpoints::storedEmptyDeviceIdCountsAsStored()
{
    Preferences().setText(QStringLiteral("device_id"), QString());
    QCOMPARE(client()->deviceId(), QString());
    QCOMPARE(Preferences().text(QStringLiteral("device_id")), std::optional(QString()));
}

void TestApiEndpoints::preferredBaseCountsOnlyWhenItIsABase_data()
{
    // The optional keeps "no key at all" apart from a stored text; only the first row leaves the
    // preference unset.
    QTest::addColumn<std::optional<QString>>("stored");
    QTest::addColumn<int>("expectedBase"); // index into the two bases
    QTest::addRow("nothing stored") << std::optional<QString>() << 0;
    QTest::addRow("the second base") << std::optional(QStringLiteral("https://127.0.0.1:2")) << 1;
    QTest::addRow("the first base") << std::optional(QStringLiteral("https://127.0.0.1:1")) << 0;
    QTest::addRow("another address") << std::optional(QStringLiteral("https://elsewhere.invalid")) << 0;
    // The stored text has to equal a base exactly. One added slash makes it an unknown address,
    // and the client starts at the first base, index 0.
    QTest::addRow("the second base with a slash") << std::optional(QStringLiteral("https://127.0.0.1:2/")) << 0;
}

void TestApiEndpoints::preferredBaseCountsOnlyWhenItIsABase()
{
    QFETCH(std::optional<QString>, stored);
    QFETCH(int, expectedBase);
    if (stored)
        Preferences().setText(QStringLiteral("api_base_preferred"), *stored);
    // No endpoint is called here, so the two addresses only need to differ from each other.
    const std::array bases{QStringLiteral("https://127.0.0.1:1"), QStringLiteral("https://127.0.0.1:2")};
    const auto started = startedClient(loopbackOptions(bases[0], bases[1], m_credentials.get()));
    QCOMPARE(started->currentBase(), bases[size_t(expectedBase)]);
}

void TestApiEndpoints::initReadsTheStoredAuthentication()
{
    // The two halves live in different places: the token in the credential store, the account id
    // in the preferences. The id is written in lower case directly, past saveAuth(), so the upper
    // case expected below has to come from reading it.
    test::waitFor(m_credentials->write(QStringLiteral("jwt_token"), QStringLiteral("tok-stored")));
    Preferences().setText(QStringLiteral("account_id"), QStringLiteral("ab12cd"));
    const auto started = client();
    QCOMPARE(started->accessToken(), std::optional(QStringLiteral("tok-stored")));
    QCOMPARE(started->accountId(), std::optional(QStringLiteral("AB12CD")));
}

// A stored token is sent as it is: one that could not be (changed outside the application) is
// left out, from the store as from the preferences of an older installation.
void TestApiEndpoints::initIgnoresAStoredTokenThatCannotBeSent_data()
{
    QTest::addColumn<bool>("inPreferences");
    QTest::addRow("in the credential store") << false;
    QTest::addRow("in the preferences") << true;
}

void TestApiEndpoints::initIgnoresAStoredTokenThatCannotBeSent()
{
    QFETCH(bool, inPreferences);
    // Placed in a header, the CR LF would end the Authorization line and start a second header
    // named X-Injected.
    const QString token = QStringLiteral("tok\r\nX-Injected: 1");
    if (inPreferences)
        Preferences().setText(QStringLiteral("jwt_token"), token);
    else
        test::waitFor(m_credentials->write(QStringLiteral("jwt_token"), token));
    const auto started = client();
    // The client has to behave as if no token were stored: no access token, and no Authorization
    // header, not even an empty one.
    QCOMPARE(started->accessToken(), std::nullopt);
    QVERIFY(!started->headers().contains("Authorization"));
    // A token found in the preferences can be carried over to the credential store, as the next
    // test shows. This one must not be.
    if (inPreferences)
        QCOMPARE(test::waitFor(m_credentials->read(QStringLiteral("jwt_token"))), std::nullopt);
}

// Moving the token would lose it at the next start when only memory holds it.
void TestApiEndpoints::tokenStaysInPreferencesWhileNoStoreKeepsIt()
{
    // The token starts out in the preferences alone. Afterwards it is expected in three places:
    // held by the client, copied to the credential store, and still in the preferences, because
    // MemoryCredentialStore does not outlast the process.
    Preferences().setText(QStringLiteral("jwt_token"), QStringLiteral("tok-old"));
    const auto started = client();
    QCOMPARE(started->accessToken(), std::optional(QStringLiteral("tok-old")));
    QCOMPARE(test::waitFor(m_credentials->read(QStringLiteral("jwt_token"))), std::optional(QStringLiteral("tok-old")));
    QCOMPARE(Preferences().text(QStringLiteral("jwt_token")), std::optional(QStringLiteral("tok-old")));
}

void TestApiEndpoints::headerSetsFollowTheToken()
{
    const auto started = client();
    const ApiHeaders publicHeaders{{"Content-Type", "application/json"}, {"X-Api-Key", build::kApiKey.toLatin1()}};
    QCOMPARE(started->publicHeaders(), publicHeaders);
    // Without a token both header sets are equal. headers() then gains and loses its Authorization
    // entry with saveAuth() and clearAuth() on the same client, so the set cannot be built once at
    // start and kept.
    QCOMPARE(started->headers(), publicHeaders);

    test::waitFor(started->saveAuth(QStringLiteral("tok-1"), QStringLiteral("ab12")));
    auto withToken = publicHeaders;
    withToken.insert("Authorization", "Bearer tok-1");
    QCOMPARE(started->headers(), withToken);
    // Holding a token must not change the public set, which the calls that need no account use.
    QCOMPARE(started->publicHeaders(), publicHeaders);

    test::waitFor(started->clearAuth());
    QCOMPARE(started->headers(), publicHeaders);
}

void TestApiEndpoints::authenticationIsSavedAndCleared()
{
    const auto started = client();
    // The id goes in as lower case and is expected in upper case both in memory and in the
    // preferences, so the two copies agree.
    test::waitFor(started->saveAuth(QStringLiteral("tok-1"), QStringLiteral("ab12cd")));
    QCOMPARE(started->accessToken(), std::optional(QStringLiteral("tok-1")));
    QCOMPARE(started->accountId(), std::optional(QStringLiteral("AB12CD")));
    QCOMPARE(Preferences().text(QStringLiteral("account_id")), std::optional(QStringLiteral("AB12CD")));
    QCOMPARE(test::waitFor(m_credentials->read(QStringLiteral("jwt_token"))), std::optional(QStringLiteral("tok-1")));
    QCOMPARE(client()->accountId(), std::optional(QStringLiteral("AB12CD"))); // and after a restart

    test::waitFor(started->clearAuth());
    QCOMPARE(started->accessToken(), std::nullopt);
    QCOMPARE(started->accountId(), std::nullopt);
    // An absent key is expected, not an empty text. As the device id test shows, a stored empty
    // value can count as a value.
    QCOMPARE(Preferences().text(QStringLiteral("account_id")), std::nullopt);
    QCOMPARE(test::waitFor(m_credentials->read(QStringLiteral("jwt_token"))), std::nullopt);
}

// Each row lists the exact member names in order. account_id comes first and only for a login;
// fingerprint comes last and is left out altogether when it is empty.
void TestApiEndpoints::signInBodiesHoldTheirMembersInOrder_data()
{
    QTest::addColumn<bool>("isLogin");
    QTest::addColumn<QString>("accountId");
    QTest::addColumn<QString>("fingerprint");
    QTest::addColumn<QStringList>("members");
    QTest::addColumn<QString>("sentAccountId");
    const QStringList deviceMembers{"pin", "device_id", "device_name", "platform"};
    QTest::addRow("register") << false << QString() << "fp-1" << deviceMembers + QStringList{"fingerprint"} << QString();
    QTest::addRow("register without fingerprint") << false << QString() << "" << deviceMembers << QString();
    // The spaces, tab and line feed around the typed id are to be removed and the letters raised,
    // so " \tab12cd34 \n" is sent as "AB12CD34".
    QTest::addRow("login, id trimmed and upper-cased")
        << true << " \tab12cd34 \n" << "fp-1" << QStringList{"account_id"} + deviceMembers + QStringList{"fingerprint"}
        << "AB12CD34";
    QTest::addRow("login without fingerprint")
        << true << "AB12" << "" << QStringList{"account_id"} + deviceMembers << "AB12";
}

void TestApiEndpoints::signInBodiesHoldTheirMembersInOrder()
{
    QFETCH(bool, isLogin);
    QFETCH(QString, accountId);
    QFETCH(QString, fingerprint);
    QFETCH(QStringList, members);
    QFETCH(QString, sentAccountId);
    const auto started = client();
    m_server.answerJson(200, kSignInAnswer);
    if (isLogin) {
        // The PIN begins with zeros, which would be lost if it were sent as a number. Device name
        // "windows" and platform "win" differ, so swapping the two arguments would be noticed.
        test::waitFor(started->login(accountId, QStringLiteral("0042"), QStringLiteral("windows"), QStringLiteral("win"),
                               fingerprint));
    } else {
        test::waitFor(started->registerAccount(QStringLiteral("0042"), QStringLiteral("windows"), QStringLiteral("win"),
                                         fingerprint));
    }

    // The reference points into the server's own list and holds only until that list changes, so
    // no further request may be made while it is in use.
    const ReceivedRequest &request = m_server.requests().constLast();
    QCOMPARE(request.header("Content-Type"), std::optional<QByteArray>("application/json"));
    const auto sent = membersOf(request.body);
    QStringList names;
    for (const auto &member : sent)
        names.append(member.first);
    // Comparing the names in order is what tells a missing member from an empty one. The map below
    // cannot, because value() gives an empty string for a name it does not have.
    QCOMPARE(names, members);
    QMap<QString, QString> values;
    for (const auto &member : sent)
        values.insert(member.first, member.second);
    QCOMPARE(values.value(QStringLiteral("pin")), QStringLiteral("0042"));
    QCOMPARE(values.value(QStringLiteral("device_id")), started->deviceId());
    QCOMPARE(values.value(QStringLiteral("device_name")), QStringLiteral("windows"));
    QCOMPARE(values.value(QStringLiteral("platform")), QStringLiteral("win"));
    // When the row has no fingerprint or account id, the member is missing from the body, and the
    // map's empty default matches the empty expected value.
    QCOMPARE(values.value(QStringLiteral("fingerprint")), fingerprint);
    QCOMPARE(values.value(QStringLiteral("account_id")), sentAccountId);
}

void TestApiEndpoints::signInStoresTheAnswer_data()
{
    QTest::addColumn<bool>("isLogin");
    QTest::addRow("register") << false;
    QTest::addRow("login") << true;
}

// Register and login have to leave the same traces: the id returned, the id and token held by the
// client, and the copies in the preferences and the credential store. The returned id is already
// in upper case, although the server sent it in lower case.
void TestApiEndpoints::signInStoresTheAnswer()
{
    QFETCH(bool, isLogin);
    const auto started = client();
    m_server.answerJson(200, kSignInAnswer);
    const QString accountId = isLogin ? test::waitFor(started->login(QStringLiteral("ab12cd34ef56ab78"), QStringLiteral("1234"),
                                                               QStringLiteral("windows"), QStringLiteral("windows"),
                                                               QString()))
                                            .accountId
                                      : test::waitFor(started->registerAccount(QStringLiteral("1234"), QStringLiteral("windows"),
                                                                         QStringLiteral("windows"), QString()))
                                            .accountId;
    QCOMPARE(accountId, QStringLiteral("AB12CD34EF56AB78"));
    QCOMPARE(started->accountId(), std::optional(accountId));
    QCOMPARE(started->accessToken(), std::optional(QStringLiteral("tok-new")));
    QCOMPARE(Preferences().text(QStringLiteral("account_id")), std::optional(accountId));
    QCOMPARE(test::waitFor(m_credentials->read(QStringLiteral("jwt_token"))), std::optional(QStringLiteral("tok-new")));
    // No token is held when this request goes out. callsUseTheirMethodPathAndHeaders() checks the
    // same for a client that does hold one.
    QCOMPARE(m_server.requests().constLast().header("Authorization"), std::nullopt);
}

void TestApiEndpoints::failedSignInKeepsTheHeldAuthentication_data()
{
    QTest::addColumn<bool>("isLogin");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<std::optional<int>>("statusCode"); // nothing: a format error
    QTest::addRow("register answered 409") << false << 409 << QByteArray(R"({"error":"x"})") << std::optional(409);
    QTest::addRow("login answered 401") << true << 401 << QByteArray(R"({"error":"x"})") << std::optional(401);
    QTest::addRow("login answered 429") << true << 429 << QByteArray() << std::optional(429);
    // From here on the server answers 200, but the content cannot be used: a missing token, an id
    // of the wrong type, no JSON at all, or a token that cannot be accepted.
    QTest::addRow("register answer without token")
        << false << 200 << QByteArray(R"({"account_id":"ab12"})") << std::optional<int>();
    QTest::addRow("login answer with a numeric account id")
        << true << 200 << QByteArray(R"({"access_token":"tok-new","account_id":1234})") << std::optional<int>();
    QTest::addRow("register answer not JSON") << false << 200 << QByteArray("OK") << std::optional<int>();
    // In a raw string the backslashes reach the server's answer unchanged, so they are JSON
    // escapes. The token has a real CR LF only once the client has parsed it.
    QTest::addRow("login answer with CR LF in the token")
        << true << 200 << QByteArray(R"({"access_token":"tok\r\nX-Injected: 1","account_id":"ab12"})")
        << std::optional<int>();
    // One character over the limit is the shortest token that has to be refused for its length.
    QTest::addRow("register answer with an endless token")
        << false << 200
        << R"({"access_token":")" + QByteArray(kMaxAccessTokenLength + 1, 'a') + R"(","account_id":"ab12"})"
        << std::optional<int>();
}

void TestApiEndpoints::failedSignInKeepsTheHeldAuthentication()
{
    QFETCH(bool, isLogin);
    QFETCH(int, status);
    QFETCH(QByteArray, answer);
    QFETCH(std::optional<int>, statusCode);
    const auto started = client();
    // An earlier sign-in has to be in place, since the test is about what a failed one leaves
    // behind. "OLD1" is already in upper case, so the later comparisons see the same text.
    test::waitFor(started->saveAuth(QStringLiteral("tok-old"), QStringLiteral("OLD1")));
    m_server.answerJson(status, answer);

    auto call = run(*started, isLogin ? Call::Login : Call::Register);
    // An error status is expected as ApiException carrying that status, and an unusable 200 answer
    // as ApiFormatError. failureOf() catches only the type it is given, so another kind of
    // exception is not mistaken for the expected one.
    if (statusCode) {
        const auto failure = failureOf<ApiException>(std::move(call));
        QVERIFY(failure);
        QCOMPARE(failure->statusCode, statusCode);
    } else {
        QVERIFY(failureOf<ApiFormatError>(std::move(call)));
    }
    // Token and id are checked both in the client and in what is stored. An answer therefore has
    // to be checked completely before any part of it is saved: the row without a token does bring
    // a valid account_id.
    QCOMPARE(started->accessToken(), std::optional(QStringLiteral("tok-old")));
    QCOMPARE(started->accountId(), std::optional(QStringLiteral("OLD1")));
    QCOMPARE(Preferences().text(QStringLiteral("account_id")), std::optional(QStringLiteral("OLD1")));
    QCOMPARE(test::waitFor(m_credentials->read(QStringLiteral("jwt_token"))), std::optional(QStringLiteral("tok-old")));
}

// The answer column gives each call a body it can read, because a call that fails on its answer
// would end the test before the request is looked at.
void TestApiEndpoints::callsUseTheirMethodPathAndHeaders_data()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<bool>("authorized");
    QTest::addRow("register") << Call::Register << kSignInAnswer << QByteArray("POST")
                              << QByteArray("/api/accounts/register") << false;
    QTest::addRow("login") << Call::Login << kSignInAnswer << QByteArray("POST") << QByteArray("/api/accounts/login")
                           << false;
    QTest::addRow("account") << Call::AccountInfo << QByteArray("{}") << QByteArray("GET")
                             << QByteArray("/api/accounts/me") << true;
    QTest::addRow("devices") << Call::Devices << QByteArray("[]") << QByteArray("GET")
                             << QByteArray("/api/accounts/me/devices") << true;
    // Here a 200 with an empty body counts as success, just like the 204 in removeDeviceOutcome().
    QTest::addRow("device removal") << Call::RemoveDevice << QByteArray() << QByteArray("DELETE")
                                    << QByteArray("/api/accounts/me/devices/d1") << true;
    QTest::addRow("public servers") << Call::AllServersPublic << QByteArray("[]") << QByteArray("GET")
                                    << QByteArray("/api/servers/all") << false;
    // The slash at the end is part of the expected target, and the comparison is exact.
    QTest::addRow("available servers") << Call::AvailableServers << QByteArray("[]") << QByteArray("GET")
                                       << QByteArray("/api/servers/") << true;
}

void TestApiEndpoints::callsUseTheirMethodPathAndHeaders()
{
    QFETCH(Call, call);
    QFETCH(QByteArray, answer);
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, target);
    QFETCH(bool, authorized);
    const auto started = client();
    // A token is saved for every row, including the calls that do not use it. A missing
    // Authorization header then shows that the call leaves it out, not that there was none to
    // send.
    test::waitFor(started->saveAuth(QStringLiteral("tok-1"), QStringLiteral("AB12")));
    m_server.answerJson(200, answer);
    test::waitFor(run(*started, call));

    // Exactly one request: neither starting the client nor saving the authentication may contact
    // the server, and an answered call is not repeated.
    QCOMPARE(m_server.requests().size(), 1);
    const ReceivedRequest &request = m_server.requests().constFirst();
    QCOMPARE(request.method, method);
    QCOMPARE(request.target, target);
    QCOMPARE(request.header("X-Api-Key"), std::optional(build::kApiKey.toLatin1()));
    QCOMPARE(request.header("Content-Type"), std::optional<QByteArray>("application/json"));
    // The empty optional demands that the header be absent; an Authorization header with an empty
    // value would fail.
    QCOMPARE(request.header("Authorization"),
             authorized ? std::optional<QByteArray>("Bearer tok-1") : std::optional<QByteArray>());
}

// The id has to stay a single path segment whatever it contains. Letters, digits and - . _ ~ stay
// as they are, and everything else is percent-encoded from its UTF-8 bytes, so "é" becomes %C3%A9.
void TestApiEndpoints::removeDeviceSendsTheIdAsOneSegment_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QByteArray>("segment");
    QTest::addRow("plain") << "a1B2-c_d.e~f" << QByteArray("a1B2-c_d.e~f");
    QTest::addRow("slash") << "a/b" << QByteArray("a%2Fb");
    QTest::addRow("query and fragment") << "a?b#c" << QByteArray("a%3Fb%23c");
    QTest::addRow("space and percent") << "x y%" << QByteArray("x%20y%25");
    // Text that looks encoded is still plain text of the id. Its percent sign becomes %25, which
    // turns a%2Fb into a%252Fb, and decoding once gives the same id back.
    QTest::addRow("already encoded slash") << "a%2Fb" << QByteArray("a%252Fb");
    QTest::addRow("backslash and dots") << "..\\.." << QByteArray("..%5C..");
    QTest::addRow("non-ASCII") << "é" << QByteArray("%C3%A9");
}

void TestApiEndpoints::removeDeviceSendsTheIdAsOneSegment()
{
    QFETCH(QString, id);
    QFETCH(QByteArray, segment);
    const auto started = client();
    m_server.answerJson(204, {});
    test::waitFor(started->removeDevice(id));
    // The server records the target as it stood on the request line, so this sees the encoding
    // that was really sent and not a decoded form.
    QCOMPARE(m_server.requests().constLast().target, "/api/accounts/me/devices/" + segment);
}

// Encoding cannot help with these ids. An empty one leaves the path of the whole device list, and
// dots are not encoded, so "." and ".." would be path steps: ".." leads from /devices/ up to
// /api/accounts/me/.
void TestApiEndpoints::removeDeviceRefusesIdsThatNameNoDevice_data()
{
    QTest::addColumn<QString>("id");
    QTest::addRow("empty") << "";
    QTest::addRow("dot") << ".";
    QTest::addRow("two dots") << "..";
}

void TestApiEndpoints::removeDeviceRefusesIdsThatNameNoDevice()
{
    QFETCH(QString, id);
    const auto started = client();
    QVERIFY(failureOf<ApiFormatError>(started->removeDevice(id)));
    // The refusal has to come before anything is sent, so the server must have seen no request at
    // all.
    QVERIFY(m_server.requests().isEmpty());
}

void TestApiEndpoints::removeDeviceOutcome_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("message"); // empty: removed
    QTest::addRow("204 without body") << 204 << QByteArray() << QString();
    QTest::addRow("200 with an object") << 200 << QByteArray(R"({"removed":true})") << QString();
    // The expected message belongs to the status and is not taken from the body, whose error text
    // here is "x".
    QTest::addRow("404") << 404 << QByteArray(R"({"error":"x"})") << "Not found";
    QTest::addRow("401") << 401 << QByteArray() << "Invalid credentials";
}

void TestApiEndpoints::removeDeviceOutcome()
{
    QFETCH(int, status);
    QFETCH(QByteArray, answer);
    QFETCH(QString, message);
    const auto started = client();
    m_server.answerJson(status, answer);
    const auto failure = failureOf<ApiException>(started->removeDevice(QStringLiteral("d1")));
    // An empty message stands for success, so a failure has to occur exactly when the row names
    // one.
    QCOMPARE(failure.has_value(), !message.isEmpty());
    if (failure) {
        QCOMPARE(failure->message, message);
        QCOMPARE(failure->statusCode, std::optional(status));
    }
}

// A list is read completely or not at all: one bad element fails the call, and is not skipped to
// return the rest. An empty body is an empty list, but a JSON object is an error.
void TestApiEndpoints::listsAreReadWhole_data()
{
    QTest::addColumn<bool>("servers");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QStringList>("ids"); // empty with `fails`: the call fails
    QTest::addColumn<bool>("fails");
    QTest::addRow("devices in response order")
        << false << QByteArray(R"([{"id":"b"},{"id":"a","device_name":"Laptop"}])") << QStringList{"b", "a"} << false;
    QTest::addRow("device element not an object") << false << QByteArray(R"([{"id":"b"},"a"])") << QStringList() << true;
    QTest::addRow("devices, empty body") << false << QByteArray() << QStringList() << false;
    // The second server has no latitude and is accepted. The next row gives it one as text, and
    // that fails the list: a member may be missing but not of the wrong type.
    QTest::addRow("servers in response order")
        << true << QByteArray(R"([{"id":"z","latitude":48},{"id":"y"}])") << QStringList{"z", "y"} << false;
    QTest::addRow("one server with a text latitude fails the list")
        << true << QByteArray(R"([{"id":"z","latitude":48},{"id":"y","latitude":"48"}])") << QStringList() << true;
    QTest::addRow("servers, empty body") << true << QByteArray() << QStringList() << false;
    QTest::addRow("servers, an object instead of a list") << true << QByteArray("{}") << QStringList() << true;
}

void TestApiEndpoints::listsAreReadWhole()
{
    QFETCH(bool, servers);
    QFETCH(QByteArray, answer);
    QFETCH(QStringList, ids);
    QFETCH(bool, fails);
    const auto started = client();
    m_server.answerJson(200, answer);
    QStringList read;
    // failureOf() would throw the list away, and the ids are needed here, so the exception is
    // caught by hand.
    try {
        if (servers) {
            for (const auto &server : test::waitFor(started->getAllServersPublic()))
                read.append(server.id);
        } else {
            for (const auto &device : test::waitFor(started->getDevices()))
                read.append(device.id);
        }
    } catch (const ApiFormatError &) {
        // In a row that should succeed, this reports the failure. In the others the exception is
        // the expected outcome and the test ends here.
        QVERIFY2(fails, "the list failed");
        return;
    }
    QVERIFY2(!fails, "a list of the wrong shape was read");
    QCOMPARE(read, ids);
}

void TestApiEndpoints::accountInfoIsRead()
{
    const auto started = client();
    m_server.answerJson(200, R"({"id":"AB12","device_count":2,"created_at":"2024-01-02T03:04:05Z"})");
    const AccountInfo account = test::waitFor(started->getAccountInfo());
    QCOMPARE(account.id, QStringLiteral("AB12"));
    QCOMPARE(account.deviceCount, 2);
    // The Z at the end of the sent time means UTC, so the expected value is built in UTC and does
    // not depend on the machine's time zone.
    QCOMPARE(account.createdAt, QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::UTC));

    // The missing device_count is not what fails this call: callsUseTheirMethodPathAndHeaders()
    // has an empty object accepted. It is the text that cannot be read as a date.
    m_server.answerJson(200, R"({"id":"AB12","created_at":"last week"})");
    QVERIFY(failureOf<ApiFormatError>(started->getAccountInfo()));
}

void TestApiEndpoints::deviceNamesStayLocal()
{
    // This client is constructed but init() is never called. Saving a name then has no effect,
    // neither in its own list nor in the preferences, where the key would be "device_name_"
    // followed by the id.
    ApiService notStarted(tavrine::test::settings(), loopbackOptions(m_server.base(), m_server.base(), m_credentials.get()));
    notStarted.saveDeviceName(QStringLiteral("d0"), QStringLiteral("Ignored"));
    QVERIFY(notStarted.getDeviceNames().isEmpty());
    QVERIFY(!Preferences().contains(QStringLiteral("device_name_d0")));

    const auto started = client();
    started->saveDeviceName(QStringLiteral("d1"), QStringLiteral("Laptop"));
    // QSettings treats a slash in a key as a group separator, so this id checks that a name saved
    // under it comes back with the id unchanged.
    started->saveDeviceName(QStringLiteral("a/b"), QStringLiteral("Desk"));
    // Saving again under the same id replaces the name, so two entries remain after three saves.
    started->saveDeviceName(QStringLiteral("d1"), QStringLiteral("Old laptop"));
    const QMap<QString, QString> names{{QStringLiteral("d1"), QStringLiteral("Old laptop")},
                                       {QStringLiteral("a/b"), QStringLiteral("Desk")}};
    QCOMPARE(started->getDeviceNames(), names);

    // Names belong to the device and not to the session: they have to survive signing out as well
    // as the restart that the new client stands for.
    test::waitFor(started->saveAuth(QStringLiteral("t"), QStringLiteral("a")));
    test::waitFor(started->clearAuth());
    QCOMPARE(client()->getDeviceNames(), names);
    // In the whole test no name may have been sent to the backend, and saving or clearing the
    // authentication makes no request either.
    QVERIFY(m_server.requests().isEmpty());
}

// The tests need an event loop but no windows, hence QCoreApplication. The class with Q_OBJECT is
// declared in a source file, so the .moc file with its meta-object code has to be included after
// it.
TAVRINE_TEST_MAIN(TestApiEndpoints, QCoreApplication)
#include "tst_api_endpoints.moc"
