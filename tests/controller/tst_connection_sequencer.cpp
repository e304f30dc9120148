// The connection controller's sequencer, rule by rule, against a fake tunnel client that starts
// no process (fake_tunnel_client.h): the states a request passes through, what it asks of the
// client, where the tunnel ends, and that the request returns only once the sequencer has
// settled. No firewall: nothing is ever blocked, and the kill switch only decides whether a
// lost tunnel is brought back. The real driver with the stand-in client is tst_vpn_lifecycle's.

#include "fake_tunnel_client.h"
#include "test_environment.h"
#include "test_settings.h"

#include "services/core/detached_task.h"
#include "services/core/user_facing_error.h"
#include "services/logging/log_categories.h"
#include "services/tunnel/connection_controller.h"
#include "services/tunnel/connection_messages.h"

#include <QCoreApplication>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace std::chrono_literals;
using tavrine::ConnectionController;
using tavrine::TunnelLoss;
using tavrine::VPNState;
using tavrine::test::FakeTunnelClient;
using Start = FakeTunnelClient::Start;
using States = QList<VPNState>;
using Losses = QList<TunnelLoss>;

namespace {

// The monitor looks for a lost tunnel this often.
constexpr auto kMonitorInterval = 50ms;
// Far beyond any row (the slowest, restarts up to the limit with their growing waits, takes
// well under a second).
constexpr int kSettleTimeoutMs = 10000;

// Short periods; what counts as a short-lived tunnel, and how many restarts, as shipped.
tavrine::ConnectionTiming sequencerTiming()
{
    tavrine::ConnectionTiming timing;
    timing.statsInterval = 100ms;
    timing.killSwitchInterval = kMonitorInterval;
    timing.switchPause = 10ms;
    return timing;
}

const int kRestartLimit = tavrine::ConnectionTiming{}.shortLivedRestartLimit;

const QString kHere = QStringLiteral("fr-par");
const QString kThere = QStringLiteral("de-fra");
const QString kStartFailure = QStringLiteral("usque exited early (code 1): handshake refused");
const QString kRegistrationFailure = QStringLiteral("registration refused: too many devices");

// A failure of the client as the controller shows it.
QString shown(const QString &clientText)
{
    return tavrine::DriverException(clientText).displayText();
}

template <typename T>
QList<T> repeated(const QList<T> &part, int times)
{
    QList<T> whole;
    for (int time = 0; time < times; ++time)
        whole.append(part);
    return whole;
}

} // namespace

class TestConnectionSequencer : public QObject
{
    Q_OBJECT

public:
    enum class Ask { connect, switchTo, disconnect, clearError };
    Q_ENUM(Ask)

private:
    std::unique_ptr<FakeTunnelClient> m_client;
    std::unique_ptr<ConnectionController> m_controller;
    std::unique_ptr<QSignalSpy> m_losses;
    // Each state the controller entered, read as it announced it.
    States m_states;
    // For each request that has returned: whether the sequencer was still at work then.
    QList<bool> m_busyAtReturn;
    int m_requestsUnderWay = 0;

    void makeController(tavrine::ConnectionTiming timing)
    {
        m_losses.reset();
        m_controller.reset();
        m_controller = std::make_unique<ConnectionController>(m_client.get(), tavrine::test::settings(), nullptr, timing);
        QObject::connect(m_controller.get(), &ConnectionController::stateChanged, m_controller.get(),
                         [this] { m_states.append(m_controller->state()); });
        m_losses = std::make_unique<QSignalSpy>(m_controller.get(), &ConnectionController::tunnelLost);
    }

    // Not a coroutine: it hands over the controller's own task.
    QCoro::Task<> request(Ask what, const QString &location)
    {
        if (what == Ask::connect)
            return m_controller->connect(location);
        if (what == Ask::switchTo)
            return m_controller->switchTo(location);
        return m_controller->disconnect();
    }

