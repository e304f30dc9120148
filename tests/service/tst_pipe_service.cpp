// The service's requests over a local socket, as the Windows service will serve them and its
// app reach them: a real socket between the endpoint and the app's side, a real connection
// controller behind it (driving a scripted tunnel client: no process, no firewall). Who may
// do what is the authority's to say; here one that refuses the actions a test names.

#include "fake_tunnel_client.h"
#include "test_environment.h"
#include "test_settings.h"

#include "service/pipe/pipe_endpoint.h"
#include "service/protocol/pipe_protocol.h"
#include "service/requests/local_logon_authority.h"
#include "service/requests/service_requests.h"
#include "services/connection/pipe_tunnel_control.h"
#include "services/tunnel/connection_controller.h"

#include <QCoro/QCoroTask>
#include <QLocalSocket>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

using namespace tavrine;
using tavrine::test::FakeTunnelClient;
using namespace std::chrono_literals;

namespace {

// A call through the socket and the controller's scripted steps take a few event-loop turns;
// a reconnect waits PipeTunnelControl::kReconnectInterval first.
constexpr int kSettleTimeoutMs = 10000;

class RefusingAuthority : public CallerAuthority
{
public:
    QStringList refused;
    QList<ServiceCaller> callers;

    QCoro::Task<Authorization> check(ServiceCaller caller, QString actionId, bool) override
    {
        callers.append(caller);
        if (refused.contains(actionId))
            co_return Authorization{false, QStringLiteral("refused by the test")};
        co_return Authorization{true, {}};
    }
};

} // namespace

class TestPipeService : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;
    std::unique_ptr<FakeTunnelClient> m_client;
    std::unique_ptr<ConnectionController> m_controller;
    RefusingAuthority m_authority;
    std::unique_ptr<ServiceRequests> m_requests;
    std::unique_ptr<PipeEndpoint> m_endpoint;
    std::unique_ptr<PipeTunnelControl> m_app;

    QString serverName() const { return m_folder.filePath(QStringLiteral("service")); }

    void startEndpoint()
    {
        m_endpoint = std::make_unique<PipeEndpoint>(m_requests.get());
        QVERIFY(m_endpoint->listen(serverName()));
    }

    // Runs a call of the app's side to its end.
    static void run(QCoro::Task<> task) { QCoro::waitFor(std::move(task)); }

