// End-to-end checks of tavrine-sandbox: the real executable on two loopback ports, called over
// TLS that trusts only the sandbox CA, with its state and release files in a temporary folder.
#include "https_client.h"
#include "sandbox_process.h"

#include "build_settings.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int kStartTimeoutMs = 15000; // a debug build starting on a busy 2-core machine
constexpr int kStopTimeoutMs = 10000;  // SIGTERM to exit, including the final state write
constexpr int kAllowedFailedLogins = 5; // the sandbox's budget per account and per device

const QByteArray kReleasePath = "/repos/morrowfen/Tavrine/releases/latest";

// How a row of the credential test signs its request: no Authorization header, a bearer token the
// sandbox did not hand out, or the token of an account made for that row.
enum class Bearer { None, Unknown, Valid };

// What later calls need from a register or login answer. Both fields are empty when the answer
// lacks them, as with an error, so callers test them before going on.
struct SignIn {
    QString accountId;
    QString token;
};

QString newDeviceId()
{
    return QUuid::createUuid().toString(QUuid::Id128); // 32 hex digits, like the client's
}

// The JSON body that register and login share. Register leaves accountId empty and the field is
// then omitted altogether; login passes one. The fingerprint is derived from the device ID, so the
// same device sends the same one on each call and two devices never share one.
QByteArray deviceBody(const QString &pin, const QString &deviceId, const QString &accountId = {})
{
    QJsonObject body;
    if (!accountId.isEmpty())
        body[u"account_id"] = accountId;
    body[u"pin"] = pin;
    body[u"device_id"] = deviceId;
    body[u"device_name"] = QStringLiteral("windows");
    body[u"platform"] = QStringLiteral("windows");
    body[u"fingerprint"] = QStringLiteral("f00d") + deviceId;
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

// Accepts a time such as 2024-01-01T10:00:00Z. The suffix check insists on the Z spelling, so the
// same instant written with +00:00 is refused, and so is a time without a zone. A missing field
// arrives as an empty string, which is not a valid time.
bool isUtcIsoTime(const QString &text)
{
    const QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    return time.isValid() && time.timeSpec() == Qt::UTC && text.endsWith(u'Z');
}

// Flattens a JSON value depth first, appending to out. Object keys are taken as well as values,
// since a secret or an account ID could just as well be used as a key. {"a":["b",1]} gives a and
// b; numbers, booleans and null add nothing.
void collectStrings(const QJsonValue &value, QStringList &out)
{
    if (value.isString()) {
        out << value.toString();
    } else if (value.isArray()) {
        for (const QJsonValue &element : value.toArray())
            collectStrings(element, out);
    } else if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            out << it.key();
            collectStrings(it.value(), out);
        }
    }
}

} // namespace

// Qt Test runs the slots in the order declared, all against the sandbox that initTestCase starts.
// On the way the helpers note the PINs they send and the accounts and tokens that signedIn reads,
// and the last two slots search the state file and the request log for them. Those two must
// therefore stay at the end.
class TestSandbox : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void gatesRefuseMissingCredentials_data();
    void gatesRefuseMissingCredentials();
    void serverListsAnswerOnBothPorts_data();
    void serverListsAnswerOnBothPorts();
    void registrationLinksTheDeviceOnce();
    void malformedRegistrationIsRefused_data();
    void malformedRegistrationIsRefused();
    void failedLoginsAreThrottled_data();
    void failedLoginsAreThrottled();
    void deviceLimitAndRemoval();
    void releaseFeedServesTheFileAsWritten();
    void restartKeepsAccountsAndTokens();
    void stateFileHoldsNoPinOrToken();
    void requestLogHoldsNoSecrets();