    // Sends a request without waiting for it; it is noted when it returns.
    void ask(Ask what, const QString &location = {})
    {
        if (what == Ask::clearError) {
            m_controller->clearError(); // no request: nothing to wait for
            return;
        }
        ++m_requestsUnderWay;
        tavrine::startDetached(noteReturn(request(what, location)), tavrine::lcTunnel,
                               QStringLiteral("A request of the test"));
    }

    [[nodiscard]] QCoro::Task<> noteReturn(QCoro::Task<> operation)
    {
        co_await std::move(operation);
        m_busyAtReturn.append(m_controller->isBusy());
        --m_requestsUnderWay;
    }

    bool settled() const { return m_requestsUnderWay == 0 && !m_controller->isBusy(); }

    // What the rows compare starts here: the way to their starting point is no part of them.
    void forgetHistory()
    {
        m_states.clear();
        m_busyAtReturn.clear();
        m_losses->clear();
        m_client->clearCalls();
    }

    // The tunnel up on kHere, the way there forgotten.
    bool connectedHere()
    {
        ask(Ask::connect, kHere);
        if (!QTest::qWaitFor([this] { return settled(); }, kSettleTimeoutMs))
            return false;
        forgetHistory();
        return m_controller->state() == VPNState::connected && m_client->isConnected();
    }

    Losses losses() const
    {
        Losses outcomes;
        for (const auto &arguments : *m_losses)
            outcomes.append(arguments.at(0).value<TunnelLoss>());
        return outcomes;
    }

    QString error() const { return m_controller->errorMessage().value_or(QString()); }

    // The location the client runs for; empty while none runs.
    QString tunnelOn() const { return m_client->isConnected() ? m_controller->location() : QString(); }

private Q_SLOTS:
    void init()
    {
        QSettings(QStringLiteral("Tavrine"), QStringLiteral("Tavrine")).clear(); // the kill switch as shipped
        m_states.clear();
        m_busyAtReturn.clear();
        m_requestsUnderWay = 0;
        m_client = std::make_unique<FakeTunnelClient>();
        makeController(sequencerTiming());
    }

    void cleanup()
    {
        // A row that failed half-way may leave a start waiting: the sequencer is let finish
        // before anything goes, so that no coroutine resumes into a destroyed object.
        m_controller->dispose();
        m_client->release();
        QTRY_VERIFY_WITH_TIMEOUT(settled(), kSettleTimeoutMs);
        m_losses.reset();
        m_controller.reset();
        m_client.reset();
    }

    void connectFromDisconnected_data()
    {
        QTest::addColumn<bool>("binaryPresent");
        QTest::addColumn<QString>("registrationFailure");
        QTest::addColumn<Start>("start");
        QTest::addColumn<States>("states");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QString>("tunnelOn");

        const States failed{VPNState::connecting, VPNState::error};
        const QStringList started{QStringLiteral("connect")};
        QTest::addRow("connects") << true << QString() << Start::succeeds
                                  << States{VPNState::connecting, VPNState::connected} << QString() << started << kHere;
        QTest::addRow("client missing") << false << QString() << Start::succeeds << failed
                                        << shown(tavrine::connection_messages::clientMissing()) << QStringList()
                                        << QString();
        QTest::addRow("registration fails") << true << kRegistrationFailure << Start::succeeds << failed
                                            << shown(kRegistrationFailure) << started << QString();
        QTest::addRow("start fails") << true << QString() << Start::fails << failed << shown(kStartFailure) << started
                                     << QString();
    }

    void connectFromDisconnected()
    {
        QFETCH(bool, binaryPresent);
        QFETCH(QString, registrationFailure);
        QFETCH(Start, start);
        QFETCH(States, states);
        QFETCH(QString, error);
        QFETCH(QStringList, calls);
        QFETCH(QString, tunnelOn);

        m_client->setBinaryPresent(binaryPresent);
        if (!registrationFailure.isEmpty())
            m_client->setRegistrationFailure(registrationFailure);
        m_client->scriptStarts({start}, kStartFailure);

        ask(Ask::connect, kHere);
        QTRY_VERIFY_WITH_TIMEOUT(settled(), kSettleTimeoutMs);

        QCOMPARE(m_states, states);
        QCOMPARE(this->error(), error);
        QCOMPARE(m_client->calls(), calls);
        QCOMPARE(this->tunnelOn(), tunnelOn);
        QCOMPARE(m_busyAtReturn, QList<bool>{false});
    }

