// The backend client's transport against real loopback HTTPS servers: fail-over between the
// two bases, the order and pause of attempts, the two transport messages, status handling and
// strict body decoding.

#include "api_test_support.h"
#include "loopback_https_server.h"
#include "test_environment.h"

#include "services/core/preferences.h"
#include "services/api/reply_body_limit.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace tavrine;
using namespace tavrine::test;
using Behaviour = LoopbackHttpsServer::Behaviour;

namespace {

const QString kServersPath = QStringLiteral("/api/servers/all");

// What stands behind one base address in a case.
enum class BaseKind {
    Refused,
    UntrustedCertificate,
    NeverAnswers,
    StallsBody,
    DropsConnection,
    AnnouncesOversizedBody, // a Content-Length over the limit, then a stall
    SendsOversizedBody,     // no Content-Length, a byte more than the limit, then the end
    Answers
};

// How many attempts reached `server`: the requests it read or, when the client refuses its
// certificate, the handshakes begun (nothing gets further). Connections alone would overcount:
// Qt may open a spare connection after aborting one.
qsizetype attemptsAt(const LoopbackHttpsServer &server, BaseKind kind)
{
    return kind == BaseKind::UntrustedCertificate ? server.connectionTimes().size() : server.requests().size();
}

} // namespace

Q_DECLARE_METATYPE(BaseKind)

class TestApiTransport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void failsOverToTheSecondBase_data();
    void failsOverToTheSecondBase();
    void statusCodesEndTheRequest_data();
    void statusCodesEndTheRequest();
    void attemptsGoFirstSecondPauseFirstSecond();
    void lastAttemptChoosesTheMessage_data();
    void lastAttemptChoosesTheMessage();
    void requestCarriesHeadersAndBodyAsGiven();
    void statusesBecomeErrors_data();
    void statusesBecomeErrors();
    void emptyBodiesGiveEmptyResults_data();
    void emptyBodiesGiveEmptyResults();
    void bodiesDecodeByCharset_data();
    void bodiesDecodeByCharset();
    void bodiesOfTheWrongShapeFail_data();
    void bodiesOfTheWrongShapeFail();
    void bodiesUpToTheLimitArrive_data();
    void bodiesUpToTheLimitArrive();
    void requestsBeforeInitWaitForIt();
    void embeddedCaIsTrustedByDefault();

private:
    // The base address for `kind`, with a server behind it when the kind needs one.
    QString baseFor(BaseKind kind, std::unique_ptr<LoopbackHttpsServer> &server);
    ApiResponse answerOf(const CannedResponse &response);

    QTemporaryDir m_folder;
    TlsIdentity m_untrusted;
    MemoryCredentialStore m_credentials;
};

void TestApiTransport::initTestCase()
{
    QVERIFY(m_folder.isValid());
    QVERIFY2(!TlsIdentity::sandbox().certificate.isNull(), "no sandbox certificate: configure the build first");
    m_untrusted = TlsIdentity::selfSigned(m_folder.path());
    QVERIFY2(!m_untrusted.certificate.isNull(), "openssl could not make a self-signed certificate");
}

void TestApiTransport::init()
{
    clearPreferences();
}

void TestApiTransport::cleanup()
{
    clearPreferences();
}

QString TestApiTransport::baseFor(BaseKind kind, std::unique_ptr<LoopbackHttpsServer> &server)
{
    if (kind == BaseKind::Refused)
        return loopbackBase(closedLoopbackPort());
    server = std::make_unique<LoopbackHttpsServer>(kind == BaseKind::UntrustedCertificate ? m_untrusted
                                                                                          : TlsIdentity::sandbox());
    switch (kind) {
    case BaseKind::NeverAnswers:
        server->setBehaviour(Behaviour::NeverAnswer);
        break;
    case BaseKind::StallsBody:
        server->setBehaviour(Behaviour::StallBody);
        break;
    case BaseKind::DropsConnection:
        server->setBehaviour(Behaviour::DropConnection);
        break;
    case BaseKind::AnnouncesOversizedBody:
        server->setBehaviour(Behaviour::StallBody);
        server->setStalledBodyLength(kMaxResponseBodyBytes + 1);
        break;
    case BaseKind::SendsOversizedBody:
        server->setBehaviour(Behaviour::AnswerUnannounced);
        server->setResponse({200, {{"Content-Type", "application/json"}}, QByteArray(kMaxResponseBodyBytes + 1, ' ')});
        break;
    default:
        server->answerJson(200, R"({"ok":true})");
        break;
    }
    if (!server->listen())
        qFatal("cannot listen on loopback");
    return server->base();
}