private Q_SLOTS:
    void init()
    {
        QSettings(QStringLiteral("Tavrine"), QStringLiteral("Tavrine")).clear(); // the kill switch as shipped
        QVERIFY(m_folder.isValid());
        m_authority.refused.clear();
        m_authority.callers.clear();
        m_client = std::make_unique<FakeTunnelClient>();
        ConnectionTiming timing;
        timing.statsInterval = 50ms;
        m_controller = std::make_unique<ConnectionController>(m_client.get(), test::settings(), nullptr, timing);
        m_requests = std::make_unique<ServiceRequests>(m_controller.get(), &m_authority);
        startEndpoint();
        m_app = std::make_unique<PipeTunnelControl>(serverName());
        QTRY_VERIFY_WITH_TIMEOUT(m_app->reachable(), kSettleTimeoutMs);
    }

    void cleanup()
    {
        m_app.reset();
        m_endpoint.reset();
        m_requests.reset();
        m_controller.reset();
        m_client.reset();
    }

    // The app's side mirrors the service from its first line on, and what it asks is carried
    // out there, named by the system as this process's user.
    void callsAreCarriedOutAndTheStateFollows()
    {
        QCOMPARE(m_app->state(), VPNState::disconnected);
        QCOMPARE(m_app->killSwitch(), m_controller->killSwitch());
        QSignalSpy settled(m_app.get(), &TunnelControl::settled);

        run(m_app->connect(QStringLiteral("sandbox-reykjavik")));
        QTRY_COMPARE_WITH_TIMEOUT(m_app->state(), VPNState::connected, kSettleTimeoutMs);
        QCOMPARE(m_app->location(), QStringLiteral("sandbox-reykjavik"));
        QCOMPARE(m_app->errorMessage(), QString());
        QVERIFY(m_app->connectedAt().has_value());
        QTRY_VERIFY_WITH_TIMEOUT(!settled.isEmpty(), kSettleTimeoutMs);
        QVERIFY(m_client->calls().contains(QStringLiteral("connect")));

        m_app->setKillSwitch(false);
        QTRY_VERIFY_WITH_TIMEOUT(!m_controller->killSwitch(), kSettleTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(!m_app->killSwitch(), kSettleTimeoutMs);

        run(m_app->disconnect());
        QTRY_COMPARE_WITH_TIMEOUT(m_app->state(), VPNState::disconnected, kSettleTimeoutMs);
        QVERIFY(!m_app->connectedAt().has_value());

        QVERIFY(!m_authority.callers.isEmpty());
        for (const auto &caller : std::as_const(m_authority.callers))
            QCOMPARE(caller.unixUser, std::optional<uint>(::getuid()));
    }

    void aRefusedCallChangesNothingAndSaysWhy_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("connectFirst");
        QTest::newRow("connect") << QString::fromLatin1(service_protocol::kActionConnect) << false;
        QTest::newRow("disconnect") << QString::fromLatin1(service_protocol::kActionDisconnect) << true;
    }

    void aRefusedCallChangesNothingAndSaysWhy()
    {
        QFETCH(QString, action);
        QFETCH(bool, connectFirst);
        if (connectFirst) {
            run(m_app->connect(QStringLiteral("sandbox-oslo")));
            QTRY_COMPARE_WITH_TIMEOUT(m_app->state(), VPNState::connected, kSettleTimeoutMs);
        }
        const auto stateBefore = m_controller->state();
        m_authority.refused = {action};

        run(connectFirst ? m_app->disconnect() : m_app->connect(QStringLiteral("sandbox-oslo")));
        QCOMPARE(m_app->errorMessage(), QStringLiteral("Not allowed: refused by the test."));
        QCOMPARE(m_controller->state(), stateBefore);
        QCOMPARE(m_app->state(), stateBefore);
    }

    // A service that stops leaves the app unreachable, with words, and failing calls; once
    // it serves again, the app finds it by itself.
    void theAppFindsTheServiceAgainAfterItWasGone()
    {
        QSignalSpy reachability(m_app.get(), &TunnelControl::reachableChanged);
        m_endpoint.reset();
        QTRY_VERIFY_WITH_TIMEOUT(!m_app->reachable(), kSettleTimeoutMs);
        QVERIFY(m_app->unreachableReason().contains(QStringLiteral("not running")));

        run(m_app->connect(QStringLiteral("sandbox-oslo")));
        QCOMPARE(m_app->errorMessage(), m_app->unreachableReason());
        QCOMPARE(m_controller->state(), VPNState::disconnected);

        startEndpoint();
        QTRY_VERIFY_WITH_TIMEOUT(m_app->reachable(), kSettleTimeoutMs);
        QCOMPARE(reachability.count(), 2);
        run(m_app->connect(QStringLiteral("sandbox-oslo")));
        QTRY_COMPARE_WITH_TIMEOUT(m_app->state(), VPNState::connected, kSettleTimeoutMs);
    }

    // Where no polkit decides (Windows), the caller's logon does, whatever the action.
    void aCallerIsJudgedByItsLogon_data()
    {
        QTest::addColumn<bool>("interactive");
        QTest::addColumn<bool>("administrator");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("a user at this computer") << true << false << true;
        QTest::newRow("an administrator or the system") << false << true << true;
        QTest::newRow("a service account or a network logon") << false << false << false;
    }

    void aCallerIsJudgedByItsLogon()
    {
        QFETCH(bool, interactive);
        QFETCH(bool, administrator);
        QFETCH(bool, allowed);
        ServiceCaller caller;
        caller.name = QStringLiteral("S-1-5-21-1-2-3-1001, process 42");
        caller.interactive = interactive;
        caller.administrator = administrator;
        LocalLogonAuthority authority;
        for (const char *action : {service_protocol::kActionConnect, service_protocol::kActionLiftBlock}) {
            const auto answer = QCoro::waitFor(authority.check(caller, QString::fromLatin1(action), false));
            QCOMPARE(answer.authorized, allowed);
            QCOMPARE(answer.reason.isEmpty(), allowed);
        }
    }

    // What a client of another making may send: the endpoint answers a call it does not know,
    // and drops one whose line is not a call or is longer than any call.
    void linesOtherThanCalls_data()
    {
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<bool>("dropped");
        QTest::addColumn<QByteArray>("answerHas");
        QTest::newRow("unknown call") << QByteArray(R"({"id":7,"call":"Reboot"})" "\n") << false
                                      << QByteArray(R"("id":7)");
        QTest::newRow("kill switch without a value") << QByteArray(R"({"id":8,"call":"SetKillSwitch"})" "\n") << false
                                                     << QByteArray(service_protocol::kFailedError);
        QTest::newRow("not JSON") << QByteArray("connect please\n") << true << QByteArray();
        QTest::newRow("no id") << QByteArray(R"({"call":"Disconnect"})" "\n") << true << QByteArray();
        QTest::newRow("longer than a call")
            << QByteArray(pipe_protocol::kMaxCallBytes + 10, 'x') << true << QByteArray();
    }

    void linesOtherThanCalls()
    {
        QFETCH(QByteArray, sent);
        QFETCH(bool, dropped);
        QFETCH(QByteArray, answerHas);
        QLocalSocket socket;
        QByteArray received;
        QObject::connect(&socket, &QLocalSocket::readyRead, &socket, [&] { received += socket.readAll(); });
        socket.connectToServer(serverName());
        // The service greets first; the answer, if any, follows.
        QTRY_VERIFY_WITH_TIMEOUT(received.contains('\n'), kSettleTimeoutMs);
        QVERIFY2(received.contains(R"("version":1)"), received.constData());
        socket.write(sent);
        if (dropped) {
            QTRY_COMPARE_WITH_TIMEOUT(socket.state(), QLocalSocket::UnconnectedState, kSettleTimeoutMs);
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(received.count('\n'), 2, kSettleTimeoutMs);
            QCOMPARE(socket.state(), QLocalSocket::ConnectedState);
        }
        if (!answerHas.isEmpty())
            QVERIFY2(received.contains(answerHas), received.constData());
        QCOMPARE(m_controller->state(), VPNState::disconnected);
        QVERIFY(m_app->reachable()); // another client's fault is not the app's
    }
};

TAVRINE_TEST_MAIN(TestPipeService, QCoreApplication)

#include "tst_pipe_service.moc"