    // A start that has not yet counted as done, and a request that arrives meanwhile.
    void requestWhileConnecting_data()
    {
        QTest::addColumn<bool>("restart");
        QTest::addColumn<Ask>("ask");
        QTest::addColumn<QString>("location");
        QTest::addColumn<bool>("startCompletes");
        QTest::addColumn<States>("states");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QString>("tunnelOn");

        const States calledOff{VPNState::connecting, VPNState::disconnecting, VPNState::disconnected};
        const States freshTunnel = calledOff + States{VPNState::connecting, VPNState::connected};
        const QStringList stopped{QStringLiteral("connect"), QStringLiteral("abortStart"),
                                  QStringLiteral("disconnect")};
        const QStringList startedAgain = stopped + QStringList{QStringLiteral("connect")};

        QTest::addRow("disconnect") << false << Ask::disconnect << QString() << false << calledOff << stopped
                                    << QString();
        QTest::addRow("connect to another location")
            << false << Ask::connect << kThere << false << freshTunnel << startedAgain << kThere;
        QTest::addRow("switch to the same location")
            << false << Ask::switchTo << kHere << false << freshTunnel << startedAgain << kHere;
        QTest::addRow("connect to the same location")
            << false << Ask::connect << kHere << true << States{VPNState::connecting, VPNState::connected}
            << QStringList{QStringLiteral("connect")} << kHere;
        // The start is the kill switch's, bringing back a lost tunnel.
        QTest::addRow("disconnect during a restart")
            << true << Ask::disconnect << QString() << false << calledOff << stopped << QString();
    }

    void requestWhileConnecting()
    {
        QFETCH(bool, restart);
        QFETCH(Ask, ask);
        QFETCH(QString, location);
        QFETCH(bool, startCompletes);
        QFETCH(States, states);
        QFETCH(QStringList, calls);
        QFETCH(QString, tunnelOn);

        if (restart) {
            QVERIFY(connectedHere());
            m_client->scriptStarts({Start::waitsForRelease});
            m_client->die();
        } else {
            m_client->scriptStarts({Start::waitsForRelease});
            this->ask(Ask::connect, kHere);
        }
        QTRY_VERIFY_WITH_TIMEOUT(m_client->waitingForRelease(), kSettleTimeoutMs);
        QCOMPARE(m_controller->state(), VPNState::connecting);

        this->ask(ask, location);
        if (startCompletes)
            m_client->release(); // nothing calls it off
        QTRY_VERIFY_WITH_TIMEOUT(settled(), kSettleTimeoutMs);

        QCOMPARE(m_states, states);
        QCOMPARE(m_client->calls(), calls);
        QCOMPARE(this->tunnelOn(), tunnelOn);
        QCOMPARE(error(), QString());
        QCOMPARE(losses(), Losses{}); // a restart called off is no loss to report
        const QList<bool> returnedSettled(restart ? 1 : 2, false);
        QCOMPARE(m_busyAtReturn, returnedSettled);
    }

    // The last ask wins: a connect to the location of a start that a disconnect has called off
    // brings the tunnel up there after all.
    void connectAgainAfterDisconnectWhileConnecting()
    {
        m_client->scriptStarts({Start::waitsForRelease, Start::succeeds});
        ask(Ask::connect, kHere);
        QTRY_VERIFY_WITH_TIMEOUT(m_client->waitingForRelease(), kSettleTimeoutMs);
        ask(Ask::disconnect);
        ask(Ask::connect, kHere);
        QTRY_VERIFY_WITH_TIMEOUT(settled(), kSettleTimeoutMs);

        QCOMPARE(m_controller->state(), VPNState::connected);
        QCOMPARE(tunnelOn(), kHere);
        QCOMPARE(m_client->calls(), (QStringList{QStringLiteral("connect"), QStringLiteral("abortStart"),
                                                 QStringLiteral("disconnect"), QStringLiteral("connect")}));
        QCOMPARE(m_busyAtReturn, QList<bool>(3, false));
    }