// One GET through a client whose only base answers with `response`.
ApiResponse TestApiTransport::answerOf(const CannedResponse &response)
{
    LoopbackHttpsServer server;
    server.setResponse(response);
    if (!server.listen())
        qFatal("cannot listen on loopback");
    const auto client = startedClient(loopbackOptions(server.base(), server.base(), &m_credentials));
    return test::waitFor(client->get(kServersPath));
}

void TestApiTransport::failsOverToTheSecondBase_data()
{
    QTest::addColumn<BaseKind>("firstBase");
    QTest::addRow("connection refused") << BaseKind::Refused;
    QTest::addRow("untrusted certificate") << BaseKind::UntrustedCertificate;
    QTest::addRow("no answer in time") << BaseKind::NeverAnswers;
    QTest::addRow("body stalls after the headers") << BaseKind::StallsBody;
    QTest::addRow("connection dropped") << BaseKind::DropsConnection;
    QTest::addRow("body announced over the limit") << BaseKind::AnnouncesOversizedBody;
    QTest::addRow("body over the limit") << BaseKind::SendsOversizedBody;
}

void TestApiTransport::failsOverToTheSecondBase()
{
    QFETCH(BaseKind, firstBase);
    std::unique_ptr<LoopbackHttpsServer> first;
    std::unique_ptr<LoopbackHttpsServer> second;
    const QString firstAddress = baseFor(firstBase, first);
    const QString secondAddress = baseFor(BaseKind::Answers, second);
    const auto client = startedClient(loopbackOptions(firstAddress, secondAddress, &m_credentials));

    const ApiResponse response = test::waitFor(client->get(kServersPath));
    QCOMPARE(response.statusCode, 200);
    QCOMPARE(response.body, QByteArray(R"({"ok":true})"));
    QCOMPARE(client->currentBase(), secondAddress);
    QCOMPARE(Preferences().text(QStringLiteral("api_base_preferred")), std::optional(secondAddress));
    const qsizetype firstAttempts = first ? attemptsAt(*first, firstBase) : 0;
    if (first)
        QVERIFY(firstAttempts > 0);

    // The next request starts where the last answer came from.
    QCOMPARE(test::waitFor(client->get(kServersPath)).statusCode, 200);
    QCOMPARE(second->requests().size(), 2);
    if (first)
        QCOMPARE(attemptsAt(*first, firstBase), firstAttempts);
}

void TestApiTransport::statusCodesEndTheRequest_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("secondPreferred");
    QTest::addRow("503 from the first base") << 503 << false;
    QTest::addRow("500 from the first base") << 500 << false;
    QTest::addRow("404 from the first base") << 404 << false;
    QTest::addRow("503 from the preferred second base") << 503 << true;
}

void TestApiTransport::statusCodesEndTheRequest()
{
    QFETCH(int, status);
    QFETCH(bool, secondPreferred);
    LoopbackHttpsServer first;
    LoopbackHttpsServer second;
    QVERIFY(first.listen() && second.listen());
    const QByteArray body = R"({"error":"busy"})";
    (secondPreferred ? second : first).answerJson(status, body);
    auto &untouched = secondPreferred ? first : second;
    if (secondPreferred)
        Preferences().setText(QStringLiteral("api_base_preferred"), second.base());
    const auto client = startedClient(loopbackOptions(first.base(), second.base(), &m_credentials));

    const ApiResponse response = test::waitFor(client->get(kServersPath));
    QCOMPARE(response.statusCode, status);
    QCOMPARE(response.body, body);
    QCOMPARE(response.header("content-type"), std::optional<QByteArray>("application/json"));
    QVERIFY(untouched.connectionTimes().isEmpty());
    QCOMPARE(client->currentBase(), (secondPreferred ? second : first).base());
}

