// Quitting the application at any moment: mid-refresh, mid-sign-in, mid-connect,
// mid-registration and mid-sign-out. The whole root is destroyed while a backend request hangs
// or the tunnel client is starting or stopping; nothing may touch a destroyed service (the
// sanitizer build catches that), nothing may hang, and the stores stay whole.

#include "standin_clients.h"
#include "standin_environment.h"
#include "test_environment.h"
#include "wait_for.h"

#include "main/tavrine_app.h"
#include "services/account/account_service.h"
#include "services/account/credential_store.h"
#include "services/connection/local_tunnel_control.h"
#include "services/core/detached_task.h"
#include "services/logging/log_categories.h"
#include "services/core/preferences.h"
#include "services/account/session_flow.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <memory>

using namespace std::chrono_literals;
using tavrine::VPNState;

namespace {

constexpr auto kGrace = 1500ms;
// Quitting never waits for the network or the client: well inside this.
constexpr qint64 kQuitLimitMs = 3000;
// Work that outlived the services (a grace period, a stop's waits) resumes within this; the test
// lets it, since touching a destroyed service then is exactly the fault it looks for.
constexpr int kLeftoverWorkMs = 2000;

const QByteArray kStoredAccount =
    R"({"accountId":"1234567890123456","deviceIds":["d1"],"createdAt":"2026-01-02T03:04:05.000Z","deviceCount":1})";

// Accepts connections and never answers: every backend request hangs.
class SilentServer
{
public:
    SilentServer()
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (auto *socket = m_server.nextPendingConnection())
                m_held.append(socket);
        });
        m_server.listen(QHostAddress::LocalHost, 0);
    }
    QString base() const { return QStringLiteral("https://127.0.0.1:%1").arg(m_server.serverPort()); }
    int connections() const { return int(m_held.size()); }

private:
    QTcpServer m_server;
    QList<QTcpSocket *> m_held;
};

QCoro::Task<> createAccountAndConnect(tavrine::AccountService *account, tavrine::VPNService *vpn)
{
    co_await tavrine::session::signInThenConnect(account, vpn, tavrine::session::SignIn::create, {},
                                                 QStringLiteral("1234"));
}

} // namespace

class TestQuitAnytime : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_scratch;
    QString m_log;

    std::unique_ptr<tavrine::TavrineApp> makeApp(SilentServer &server, tavrine::CredentialStore &store)
    {
        tavrine::TavrineAppOptions options;
        options.api.bases = {server.base(), server.base()};
        options.api.credentialStore = &store;
        options.tunnelControl = [](tavrine::Settings *settings, QObject *parent) -> tavrine::TunnelControl * {
            tavrine::UsqueTiming timing;
            timing.gracePeriod = kGrace;
            return tavrine::LocalTunnelControl::createOwning(settings, timing, {}, parent);
        };
        return std::make_unique<tavrine::TavrineApp>(nullptr, options);
    }

private Q_SLOTS:
    void init()
    {
        m_log = m_scratch.filePath(QStringLiteral("invocations.jsonl"));
        QFile::remove(m_log);
        tavrine::test::resetStandinSwitches(m_log);
        QSettings(QStringLiteral("Tavrine"), QStringLiteral("Tavrine")).clear();
        tavrine::UsqueService driver;
        QFile::remove(driver.configPath());
    }

    void cleanup()
    {
        tavrine::test::killClients(m_log);
    }

    void quitAt_data()
    {
        QTest::addColumn<QString>("moment");
        QTest::addRow("mid-refresh") << QStringLiteral("refresh");
        QTest::addRow("mid-sign-in") << QStringLiteral("sign-in");
        QTest::addRow("mid-registration") << QStringLiteral("registration");
        QTest::addRow("mid-connect") << QStringLiteral("connect");
        QTest::addRow("mid-sign-out") << QStringLiteral("sign-out");
    }

    void quitAt()
    {
        QFETCH(QString, moment);
        SilentServer server;
        tavrine::MemoryCredentialStore store;
        if (moment == QLatin1String("refresh")) {
            tavrine::test::waitFor(store.write(QStringLiteral("jwt_token"), QStringLiteral("stored-token")));
            tavrine::Preferences().setText(QStringLiteral("account_id"), QStringLiteral("1234567890123456"));
        } else if (moment != QLatin1String("sign-in")) {
            tavrine::Preferences().setText(QStringLiteral("user_account"), QString::fromUtf8(kStoredAccount));
        }
        if (moment == QLatin1String("registration"))
            qputenv("USQUE_STANDIN_REGISTER_DELAY_MS", "10000");
        if (moment == QLatin1String("sign-out"))
            qputenv("USQUE_STANDIN_IGNORE_TERM", "1"); // the stop takes its full waits

        auto app = makeApp(server, store);
        auto &account = app->accountService();
        auto &vpn = app->vpnService();
        if (moment == QLatin1String("refresh")) {
            QTRY_VERIFY(server.connections() >= 1);
            QVERIFY(!account.isInitialized());
        } else {
            QTRY_VERIFY(account.isInitialized());
        }
        if (moment == QLatin1String("sign-in")) {
            tavrine::startDetached(createAccountAndConnect(&account, &vpn), tavrine::lcAccount,
                                   QStringLiteral("test sign-in"));
            QTRY_VERIFY(server.connections() >= 1);
        } else if (moment == QLatin1String("registration")) {
            vpn.connectTunnel();
            QTRY_VERIFY(QFileInfo(m_log).size() > 0);
            QCOMPARE(vpn.state(), VPNState::connecting);
        } else if (moment == QLatin1String("connect")) {
            vpn.connectTunnel();
            QTRY_COMPARE(tavrine::test::clientRuns(m_log), 1);
            QCOMPARE(vpn.state(), VPNState::connecting);
        } else if (moment == QLatin1String("sign-out")) {
            vpn.connectTunnel();
            QTRY_COMPARE_WITH_TIMEOUT(vpn.state(), VPNState::connected, 10000);
            tavrine::startDetached(tavrine::session::disconnectThenSignOut(&account, &vpn), tavrine::lcAccount,
                                   QStringLiteral("test sign-out"));
            QCOMPARE(vpn.state(), VPNState::disconnecting);
        }

        QElapsedTimer quitting;
        quitting.start();
        app.reset();
        QVERIFY2(quitting.elapsed() < kQuitLimitMs, qPrintable(QString::number(quitting.elapsed())));
        QTest::qWait(kLeftoverWorkMs);

        // The stores are whole: the preferences read back, the account record is valid or absent.
        QSettings settings(QStringLiteral("Tavrine"), QStringLiteral("Tavrine"));
        QCOMPARE(settings.status(), QSettings::NoError);
        const auto record = tavrine::Preferences().text(QStringLiteral("user_account"));
        if (record)
            QVERIFY(QJsonDocument::fromJson(record->toUtf8()).isObject());
        // A registration is not left running behind the application.
        if (moment == QLatin1String("registration"))
            QCOMPARE(tavrine::test::clientRuns(m_log), 0);
    }
};

TAVRINE_TEST_MAIN(TestQuitAnytime, QCoreApplication)
#include "tst_quit_anytime.moc"