    void requestWhileConnected_data()
    {
        QTest::addColumn<Ask>("ask");
        QTest::addColumn<QString>("location");
        QTest::addColumn<Start>("nextStart");
        QTest::addColumn<States>("states");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("tunnelOn");

        const States down{VPNState::disconnecting, VPNState::disconnected};
        const States freshTunnel = down + States{VPNState::connecting, VPNState::connected};
        const QStringList stopped{QStringLiteral("disconnect")};
        const QStringList startedAgain = stopped + QStringList{QStringLiteral("connect")};

        QTest::addRow("switch to another location")
            << Ask::switchTo << kThere << Start::succeeds << freshTunnel << startedAgain << QString() << kThere;
        QTest::addRow("switch to the same location")
            << Ask::switchTo << kHere << Start::succeeds << freshTunnel << startedAgain << QString() << kHere;
        QTest::addRow("connect to another location")
            << Ask::connect << kThere << Start::succeeds << freshTunnel << startedAgain << QString() << kThere;
        QTest::addRow("connect to the same location")
            << Ask::connect << kHere << Start::succeeds << States() << QStringList() << QString() << kHere;
        QTest::addRow("disconnect") << Ask::disconnect << QString() << Start::succeeds << down << stopped << QString()
                                    << QString();
        QTest::addRow("switch, and the new start fails")
            << Ask::switchTo << kThere << Start::fails << down + States{VPNState::connecting, VPNState::error}
            << startedAgain << shown(kStartFailure) << QString();
    }

    void requestWhileConnected()
    {
        QFETCH(Ask, ask);
        QFETCH(QString, location);
        QFETCH(Start, nextStart);
        QFETCH(States, states);
        QFETCH(QStringList, calls);
        QFETCH(QString, error);
        QFETCH(QString, tunnelOn);

        QVERIFY(connectedHere());
        m_client->scriptStarts({nextStart}, kStartFailure);

        this->ask(ask, location);
        QTRY_VERIFY_WITH_TIMEOUT(settled(), kSettleTimeoutMs);

        QCOMPARE(m_states, states);
        QCOMPARE(m_client->calls(), calls);
        QCOMPARE(this->error(), error);
        QCOMPARE(this->tunnelOn(), tunnelOn);
        QCOMPARE(m_busyAtReturn, QList<bool>{false});
    }

    void fromError_data()
    {
        QTest::addColumn<Ask>("ask");
        QTest::addColumn<States>("states");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QString>("tunnelOn");

        QTest::addRow("disconnect") << Ask::disconnect << States{VPNState::disconnected} << QStringList() << QString();
        // Only the message goes: the state stays until a request moves it.
        QTest::addRow("clear the error") << Ask::clearError << States() << QStringList() << QString();
        QTest::addRow("connect again") << Ask::connect << States{VPNState::connecting, VPNState::connected}
                                       << QStringList{QStringLiteral("connect")} << kHere;
    }

    void fromError()
    {
        QFETCH(Ask, ask);
        QFETCH(States, states);
        QFETCH(QStringList, calls);
        QFETCH(QString, tunnelOn);

        m_client->scriptStarts({Start::fails}, kStartFailure);
        this->ask(Ask::connect, kHere);
        QTRY_VERIFY_WITH_TIMEOUT(settled(), kSettleTimeoutMs);
        QCOMPARE(m_controller->state(), VPNState::error);
        forgetHistory();

        this->ask(ask, kHere);
        QTRY_VERIFY_WITH_TIMEOUT(settled(), kSettleTimeoutMs);

        QCOMPARE(m_states, states);
        QCOMPARE(m_controller->state(), states.isEmpty() ? VPNState::error : states.constLast());
        QCOMPARE(error(), QString());
        QCOMPARE(m_client->calls(), calls);
        QCOMPARE(this->tunnelOn(), tunnelOn);
        QCOMPARE(m_busyAtReturn, QList<bool>(ask == Ask::clearError ? 0 : 1, false));
    }