private:
    void startSandbox();
    void stopSandbox();
    QUrl url(const QByteArray &path, int portIndex = 0) const;
    Headers apiHeaders(const QString &token = {}) const;
    HttpsReply call(const QByteArray &method, const QByteArray &path, const Headers &headers,
                    const QByteArray &body = {}, int portIndex = 0);
    HttpsReply registerDevice(const QString &pin, const QString &deviceId);
    HttpsReply logIn(const QString &accountId, const QString &pin, const QString &deviceId);
    SignIn signedIn(const HttpsReply &reply);
    SignIn newAccount(const QString &pin, const QString &deviceId);

    // Declared before m_sandbox, so it is destroyed after it: the child is gone before the folder
    // with its files is removed.
    QTemporaryDir m_dir;
    std::unique_ptr<SandboxProcess> m_sandbox;
    std::unique_ptr<HttpsClient> m_client;
    // SandboxProcess clears its log on each start, so stopSandbox saves the finished run's log
    // here.
    QByteArray m_logOfEarlierRuns;
    // Includes the wrong PINs tried at login, not just those that belong to an account.
    QStringList m_pinsUsed;
    QStringList m_tokensIssued;
    QStringList m_accountsMade;
};

// --- fixture -----------------------------------------------------------------------------

void TestSandbox::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_client = std::make_unique<HttpsClient>(QDir(QStringLiteral(TAVRINE_SANDBOX_DIR)).filePath(u"ca.crt"_s));
    QVERIFY2(m_client->trustsCa(), "no sandbox CA: run tools/make-sandbox-certs.sh on TAVRINE_SANDBOX_DIR");
    // The object is kept across a stop and start. Both runs get the same two paths, which is how
    // the restarted sandbox finds the earlier accounts.
    m_sandbox = std::make_unique<SandboxProcess>(m_dir.filePath(u"state.json"_s),
                                                 m_dir.filePath(u"release.json"_s));
    startSandbox();
}

void TestSandbox::cleanupTestCase()
{
    // Qt Test calls this even after initTestCase failed, when m_sandbox may still be null or its
    // process already gone.
    if (m_sandbox && m_sandbox->isRunning())
        stopSandbox();
}

void TestSandbox::startSandbox()
{
    m_sandbox->start();
    // The wait ends on either outcome, ports announced or process gone, so a child that exits
    // early fails the check below at once and shows its stderr instead of using up the timeout.
    // The macro also processes events while it waits; without that the announcement would not be
    // read.
    QTRY_VERIFY2_WITH_TIMEOUT(m_sandbox->isListening() || !m_sandbox->isRunning(),
                              "the sandbox did not announce its ports", kStartTimeoutMs);
    QVERIFY2(m_sandbox->isListening(), m_sandbox->log().constData());
    // Makes sure that calls with portIndex 1 really reach a second listener.
    QVERIFY(m_sandbox->ports()[0] != m_sandbox->ports()[1]);
}

// Ends the child with SIGTERM and insists on an orderly exit: a process killed by the unhandled
// signal would report CrashExit. The log is saved last, once the process has ended, and must be
// saved before the next start clears it.
void TestSandbox::stopSandbox()
{
    m_sandbox->terminate();
    QTRY_VERIFY_WITH_TIMEOUT(!m_sandbox->isRunning(), kStopTimeoutMs);
    QCOMPARE(m_sandbox->process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_sandbox->process().exitCode(), 0);
    m_logOfEarlierRuns += m_sandbox->log();
}

// Reads the ports at each call, so it stays right after a restart. The path follows the port
// directly and must begin with a slash: port 40001 and /api/servers/all give an address ending in
// :40001/api/servers/all. portIndex is 0 or 1.
QUrl TestSandbox::url(const QByteArray &path, int portIndex) const
{
    return QUrl(QStringLiteral("https://127.0.0.1:%1%2")
                    .arg(m_sandbox->ports()[portIndex])
                    .arg(QString::fromLatin1(path)));
}

// Headers of a well-behaved client. With the default empty token the request carries the API key
// but no Authorization header, as for register, login and the public list.
Headers TestSandbox::apiHeaders(const QString &token) const
{
    Headers headers{{"Content-Type", "application/json"}, {"X-Api-Key", tavrine::build::kApiKey.toLatin1()}};
    if (!token.isEmpty())
        headers.append({"Authorization", "Bearer " + token.toLatin1()});
    return headers;
}

