// What reaches the log file while a user does the things that handle secrets: create an account
// with a PIN in the sign-in sheet, connect (which registers the tunnel identity and its private
// key), log in elsewhere with a wrong PIN and sign out, with every category's debug messages
// (and Qt's network layer's) switched on. None of the token, the PIN, the API key, the private key or a
// request body may be in the file; the file must hold the run's messages, or the test proves
// nothing.

#include "screen_fixture.h"

#include "services/api/api_service.h"
#include "services/logging/app_log.h"
#include "theme/app_theme.h"

#include <QGuiApplication>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QScopeGuard>

using namespace tavrine;
using namespace tavrine::test;

namespace {

// Nowhere in a timestamp, a port or a count of this run.
const QString kPin = QStringLiteral("9573");

QString readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The private key the tunnel client's identity holds (the configuration file, in whichever
// shape the client wrote it).
QString identityPrivateKey()
{
    QFile file(QDir(qEnvironmentVariable("XDG_DATA_HOME")).filePath(QStringLiteral("Tavrine/usque.json")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const auto root = QJsonDocument::fromJson(file.readAll()).object();
    const auto key = root.value(QStringLiteral("private_key")).toString();
    return key.isEmpty() ? root.value(QStringLiteral("account")).toObject().value(QStringLiteral("private_key")).toString()
                         : key;
}

} // namespace

class LogSecretsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void noSecretReachesTheLog();

private:
    QTemporaryDir m_logDir;
    QString m_logPath;
};

void LogSecretsTest::initTestCase()
{
    AppTheme::installFonts();
    // Everything the application's categories have to say, and Qt's network and TLS layers (the
    // parts of Qt that see requests); Qt's per-frame chatter stays off.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true\nqt.*.debug=false\nqt.network.*.debug=true\n"
                                                    "qt.tlsbackend.*.debug=true"));
    m_logPath = m_logDir.filePath(QStringLiteral("tavrine.log"));
}

void LogSecretsTest::cleanupTestCase()
{
    QLoggingCategory::setFilterRules(QString());
}

void LogSecretsTest::noSecretReachesTheLog()
{
    // Large enough that nothing of this run rotates away. (Installed here: the test framework
    // puts its own message handler in place for each test function.)
    app_log::install(m_logPath, {64 * 1024 * 1024, 1});
    const auto stopLogging = qScopeGuard([] { app_log::uninstall(); });
    ScreenFixture screen({Backend::Sandbox, false, {}, {}});
    QVERIFY(screen.start());

    // Create an account with a PIN through the sheet, which then connects.
    QVERIFY(screen.click("connectButton"));
    QTRY_VERIFY(screen.item("createPinField") && screen.item("createPinField")->hasActiveFocus());
    typeKeys(screen.window(), kPin);
    QTest::keyClick(screen.window(), Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(screen.account().isSignedIn(), kSignInMs);
    TRY_STATE(screen, VPNState::connected, kConnectMs);
    const auto token = screen.account().api()->accessToken().value_or(QString());
    const auto accountId = screen.account().accountIdText();
    QVERIFY(token.size() > 20);
    const auto privateKey = identityPrivateKey();
    QVERIFY2(privateKey.size() > 20, "the tunnel identity has no private key to look for");

    // A failed login (answered 401) with another PIN, then sign out.
    QVERIFY(!tavrine::test::waitFor(screen.account().loginWithPin(accountId, QStringLiteral("8462"))));
    tavrine::test::waitFor(screen.vpn().disconnect());
    tavrine::test::waitFor(screen.account().logout());
    screen.stop();

    const auto log = readAll(m_logPath);
    // The run is in the file: the requests that carried the secrets, and how they ended.
    for (const auto &mark : {QStringLiteral("tavrine.api: POST https://127.0.0.1:"), QStringLiteral("/api/accounts/register: 2"),
                             QStringLiteral("/api/accounts/login: 401"), QStringLiteral("tavrine.account: Login failed: "),
                             QStringLiteral("tavrine.account: Signed out")})
        QVERIFY2(log.contains(mark), qPrintable(QStringLiteral("\"%1\" is not in the log:\n%2").arg(mark, log)));

    const QList<QPair<QString, QString>> secrets{
        {QStringLiteral("the token"), token},
        {QStringLiteral("the API key"), build::kApiKey.toString()},
        {QStringLiteral("the private key"), privateKey},
    };
    for (const auto &[what, secret] : secrets)
        QVERIFY2(!log.contains(secret), qPrintable(QStringLiteral("%1 is in the log").arg(what)));
    for (const auto &pin : {kPin, QStringLiteral("8462")}) {
        const QRegularExpression word(QStringLiteral("\\b%1\\b").arg(pin));
        QVERIFY2(!log.contains(word), qPrintable(QStringLiteral("a PIN is in the log: %1").arg(pin)));
    }
    for (const char *bodyMark : {"\"pin\"", "\"device_id\"", "\"device_name\""})
        QVERIFY2(!log.contains(QLatin1String(bodyMark)), bodyMark);
}

TAVRINE_TEST_MAIN(LogSecretsTest, QGuiApplication)
#include "tst_log_secrets.moc"