// Both bases fail on their certificates: first, second, the full pause, first, second.
void TestApiTransport::attemptsGoFirstSecondPauseFirstSecond()
{
    QElapsedTimer clock;
    clock.start();
    LoopbackHttpsServer first(m_untrusted);
    LoopbackHttpsServer second(m_untrusted);
    QVERIFY(first.listen() && second.listen());
    QList<QPair<int, qint64>> attempts; // (base number, when)
    first.setClock(&clock);
    second.setClock(&clock);
    connect(&first, &LoopbackHttpsServer::connectionStarted, this, [&](qint64 at) { attempts.append({1, at}); });
    connect(&second, &LoopbackHttpsServer::connectionStarted, this, [&](qint64 at) { attempts.append({2, at}); });
    auto options = loopbackOptions(first.base(), second.base(), &m_credentials);
    options.passPause = ApiServiceOptions::kPassPause;
    const auto client = startedClient(options);

    const auto failure = failureOf<ApiException>(client->get(kServersPath));
    QVERIFY(failure);
    QCOMPARE(failure->message, ApiService::kUnreachableMessage);
    QCOMPARE(failure->statusCode, std::nullopt);
    QCOMPARE(attempts.size(), 4);
    QCOMPARE((QList<int>{attempts[0].first, attempts[1].first, attempts[2].first, attempts[3].first}),
             (QList<int>{1, 2, 1, 2}));
    const auto pause = std::chrono::milliseconds(attempts[2].second - attempts[1].second);
    QVERIFY2(pause >= ApiServiceOptions::kPassPause, qPrintable(QString::number(pause.count())));
    QCOMPARE(client->currentBase(), first.base());
}

void TestApiTransport::lastAttemptChoosesTheMessage_data()
{
    QTest::addColumn<BaseKind>("firstBase");
    QTest::addColumn<BaseKind>("secondBase");
    QTest::addColumn<QString>("message");
    QTest::addRow("both refused") << BaseKind::Refused << BaseKind::Refused << ApiService::kUnreachableMessage;
    QTest::addRow("last attempt times out") << BaseKind::Refused << BaseKind::NeverAnswers
                                            << ApiService::kTimeoutMessage;
    QTest::addRow("last attempt refused after time-outs")
        << BaseKind::NeverAnswers << BaseKind::Refused << ApiService::kUnreachableMessage;
    QTest::addRow("bodies stall on both") << BaseKind::StallsBody << BaseKind::StallsBody
                                          << ApiService::kTimeoutMessage;
    QTest::addRow("last attempt fails on its certificate")
        << BaseKind::StallsBody << BaseKind::UntrustedCertificate << ApiService::kUnreachableMessage;
    // Refused from the header at once: a stall would end in the time-out message.
    QTest::addRow("bodies announced over the limit on both")
        << BaseKind::AnnouncesOversizedBody << BaseKind::AnnouncesOversizedBody << ApiService::kUnreachableMessage;
    QTest::addRow("bodies over the limit on both")
        << BaseKind::SendsOversizedBody << BaseKind::SendsOversizedBody << ApiService::kUnreachableMessage;
}