HttpsReply TestSandbox::call(const QByteArray &method, const QByteArray &path, const Headers &headers,
                             const QByteArray &body, int portIndex)
{
    HttpsReply reply = m_client->send(method, url(path, portIndex), headers, body);
    // A missing answer is only reported here. The caller's status comparison is what fails the
    // test, and this warning gives the reason next to it.
    if (reply.status == 0)
        qWarning("%s %s: %s", method.constData(), path.constData(), qPrintable(reply.transportError));
    return reply;
}

HttpsReply TestSandbox::registerDevice(const QString &pin, const QString &deviceId)
{
    // Noted before the call, so a PIN from a refused registration is searched for in the state
    // file too.
    m_pinsUsed << pin;
    return call("POST", "/api/accounts/register", apiHeaders(), deviceBody(pin, deviceId));
}

// Logs in through the second port, while registerDevice uses the first. A login that succeeds
// after a registration thus also shows that an account made on one port is known on the other.
HttpsReply TestSandbox::logIn(const QString &accountId, const QString &pin, const QString &deviceId)
{
    m_pinsUsed << pin;
    return call("POST", "/api/accounts/login", apiHeaders(), deviceBody(pin, deviceId, accountId), 1);
}

// Reads an answer into a SignIn and records it for the two closing checks. An error body adds
// nothing. An account is listed once, however often it is signed in to, while each token read is
// added.
SignIn TestSandbox::signedIn(const HttpsReply &reply)
{
    const QJsonObject body = reply.json().object();
    SignIn result{body.value(u"account_id").toString(), body.value(u"access_token").toString()};
    if (!result.token.isEmpty())
        m_tokensIssued << result.token;
    if (!result.accountId.isEmpty() && !m_accountsMade.contains(result.accountId))
        m_accountsMade << result.accountId;
    return result;
}

// A refused registration is reported but does not stop the test here: the result comes back with
// empty fields, and the caller decides by checking them.
SignIn TestSandbox::newAccount(const QString &pin, const QString &deviceId)
{
    const HttpsReply reply = registerDevice(pin, deviceId);
    if (reply.status != 200)
        qWarning("register answered %d: %s", reply.status, reply.body.constData());
    return signedIn(reply);
}

// --- API key and bearer ------------------------------------------------------------------

void TestSandbox::gatesRefuseMissingCredentials_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("apiKey");
    QTest::addColumn<Bearer>("bearer");
    QTest::addColumn<int>("status");

    const QByteArray key = tavrine::build::kApiKey.toLatin1();
    // Changes only the first character and keeps the length: a leading 0 becomes 1, anything else
    // becomes 0, so the result differs from the real key whatever that is.
    const QByteArray wrongKey = QByteArray(key).replace(0, 1, key.startsWith('0') ? "1" : "0");
    QTest::addRow("public list, no key") << "GET"_ba << "/api/servers/all"_ba << ""_ba << Bearer::None << 403;
    QTest::addRow("public list, key one digit off")
        << "GET"_ba << "/api/servers/all"_ba << wrongKey << Bearer::None << 403;
    QTest::addRow("register, no key") << "POST"_ba << "/api/accounts/register"_ba << ""_ba << Bearer::None << 403;
    QTest::addRow("login, no key") << "POST"_ba << "/api/accounts/login"_ba << ""_ba << Bearer::None << 403;
    // A valid token does not make up for the missing key. The two gates are told apart by status:
    // 403 for the API key, 401 for the bearer token once the key is right.
    QTest::addRow("signed-in list, valid token but no key")
        << "GET"_ba << "/api/servers/"_ba << ""_ba << Bearer::Valid << 403;
    QTest::addRow("signed-in list, no token") << "GET"_ba << "/api/servers/"_ba << key << Bearer::None << 401;
    QTest::addRow("signed-in list, unknown token")
        << "GET"_ba << "/api/servers/"_ba << key << Bearer::Unknown << 401;
    QTest::addRow("account, no token") << "GET"_ba << "/api/accounts/me"_ba << key << Bearer::None << 401;
    QTest::addRow("devices, unknown token")
        << "GET"_ba << "/api/accounts/me/devices"_ba << key << Bearer::Unknown << 401;
    // No such device exists, yet 401 is expected and not 404: the token is checked before the
    // device is looked up.
    QTest::addRow("device removal, no token")
        << "DELETE"_ba << "/api/accounts/me/devices/abc"_ba << key << Bearer::None << 401;
}

