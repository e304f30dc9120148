// The two attempt time-outs at their full length: 8 s to the start of the response, and 8 s
// more for the body once the headers are in. (The 400 ms pause between passes is measured at
// full length in tst_api_transport.)

#include "api_test_support.h"
#include "loopback_https_server.h"
#include "test_environment.h"

#include <QtTest>

using namespace tavrine;
using namespace tavrine::test;
using Behaviour = LoopbackHttpsServer::Behaviour;

namespace {

// The first connection of a client also loads its TLS set-up, so it may open a little later
// after the request than the second one does; still well inside the 5 % (400 ms) by which a
// coarse timer would cut an 8 s wait short.
constexpr qint64 kEarlyToleranceMs = 150;
constexpr qint64 kLateToleranceMs = 2500;  // a busy debug build may be slow to start the next one
constexpr auto kSlowHeaders = 3000ms;      // clearly apart from both time-outs

} // namespace

class TestApiWaits : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { clearPreferences(); }

    void attemptsEndAfterTheirFullTimeOut_data();
    void attemptsEndAfterTheirFullTimeOut();

private:
    MemoryCredentialStore m_credentials;
};

void TestApiWaits::attemptsEndAfterTheirFullTimeOut_data()
{
    QTest::addColumn<Behaviour>("behaviour");
    QTest::addColumn<std::chrono::milliseconds>("headerDelay");
    QTest::addColumn<std::chrono::milliseconds>("attemptLength");
    QTest::addRow("no response starts")
        << Behaviour::NeverAnswer << 0ms << std::chrono::milliseconds(ApiServiceOptions::kResponseStartTimeout);
    QTest::addRow("headers late, then the body stalls")
        << Behaviour::StallBody << std::chrono::milliseconds(kSlowHeaders)
        << std::chrono::milliseconds(kSlowHeaders + ApiServiceOptions::kResponseBodyTimeout);
}

// Both bases lead to one server, so the second connection marks the end of the first attempt.
void TestApiWaits::attemptsEndAfterTheirFullTimeOut()
{
    QFETCH(Behaviour, behaviour);
    QFETCH(std::chrono::milliseconds, headerDelay);
    QFETCH(std::chrono::milliseconds, attemptLength);
    LoopbackHttpsServer server;
    server.setBehaviour(behaviour);
    server.setHeaderDelay(headerDelay);
    QVERIFY(server.listen());
    ApiServiceOptions options;
    options.bases = {server.base(), server.base()};
    options.extraCaFile = sandboxCaFile();
    options.credentialStore = &m_credentials;
    auto client = startedClient(options);

    auto request = client->get(QStringLiteral("/api/servers/all"));
    // The second attempt may come with a spare connection of Qt's; its first one marks the start.
    QTRY_VERIFY_WITH_TIMEOUT(server.connectionTimes().size() >= 2, int(attemptLength.count() + kLateToleranceMs));
    const qint64 firstAttemptMs = server.connectionTimes()[1] - server.connectionTimes()[0];
    QVERIFY2(firstAttemptMs >= attemptLength.count() - kEarlyToleranceMs, qPrintable(QString::number(firstAttemptMs)));
    QVERIFY2(firstAttemptMs <= attemptLength.count() + kLateToleranceMs, qPrintable(QString::number(firstAttemptMs)));

    // The rest is known from the shortened cases; a client that goes away ends its requests.
    client.reset();
    const auto failure = failureOf<ApiException>(std::move(request));
    QVERIFY(failure);
    QCOMPARE(failure->message, ApiService::kUnreachableMessage);
}

TAVRINE_TEST_MAIN(TestApiWaits, QCoreApplication)
#include "tst_api_waits.moc"