void TestApiTransport::lastAttemptChoosesTheMessage()
{
    QFETCH(BaseKind, firstBase);
    QFETCH(BaseKind, secondBase);
    QFETCH(QString, message);
    std::unique_ptr<LoopbackHttpsServer> first;
    std::unique_ptr<LoopbackHttpsServer> second;
    const QString firstAddress = baseFor(firstBase, first);
    const QString secondAddress = baseFor(secondBase, second);
    const auto client = startedClient(loopbackOptions(firstAddress, secondAddress, &m_credentials));

    const auto failure = failureOf<ApiException>(client->get(kServersPath));
    QVERIFY(failure);
    QCOMPARE(failure->message, message);
    QCOMPARE(failure->displayText(), message);
    QCOMPARE(failure->statusCode, std::nullopt);
    if (first)
        QCOMPARE(attemptsAt(*first, firstBase), ApiService::kPasses);
    if (second)
        QCOMPARE(attemptsAt(*second, secondBase), ApiService::kPasses);
    QCOMPARE(client->currentBase(), firstAddress);
    QCOMPARE(Preferences().text(QStringLiteral("api_base_preferred")), std::nullopt);
}

void TestApiTransport::requestCarriesHeadersAndBodyAsGiven()
{
    LoopbackHttpsServer server;
    QVERIFY(server.listen());
    server.answerJson(200, "{}");
    const auto client = startedClient(loopbackOptions(server.base(), server.base(), &m_credentials));
    Json body = Json::object();
    body["zeta"] = "Zoë ☂";
    body["alpha"] = 1;
    test::waitFor(client->post(QStringLiteral("/api/path/"), body, client->publicHeaders()));

    QCOMPARE(server.requests().size(), 1);
    const ReceivedRequest &request = server.requests().constFirst();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.target, QByteArray("/api/path/"));
    QCOMPARE(request.header("Content-Type"), std::optional<QByteArray>("application/json"));
    QCOMPARE(request.header("X-Api-Key"), std::optional(build::kApiKey.toLatin1()));
    QCOMPARE(request.header("Authorization"), std::nullopt);
    QCOMPARE(request.body, QByteArray("{\"zeta\":\"Zo\xc3\xab \xe2\x98\x82\",\"alpha\":1}"));
}

void TestApiTransport::statusesBecomeErrors_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("objectMessage");
    QTest::addRow("401") << 401 << QStringLiteral("Invalid credentials");
    QTest::addRow("403") << 403 << QStringLiteral("Access denied");
    QTest::addRow("404") << 404 << QStringLiteral("Not found");
    QTest::addRow("409") << 409 << QStringLiteral("Request failed");
    QTest::addRow("429") << 429 << QStringLiteral("Too many requests. Try again later.");
    QTest::addRow("500") << 500 << QStringLiteral("Request failed");
    QTest::addRow("302, not followed") << 302 << QStringLiteral("Request failed");
}

void TestApiTransport::statusesBecomeErrors()
{
    QFETCH(int, status);
    QFETCH(QString, objectMessage);
    CannedResponse canned{status, {{"Content-Type", "application/json"}}, R"({"error":"x"})"};
    if (status == 302)
        canned.headers.emplaceBack("Location", "https://127.0.0.1:1/elsewhere");
    const ApiResponse response = answerOf(canned);

    try {
        ApiService::handleResponse(response);
        QFAIL("an object response outside 200-299 was accepted");
    } catch (const ApiException &error) {
        QCOMPARE(error.message, objectMessage);
        QCOMPARE(error.statusCode, std::optional(status));
    }
    try {
        ApiService::handleListResponse(response);
        QFAIL("a list response outside 200-299 was accepted");
    } catch (const ApiException &error) {
        QCOMPARE(error.message, QStringLiteral("Request failed"));
        QCOMPARE(error.statusCode, std::optional(status));
    }
}

void TestApiTransport::emptyBodiesGiveEmptyResults_data()
{
    QTest::addColumn<int>("status");
    QTest::addRow("200") << 200;
    QTest::addRow("204") << 204;
}

void TestApiTransport::emptyBodiesGiveEmptyResults()
{
    QFETCH(int, status);
    const ApiResponse response = answerOf(CannedResponse{status, {}, {}});
    QCOMPARE(ApiService::handleResponse(response), Json::object());
    QCOMPARE(ApiService::handleListResponse(response), Json::array());
}