void TestSandbox::gatesRefuseMissingCredentials()
{
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, apiKey);
    QFETCH(Bearer, bearer);
    QFETCH(int, status);

    Headers headers{{"Content-Type", "application/json"}};
    if (!apiKey.isEmpty())
        headers.append({"X-Api-Key", apiKey});
    // The account is made while the row runs and goes through newAccount, so its token is among
    // those searched for at the end.
    if (bearer == Bearer::Valid) {
        const SignIn account = newAccount(u"3170"_s, newDeviceId());
        QVERIFY(!account.token.isEmpty());
        headers.append({"Authorization", "Bearer " + account.token.toLatin1()});
    } else if (bearer == Bearer::Unknown) {
        headers.append(qMakePair("Authorization"_ba, "Bearer bm90LWEtdG9rZW4tdGhlLXNhbmRib3gtZXZlci1pc3N1ZWQ"_ba));
    }

    // For register this body would be accepted if the key were there, so the 403 can only be due
    // to the key. On GET and DELETE rows HttpsClient sends no body at all.
    const HttpsReply reply = call(method, path, headers, deviceBody(u"3170"_s, newDeviceId()));
    QCOMPARE(reply.status, status);
    QCOMPARE(reply.contentType, "application/json"_ba);
    QVERIFY2(reply.json().object().contains(u"error"), reply.body.constData());
}

// --- server catalogue --------------------------------------------------------------------

void TestSandbox::serverListsAnswerOnBothPorts_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<int>("portIndex");

    QTest::addRow("public list, first port") << "/api/servers/all"_ba << false << 0;
    QTest::addRow("public list, second port") << "/api/servers/all"_ba << false << 1;
    QTest::addRow("signed-in list, first port") << "/api/servers/"_ba << true << 0;
    QTest::addRow("signed-in list, second port") << "/api/servers/"_ba << true << 1;
}

void TestSandbox::serverListsAnswerOnBothPorts()
{
    QFETCH(QByteArray, path);
    QFETCH(bool, signedIn);
    QFETCH(int, portIndex);

    // Stays empty for the public list, and apiHeaders then sends the key alone.
    QString token;
    if (signedIn) {
        token = newAccount(u"8402"_s, newDeviceId()).token;
        QVERIFY(!token.isEmpty());
    }
    const HttpsReply reply = call("GET", path, apiHeaders(token), {}, portIndex);
    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.contentType, "application/json"_ba);
    QVERIFY(reply.json().isArray());
    const QJsonArray servers = reply.json().array();
    QVERIFY(!servers.isEmpty());

    // The client's built-in locations: the sandbox must list none of them, or a screen could
    // not tell which catalogue it shows.
    const QSet<QString> builtIn{u"us-east"_s,      u"us-west"_s,     u"uk-london"_s, u"de-frankfurt"_s,
                                u"jp-tokyo"_s,     u"sg-singapore"_s, u"au-sydney"_s, u"br-saopaulo"_s,
                                u"in-mumbai"_s,    u"ca-toronto"_s,  u"nl-amsterdam"_s, u"kr-seoul"_s,
                                u"fr-paris"_s};
    int withAddress = 0;
    for (const QJsonValue &element : servers) {
        const QJsonObject server = element.toObject();
        const QString id = server.value(u"id").toString();
        QVERIFY2(!id.isEmpty() && !builtIn.contains(id), qPrintable(id));
        for (const auto key : {u"name", u"country", u"country_code", u"city"})
            QVERIFY2(server.value(key).isString(), qPrintable(id));
        // The fallback of 999 lies outside both ranges, so a missing or non-numeric coordinate
        // fails the check below; the usual fallback of 0 would pass as a real place.
        const double latitude = server.value(u"latitude").toDouble(999);
        const double longitude = server.value(u"longitude").toDouble(999);
        QVERIFY2(latitude >= -90 && latitude <= 90 && longitude >= -180 && longitude <= 180, qPrintable(id));
        QVERIFY(server.value(u"is_active").isBool());
        for (const auto key : {u"speed_mbps", u"ping_ms"}) {
            // Again a fallback that fails the check when the field is missing. Comparing with the
            // rounded value refuses fractions: 100 passes, while 12.5 rounds to 13 and fails.
            const double number = server.value(key).toDouble(-1);
            QVERIFY2(number >= 0 && number == qRound(number), qPrintable(id));
        }
        if (server.contains(u"ip_address")) {
            QVERIFY(server.value(u"ip_address").isString());
            ++withAddress;
        }
    }
    // Both kinds of record, so the client's default-address path is reachable.
    QVERIFY(withAddress > 0);
    QVERIFY(withAddress < servers.size());
}