    // The monitor finds the client gone: each time the tunnel is up (again), the client dies,
    // `deaths` times in all.
    void tunnelLost_data()
    {
        QTest::addColumn<bool>("killSwitch");
        QTest::addColumn<int>("deaths");
        QTest::addColumn<QList<Start>>("restarts");
        QTest::addColumn<bool>("livesLong");
        QTest::addColumn<States>("states");
        QTest::addColumn<Losses>("losses");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QString>("tunnelOn");

        const States restarted{VPNState::connecting, VPNState::connected};
        const QStringList started{QStringLiteral("connect")};
        // Without a firewall nothing is blocked: a tunnel the kill switch could not bring back
        // is told as lost without a block, never as a standing block.
        const QString lost = tavrine::connection_messages::connectionLostUnblocked();

        QTest::addRow("kill switch off: stays down")
            << false << 1 << QList<Start>() << false << States{VPNState::disconnected} << Losses{TunnelLoss::down}
            << QString() << QStringList() << QString();
        QTest::addRow("kill switch on: restarted") << true << 1 << QList<Start>() << false << restarted
                                                    << Losses{TunnelLoss::restarted} << QString() << started << kHere;
        QTest::addRow("kill switch on, the restart fails")
            << true << 1 << QList<Start>{Start::fails} << false << States{VPNState::connecting, VPNState::disconnected}
            << Losses{TunnelLoss::unblocked} << lost << started << QString();
        QTest::addRow("dies at once after each restart: given up after the limit")
            << true << kRestartLimit + 1 << QList<Start>() << false
            << repeated(restarted, kRestartLimit) + States{VPNState::disconnected}
            << repeated(Losses{TunnelLoss::restarted}, kRestartLimit) + Losses{TunnelLoss::unblocked} << lost
            << repeated(started, kRestartLimit) << QString();
        QTest::addRow("each restart lived long enough: restarted every time")
            << true << kRestartLimit + 1 << QList<Start>() << true << repeated(restarted, kRestartLimit + 1)
            << repeated(Losses{TunnelLoss::restarted}, kRestartLimit + 1) << QString()
            << repeated(started, kRestartLimit + 1) << kHere;
    }

    void tunnelLost()
    {
        QFETCH(bool, killSwitch);
        QFETCH(int, deaths);
        QFETCH(QList<Start>, restarts);
        QFETCH(bool, livesLong);
        QFETCH(States, states);
        QFETCH(Losses, losses);
        QFETCH(QString, error);
        QFETCH(QStringList, calls);
        QFETCH(QString, tunnelOn);

        auto timing = sequencerTiming();
        if (livesLong)
            timing.shortLivedTunnel = 0ms; // no tunnel dies soon enough to count as short-lived
        makeController(timing);
        m_controller->setKillSwitch(killSwitch);
        QVERIFY(connectedHere());
        m_client->scriptStarts(restarts, kStartFailure);

        for (int death = 0; death < deaths; ++death) {
            QTRY_VERIFY_WITH_TIMEOUT(m_controller->state() == VPNState::connected && m_client->isConnected(),
                                     kSettleTimeoutMs);
            m_client->die();
            QTRY_COMPARE_WITH_TIMEOUT(m_losses->count(), death + 1, kSettleTimeoutMs);
        }
        QTRY_VERIFY_WITH_TIMEOUT(settled(), kSettleTimeoutMs);

        QCOMPARE(m_states, states);
        QCOMPARE(this->losses(), losses);
        QCOMPARE(this->error(), error);
        QCOMPARE(m_client->calls(), calls);
        QCOMPARE(this->tunnelOn(), tunnelOn);
    }
};

TAVRINE_TEST_MAIN(TestConnectionSequencer, QCoreApplication)

#include "tst_connection_sequencer.moc"