void TestApiTransport::bodiesDecodeByCharset_data()
{
    QTest::addColumn<std::optional<QByteArray>>("contentType");
    QTest::addColumn<QByteArray>("name"); // the bytes between the quotes of {"name":"..."}
    QTest::addColumn<std::optional<QString>>("decoded"); // nothing: the call fails

    const QByteArray utf8 = "Zo\xc3\xab \xe2\x98\x82";
    const std::optional<QString> asUtf8 = QString::fromUtf8(utf8);
    const std::optional<QString> asLatin1 = QString::fromLatin1(utf8);
    QTest::addRow("json without charset is UTF-8") << std::optional<QByteArray>("application/json") << utf8 << asUtf8;
    QTest::addRow("text/plain without charset is ISO-8859-1")
        << std::optional<QByteArray>("text/plain") << utf8 << asLatin1;
    QTest::addRow("no Content-Type is ISO-8859-1") << std::optional<QByteArray>() << utf8 << asLatin1;
    QTest::addRow("unknown charset is ISO-8859-1")
        << std::optional<QByteArray>("application/json; charset=windows-1252") << utf8 << asLatin1;
    QTest::addRow("charset UTF-8 under text/plain")
        << std::optional<QByteArray>("text/plain; charset=UTF-8") << utf8 << asUtf8;
    QTest::addRow("UTF-8 by its alias, quoted")
        << std::optional<QByteArray>("text/plain;charset=\"csUTF8\"") << utf8 << asUtf8;
    QTest::addRow("ISO-8859-1 by its alias latin1")
        << std::optional<QByteArray>("application/json; charset=latin1") << QByteArray("Zo\xeb")
        << std::optional(QStringLiteral("Zoë"));
    QTest::addRow("US-ASCII by its alias ANSI_X3.4-1968")
        << std::optional<QByteArray>("application/json; charset=ANSI_X3.4-1968") << QByteArray("Zoe")
        << std::optional(QStringLiteral("Zoe"));
    QTest::addRow("invalid UTF-8 byte fails")
        << std::optional<QByteArray>("application/json") << QByteArray("Zo\xff") << std::optional<QString>();
    QTest::addRow("UTF-8 sequence cut short fails")
        << std::optional<QByteArray>("application/json") << QByteArray("Zo\xe2\x98") << std::optional<QString>();
    QTest::addRow("overlong UTF-8 fails")
        << std::optional<QByteArray>("application/json; charset=utf-8") << QByteArray("Zo\xc0\xaf")
        << std::optional<QString>();
    QTest::addRow("byte above 127 in US-ASCII fails")
        << std::optional<QByteArray>("application/json; charset=us-ascii") << QByteArray("Zo\xeb")
        << std::optional<QString>();
}

void TestApiTransport::bodiesDecodeByCharset()
{
    QFETCH(std::optional<QByteArray>, contentType);
    QFETCH(QByteArray, name);
    QFETCH(std::optional<QString>, decoded);
    CannedResponse canned{200, {}, "{\"name\":\"" + name + "\"}"};
    if (contentType)
        canned.headers.emplaceBack("Content-Type", *contentType);
    const ApiResponse response = answerOf(canned);
    QCOMPARE(response.header("Content-Type"), contentType);

    if (!decoded) {
        QVERIFY_THROWS_EXCEPTION(ApiFormatError, ApiService::handleResponse(response));
        return;
    }
    const Json object = ApiService::handleResponse(response);
    QCOMPARE(QString::fromStdString(object.at("name").get<std::string>()), *decoded);
}