// --- accounts ----------------------------------------------------------------------------

void TestSandbox::registrationLinksTheDeviceOnce()
{
    const QString deviceId = newDeviceId();
    const HttpsReply created = registerDevice(u"5024"_s, deviceId);
    QCOMPARE(created.status, 200);
    QCOMPARE(created.contentType, "application/json"_ba);
    const SignIn account = signedIn(created);
    QVERIFY2(QRegularExpression(u"^[0-9]{16}$"_s).match(account.accountId).hasMatch(),
             qPrintable(account.accountId));
    QVERIFY(!account.token.isEmpty());

    // The second port shares the first one's state.
    const HttpsReply details = call("GET", "/api/accounts/me", apiHeaders(account.token), {}, 1);
    QCOMPARE(details.status, 200);
    const QJsonObject me = details.json().object();
    QCOMPARE(me.value(u"id").toString(), account.accountId);
    // With -1 as the fallback, a missing field reads differently in the failure message from a
    // real count of 0.
    QCOMPARE(me.value(u"device_count").toInt(-1), 1);
    QCOMPARE(me.value(u"max_devices").toInt(-1), 3);
    QVERIFY(me.value(u"display_name").isString());
    QVERIFY2(isUtcIsoTime(me.value(u"created_at").toString()), details.body.constData());

    // The same PIN and device that were accepted a moment ago, so the conflict can only come from
    // the device being linked already.
    const HttpsReply again = registerDevice(u"5024"_s, deviceId);
    QCOMPARE(again.status, 409);
    QCOMPARE(again.contentType, "application/json"_ba);
}

void TestSandbox::malformedRegistrationIsRefused_data()
{
    QTest::addColumn<QByteArray>("body");

    // The rows built by deviceBody can share one device because none of them may register it. If
    // one did, the later rows would meet 409 instead of 400.
    const QString device = newDeviceId();
    QTest::addRow("three-digit PIN") << deviceBody(u"123"_s, device);
    QTest::addRow("five-digit PIN") << deviceBody(u"12345"_s, device);
    QTest::addRow("letter in PIN") << deviceBody(u"12a4"_s, device);
    // Digits to Unicode, and to QChar::isDigit, but not ASCII: a PIN check must compare with 0 to
    // 9.
    QTest::addRow("non-ASCII digits in PIN") << deviceBody(u"١٢٣٤"_s, device);
    // Four digits, but as a JSON number, which must be refused and not converted to text.
    QTest::addRow("PIN as a number") << R"({"pin":1234,"device_id":"d1","platform":"windows"})"_ba;
    QTest::addRow("no device ID") << R"({"pin":"1234","device_name":"windows","platform":"windows"})"_ba;
    QTest::addRow("not JSON") << "pin=1234&device_id=d1"_ba;
    QTest::addRow("JSON array") << R"([{"pin":"1234","device_id":"d1"}])"_ba;
}

void TestSandbox::malformedRegistrationIsRefused()
{
    QFETCH(QByteArray, body);
    // Calls the endpoint directly because registerDevice builds its own body. These PINs are
    // therefore not noted for the state file check.
    const HttpsReply reply = call("POST", "/api/accounts/register", apiHeaders(), body);
    QCOMPARE(reply.status, 400);
    QCOMPARE(reply.contentType, "application/json"_ba);
}

void TestSandbox::failedLoginsAreThrottled_data()
{
    QTest::addColumn<bool>("sameAccount"); // true: one account from many devices; false: the reverse

    QTest::addRow("one account, many devices") << true;
    QTest::addRow("one device, many accounts") << false;
}

// Spends the budget of one key while spreading the failures over the other. With sameAccount the
// account stays fixed and each attempt uses a new device; otherwise probingDevice stays fixed and
// each attempt names another account. Only the fixed key collects five failures, so only its
// throttle can explain the 429 that follows.
void TestSandbox::failedLoginsAreThrottled()
{
    QFETCH(bool, sameAccount);

    const SignIn target = newAccount(u"6613"_s, newDeviceId());
    QVERIFY(!target.accountId.isEmpty());
    const QString probingDevice = newDeviceId();

    // Attempts 1 to 5 must each still be answered with 401; the login after the loop is the sixth.
    // An unknown ID is a 9 followed by the attempt padded to 15 digits, so attempt 1 gives
    // 9000000000000001.
    for (int attempt = 1; attempt <= kAllowedFailedLogins; ++attempt) {
        // Unknown 16-digit IDs and a wrong PIN on a real account are the same failure.
        const QString accountId = sameAccount ? target.accountId
                                              : QStringLiteral("9%1").arg(attempt, 15, 10, QChar(u'0'));
        const QString deviceId = sameAccount ? newDeviceId() : probingDevice;
        const HttpsReply refused = logIn(accountId, u"0000"_s, deviceId);
        QVERIFY2(refused.status == 401, qPrintable(QStringLiteral("attempt %1: %2").arg(attempt).arg(refused.status)));
        QCOMPARE(refused.contentType, "application/json"_ba);
    }

    // Once the budget is spent even the right PIN is refused, until the window has passed.
    const HttpsReply throttled = logIn(target.accountId, u"6613"_s, sameAccount ? newDeviceId() : probingDevice);
    QCOMPARE(throttled.status, 429);
    QCOMPARE(throttled.contentType, "application/json"_ba);
    // toInt gives 0 for a missing header and for the HTTP date form, so this asks for a positive
    // number of seconds.
    QVERIFY2(throttled.retryAfter.toInt() > 0, throttled.retryAfter.constData());

    // The throttle is per key: the account stays reachable from elsewhere when a device was
    // the one probing.
    if (!sameAccount)
        QCOMPARE(logIn(target.accountId, u"6613"_s, newDeviceId()).status, 200);
}