void TestApiTransport::bodiesOfTheWrongShapeFail_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("objectFails");
    QTest::addColumn<bool>("listFails");
    QTest::addRow("object") << QByteArray(R"({"a":1})") << false << true;
    QTest::addRow("array") << QByteArray(R"([{"a":1}])") << true << false;
    QTest::addRow("not JSON") << QByteArray("<html>busy</html>") << true << true;
    QTest::addRow("JSON text") << QByteArray(R"("text")") << true << true;
    QTest::addRow("white space only") << QByteArray("  ") << true << true;
    QTest::addRow("number beyond a double, in an object") << QByteArray(R"({"a":1e999})") << true << true;
    QTest::addRow("number beyond a double, in a list") << QByteArray(R"([[7e77777777777777777777]])") << true << true;
}

void TestApiTransport::bodiesOfTheWrongShapeFail()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, objectFails);
    QFETCH(bool, listFails);
    const ApiResponse response = answerOf(CannedResponse{200, {{"Content-Type", "application/json"}}, body});
    bool objectFailed = false;
    bool listFailed = false;
    try {
        ApiService::handleResponse(response);
    } catch (const ApiFormatError &) {
        objectFailed = true;
    }
    try {
        ApiService::handleListResponse(response);
    } catch (const ApiFormatError &) {
        listFailed = true;
    }
    QCOMPARE(objectFailed, objectFails);
    QCOMPARE(listFailed, listFails);
}

void TestApiTransport::bodiesUpToTheLimitArrive_data()
{
    QTest::addColumn<bool>("announced");
    QTest::addRow("with Content-Length") << true;
    QTest::addRow("ended by closing") << false;
}

void TestApiTransport::bodiesUpToTheLimitArrive()
{
    QFETCH(bool, announced);
    LoopbackHttpsServer server;
    server.setBehaviour(announced ? Behaviour::Answer : Behaviour::AnswerUnannounced);
    const QByteArray body(kMaxResponseBodyBytes, ' ');
    server.setResponse({200, {{"Content-Type", "application/json"}}, body});
    QVERIFY(server.listen());
    const auto client = startedClient(loopbackOptions(server.base(), server.base(), &m_credentials));

    const ApiResponse response = test::waitFor(client->get(kServersPath));
    QCOMPARE(response.statusCode, 200);
    QCOMPARE(response.body.size(), kMaxResponseBodyBytes);
    QCOMPARE(server.requests().size(), 1);
}

void TestApiTransport::requestsBeforeInitWaitForIt()
{
    LoopbackHttpsServer server;
    QVERIFY(server.listen());
    server.answerJson(200, "[]");
    ApiService client(tavrine::test::settings(), loopbackOptions(server.base(), server.base(), &m_credentials));
    QList<bool> initializedAtConnection;
    connect(&server, &LoopbackHttpsServer::connectionStarted, this,
            [&] { initializedAtConnection.append(client.isInitialized()); });
    auto early = client.getAllServersPublic();
    QVERIFY(!client.isInitialized());

    test::waitFor(client.init());
    QVERIFY(test::waitFor(std::move(early)).isEmpty());
    QCOMPARE(initializedAtConnection, QList<bool>{true});
    QCOMPARE(server.requests().size(), 1);
}

// A sandbox build carries the sandbox CA inside the program: the default options reach a server
// whose certificate chains to it, with no CA file named at run time.
void TestApiTransport::embeddedCaIsTrustedByDefault()
{
    if (!build::kIsSandbox)
        QSKIP("only a sandbox build embeds the sandbox CA");
    QCOMPARE(ApiServiceOptions().extraCaFile, QStringLiteral(":/tls/extra-ca.pem"));
    LoopbackHttpsServer server;
    server.answerJson(200, R"({"ok":true})");
    QVERIFY(server.listen());
    auto options = loopbackOptions(server.base(), server.base(), &m_credentials);
    options.extraCaFile = ApiServiceOptions().extraCaFile;
    const auto client = startedClient(options);

    QCOMPARE(test::waitFor(client->get(kServersPath)).statusCode, 200);
}

TAVRINE_TEST_MAIN(TestApiTransport, QCoreApplication)
#include "tst_api_transport.moc"