// Takes one account through its limit of three devices: three linked, a fourth refused, the third
// removed, the fourth accepted. The steps build on each other: the 403 needs all three slots
// taken, and the final 200 needs the removal.
void TestSandbox::deviceLimitAndRemoval()
{
    const QString pin = u"2958"_s;
    const QString first = newDeviceId(), second = newDeviceId(), third = newDeviceId(), fourth = newDeviceId();
    const SignIn owner = newAccount(pin, first);
    QVERIFY(!owner.token.isEmpty());

    const HttpsReply secondIn = logIn(owner.accountId, pin, second);
    QCOMPARE(secondIn.status, 200);
    // Besides comparing the account, signedIn records the new token for the closing checks.
    QCOMPARE(signedIn(secondIn).accountId, owner.accountId);
    const HttpsReply thirdIn = logIn(owner.accountId, pin, third);
    QCOMPARE(thirdIn.status, 200);
    // Kept to show, after the removal, that this token no longer works.
    const QString thirdToken = signedIn(thirdIn).token;

    // The PIN is right, so this is the device limit speaking; a wrong PIN would be answered with
    // 401.
    QCOMPARE(logIn(owner.accountId, pin, fourth).status, 403);
    QCOMPARE(logIn(owner.accountId, pin, second).status, 200); // already linked: just signs in

    const HttpsReply listed = call("GET", "/api/accounts/me/devices", apiHeaders(owner.token));
    QCOMPARE(listed.status, 200);
    QCOMPARE(listed.contentType, "application/json"_ba);
    QSet<QString> ids;
    for (const QJsonValue &element : listed.json().array()) {
        const QJsonObject device = element.toObject();
        ids << device.value(u"id").toString();
        QCOMPARE(device.value(u"device_name").toString(), u"windows"_s);
        QCOMPARE(device.value(u"platform").toString(), u"windows"_s);
        QVERIFY2(isUtcIsoTime(device.value(u"last_seen").toString()), listed.body.constData());
        QVERIFY(device.value(u"is_active").isBool());
    }
    // Compared as sets, so the order of the list does not matter. The fourth device must be
    // absent: its refused login may not have linked it.
    QCOMPARE(ids, (QSet<QString>{first, second, third}));

    // Another account's device is not this account's to remove.
    const QString strangersDevice = newDeviceId();
    // The device has to be registered for the next check to mean anything. It is answered with the
    // same 404 as a device that is no longer linked, so the answer does not reveal that it exists
    // elsewhere.
    QVERIFY(!newAccount(u"1111"_s, strangersDevice).token.isEmpty());
    const QByteArray devicesPath = "/api/accounts/me/devices/";
    QCOMPARE(call("DELETE", devicesPath + strangersDevice.toLatin1(), apiHeaders(owner.token)).status, 404);

    // Uses the first device's token to remove the third, which shows that one installation can
    // remove another of the same account.
    const HttpsReply removed = call("DELETE", devicesPath + third.toLatin1(), apiHeaders(owner.token));
    QCOMPARE(removed.status, 204);
    QVERIFY(removed.body.isEmpty());
    const HttpsReply removedAgain = call("DELETE", devicesPath + third.toLatin1(), apiHeaders(owner.token));
    QCOMPARE(removedAgain.status, 404);
    QCOMPARE(removedAgain.contentType, "application/json"_ba);

    // The removed installation is signed out, and its slot is free for the fourth device.
    QCOMPARE(call("GET", "/api/accounts/me", apiHeaders(thirdToken)).status, 401);
    // The owner's own token still works after the removal, and of the three devices the first and
    // second are left.
    QCOMPARE(call("GET", "/api/accounts/me", apiHeaders(owner.token)).json()[u"device_count"].toInt(), 2);
    QCOMPARE(logIn(owner.accountId, pin, fourth).status, 200);
}

// --- release feed ------------------------------------------------------------------------

void TestSandbox::releaseFeedServesTheFileAsWritten()
{
    // Neither call in this test sends the API key or a token: the feed must answer without them.
    const HttpsReply first = call("GET", kReleasePath, {{"Accept", "application/vnd.github+json"}});
    QCOMPARE(first.status, 200);
    QCOMPARE(first.contentType, "application/json"_ba);
    const QJsonObject release = first.json().object();
    // The temporary folder starts out empty and no earlier slot writes release.json, so this first
    // release comes from the sandbox. A test that edits the file must not run before this one.
    QCOMPARE(release.value(u"tag_name").toString(), u"build-45"_s);
    // The child picks free ports at each start, so the expected address is built from the
    // announced one.
    const QString site = QStringLiteral("https://127.0.0.1:%1/").arg(m_sandbox->ports()[0]);
    QVERIFY2(release.value(u"html_url").toString().startsWith(site), first.body.constData());
    QStringList downloads;
    for (const QJsonValue &asset : release.value(u"assets").toArray())
        downloads << asset[u"browser_download_url"].toString();
    // Exactly one download per platform: a missing archive fails, and so does a duplicate.
    QVERIFY2(downloads.filter(QRegularExpression(u"/Tavrine-Windows\\.zip$"_s)).size() == 1,
             first.body.constData());
    QVERIFY2(downloads.filter(QRegularExpression(u"/Tavrine-Linux\\.tar\\.gz$"_s)).size() == 1,
             first.body.constData());

    // An operator announces a newer build by editing the file; the next request sees it.
    const QByteArray newer = QByteArray(first.body).replace("\"build-45\"", "\"build-46\"");
    // Had the replacement found nothing, the file would be written back unchanged and the
    // comparison at the end would prove nothing.
    QVERIFY(newer.contains("\"build-46\""));
    // QSaveFile puts the new content in place only on commit, so the sandbox cannot read a
    // half-written file. The commit must come before the next request.
    QSaveFile file(m_dir.filePath(u"release.json"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(newer);
    QVERIFY(file.commit());

    // Asked on the other port, so both must see the edit. The body is compared byte for byte,
    // which rules out parsing the file and writing it out again in another layout.
    const HttpsReply second = call("GET", kReleasePath, {}, {}, 1);
    QCOMPARE(second.status, 200);
    QCOMPARE(second.body, newer);
}

// --- persistence and hygiene -------------------------------------------------------------

void TestSandbox::restartKeepsAccountsAndTokens()
{
    const QString deviceId = newDeviceId();
    const SignIn account = newAccount(u"7791"_s, deviceId);
    QVERIFY(!account.token.isEmpty());

    // Returns only once the process has exited, so the new one cannot read the state file while
    // the old one is still writing it.
    stopSandbox();
    // A failed check inside a helper returns from that helper alone, so the failure has to be
    // looked up here, or the test would carry on without a usable sandbox.
    if (QTest::currentTestFailed())
        return;
    startSandbox();
    if (QTest::currentTestFailed())
        return;

    const HttpsReply details = call("GET", "/api/accounts/me", apiHeaders(account.token));
    QCOMPARE(details.status, 200);
    QCOMPARE(details.json()[u"id"].toString(), account.accountId);
    // The device is already linked, so the device limit plays no part in either login. The right
    // PIN must work and one that differs in its last digit must not: together they show that the
    // PIN is still checked after the restart, and not just that logins succeed.
    QCOMPARE(logIn(account.accountId, u"7791"_s, deviceId).status, 200);
    QCOMPARE(logIn(account.accountId, u"7792"_s, deviceId).status, 401);
}

void TestSandbox::stateFileHoldsNoPinOrToken()
{
    // Without recorded tokens the loops below would pass without having checked anything. Run on
    // its own, this slot fails here, since the earlier slots supply the data.
    QVERIFY(!m_tokensIssued.isEmpty());
    QFile file(m_dir.filePath(u"state.json"_s));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray raw = file.readAll();
    const QJsonDocument state = QJsonDocument::fromJson(raw);
    QVERIFY(state.isObject());

    QStringList strings;
    collectStrings(state.object(), strings);
    for (const QString &accountId : std::as_const(m_accountsMade))
        QVERIFY2(strings.contains(accountId), qPrintable(accountId)); // the walk sees real content
    // PINs are compared with whole strings, not searched for in the raw text: four digits such as
    // 1111 can turn up by chance inside an account ID, a time or a hash.
    for (const QString &pin : std::as_const(m_pinsUsed))
        QVERIFY2(!strings.contains(pin), qPrintable(pin));
    // Searched for in the raw text, which also finds a token that is part of a longer string.
    for (const QString &token : std::as_const(m_tokensIssued))
        QVERIFY2(!raw.contains(token.toLatin1()), "a bearer token is stored in the clear");
}

void TestSandbox::requestLogHoldsNoSecrets()
{
    // The restart began a new log, so the saved part is needed to cover the requests made before
    // it.
    const QByteArray log = m_logOfEarlierRuns + m_sandbox->log();
    // This check and the next two look for requests that earlier slots made, so the searches for
    // secrets cannot pass on an empty log. The multiline option lets $ match at each line end,
    // which also requires that nothing follows the status.
    QVERIFY2(QRegularExpression(u"POST /api/accounts/register 200$"_s, QRegularExpression::MultilineOption)
                 .match(QString::fromUtf8(log)).hasMatch(),
             log.constData());
    QVERIFY2(log.contains("GET /api/servers/all 403"), log.constData());
    QVERIFY2(log.contains("DELETE /api/accounts/me/devices/"), log.constData());
    QVERIFY(!log.contains(tavrine::build::kApiKey.toLatin1()));
    // The quoted field name gives away a logged request body whatever the PIN in it was.
    QVERIFY(!log.contains("\"pin\""));
    for (const QString &token : std::as_const(m_tokensIssued))
        QVERIFY2(!log.contains(token.toLatin1()), "a bearer token is in the request log");
}

// A QCoreApplication is enough: it provides the event loop that the network and process classes
// need, and no display is required.
QTEST_GUILESS_MAIN(TestSandbox)
#include "tst_sandbox.moc"
