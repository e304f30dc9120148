// The application's log file: bounded and rotating, closed to other users, every message with
// its time, level and category, and secrets hidden before anything is written.

#include "services/logging/app_log.h"
#include "services/logging/log_categories.h"
#include "services/logging/log_file.h"
#include "services/logging/log_scrubber.h"
#include "services/tunnel/client_log.h"
#include "services/tunnel/usque_service.h"

#include "test_environment.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace tavrine;

namespace {

QString readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

class LogFileTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rotatesWithinItsBounds();
    void onlyTheUserReadsIt();
    void messagesReachTheFileWithTimeLevelAndCategory();
    void secretsAreHidden_data();
    void secretsAreHidden();
    void ordinaryTextIsKept_data();
    void ordinaryTextIsKept();
    void tunnelClientLogIsCopiedBoundedAndScrubbed();
};

// 300 numbered lines through a file of at most 1000 bytes and two older generations: the newest
// lines are in the file, the oldest are gone, and nothing grows past its limit.
void LogFileTest::rotatesWithinItsBounds()
{
    QTemporaryDir dir;
    const LogFileLimits limits{1000, 2};
    LogFile log(dir.filePath(QStringLiteral("logs/app.log")), limits); // the folder is made on demand
    constexpr int kLines = 300;
    for (int line = 0; line < kLines; ++line)
        QVERIFY(log.append(QStringLiteral("line %1 of the test").arg(line, 4, 10, QLatin1Char('0'))));

    qint64 total = 0;
    for (int generation = 0; generation <= limits.olderGenerations; ++generation) {
        const QFileInfo file(log.generationPath(generation));
        QVERIFY2(file.exists(), qPrintable(file.filePath()));
        QVERIFY2(file.size() <= limits.fileBytes, qPrintable(QString::number(file.size())));
        total += file.size();
    }
    QVERIFY(!QFileInfo::exists(log.generationPath(limits.olderGenerations + 1)));
    QVERIFY(total <= (limits.olderGenerations + 1) * limits.fileBytes);

    const auto newest = readAll(log.path());
    QVERIFY(newest.endsWith(QStringLiteral("line 0299 of the test\n")));
    // Generations hold consecutive lines, oldest in the highest number.
    const auto older = readAll(log.generationPath(1));
    const auto lastOfOlder = older.trimmed().section(QLatin1Char('\n'), -1);
    const auto firstOfNewest = newest.section(QLatin1Char('\n'), 0, 0);
    QCOMPARE(lastOfOlder.mid(5, 4).toInt() + 1, firstOfNewest.mid(5, 4).toInt());
    QVERIFY(!readAll(log.generationPath(2)).contains(QStringLiteral("line 0000 ")));
}

void LogFileTest::onlyTheUserReadsIt()
{
    QTemporaryDir dir;
    LogFile log(dir.filePath(QStringLiteral("app.log")));
    QVERIFY(log.append(QStringLiteral("hello")));
    QCOMPARE(QFileInfo(log.path()).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup
                                                      | QFile::WriteOther),
             QFile::Permissions());
}

void LogFileTest::messagesReachTheFileWithTimeLevelAndCategory()
{
    QTemporaryDir dir;
    const auto path = dir.filePath(QStringLiteral("tavrine.log"));
    app_log::install(path);
    qCWarning(lcApi) << "POST https://127.0.0.1:1/api/x: refused";
    qCInfo(lcTunnel) << "tunnel up";
    app_log::uninstall();
    qCWarning(lcApi) << "after uninstall"; // goes to the console only

    const auto lines = readAll(path).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    static const QRegularExpression kShape(QStringLiteral(
        "^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z (warning|info) (tavrine\\.[a-z]+): (.*)$"));
    const auto first = kShape.match(lines[0]);
    QVERIFY2(first.hasMatch(), qPrintable(lines[0]));
    QCOMPARE(first.captured(1), QStringLiteral("warning"));
    QCOMPARE(first.captured(2), QStringLiteral("tavrine.api"));
    QCOMPARE(first.captured(3), QStringLiteral("POST https://127.0.0.1:1/api/x: refused"));
    const auto second = kShape.match(lines[1]);
    QVERIFY2(second.hasMatch(), qPrintable(lines[1]));
    QCOMPARE(second.captured(2), QStringLiteral("tavrine.tunnel"));
}

void LogFileTest::secretsAreHidden_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("secret");
    QTest::addColumn<QString>("expected");

    const QString jwt = QStringLiteral("eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxMjM0NTY3ODkwMTIzNDU2In0.c2lnbmF0dXJl_-x");
    QTest::addRow("bearer header") << QStringLiteral("Authorization: Bearer abc.def-123") << QStringLiteral("abc.def-123")
                                   << QStringLiteral("Authorization: Bearer [hidden]");
    QTest::addRow("token alone") << QStringLiteral("token ") + jwt << jwt << QStringLiteral("token [hidden]");
    const QString apiKey = QStringLiteral("5d1c0a7e3b9f48c2a6e0d4b8f17c93a25e6b0d9c48f2a71e3c5b9d0a6f4e8c21");
    QTest::addRow("api key header") << QStringLiteral("X-Api-Key: ") + apiKey << apiKey
                                    << QStringLiteral("X-Api-Key: [hidden]");
    QTest::addRow("api key alone") << QStringLiteral("key ") + apiKey + QStringLiteral(" used") << apiKey
                                   << QStringLiteral("key [hidden] used");
    QTest::addRow("request body with a PIN")
        << QStringLiteral(R"(body {"pin":"9573","device_id":"abc","platform":"linux"})") << QStringLiteral("9573")
        << QStringLiteral(R"(body {"pin":"[hidden]","device_id":"abc","platform":"linux"})");
    QTest::addRow("spaced JSON") << QStringLiteral(R"({ "jwt_token" : "abc" , "x": 1 })") << QStringLiteral("abc")
                                 << QStringLiteral(R"({ "jwt_token" : "[hidden]" , "x": 1 })");
    QTest::addRow("form field") << QStringLiteral("login pin=9573&id=1") << QStringLiteral("9573")
                                << QStringLiteral("login pin=[hidden]");
    const QString privateKey = QStringLiteral("q8Xb0mN2a9Yk3Vf7Tz1Lr4Hs6Wc5Pd0Ej8Gu2Io9KA=");
    QTest::addRow("private key member") << QStringLiteral(R"({"private_key": ")") + privateKey + QStringLiteral("\"}")
                                        << privateKey << QStringLiteral(R"({"private_key": "[hidden]"})");
    QTest::addRow("base64 key alone") << QStringLiteral("identity ") + privateKey << privateKey
                                      << QStringLiteral("identity [hidden]");
    QTest::addRow("PEM block") << QStringLiteral("key -----BEGIN PRIVATE KEY-----\nMIIEvQIBADANBg\n-----END PRIVATE KEY----- end")
                               << QStringLiteral("MIIEvQIBADANBg") << QStringLiteral("key [hidden] end");
}

void LogFileTest::secretsAreHidden()
{
    QFETCH(QString, message);
    QFETCH(QString, secret);
    QFETCH(QString, expected);
    const auto scrubbed = scrubSecrets(message);
    QCOMPARE(scrubbed, expected);
    QVERIFY(!scrubbed.contains(secret));

    // The same through the file.
    QTemporaryDir dir;
    LogFile log(dir.filePath(QStringLiteral("app.log")));
    QVERIFY(log.append(message));
    QVERIFY(!readAll(log.path()).contains(secret));
}

void LogFileTest::ordinaryTextIsKept_data()
{
    QTest::addColumn<QString>("message");
    QTest::addRow("request failure") << QStringLiteral("GET https://127.0.0.1:47811/api/servers: Connection refused");
    QTest::addRow("QML path") << QStringLiteral(
        "qrc:/qt/qml/Tavrine/screens/SettingsScreen.qml:12: /usr/lib/x86_64-linux-gnu/qt6/qml/QtQuick/Controls/Basic");
    QTest::addRow("letters and slashes") << QStringLiteral("usr/share/icons/hicolor/scalable/apps/application/tavrine");
    QTest::addRow("uuid") << QStringLiteral("device 0f8fad5b-d9cb-469f-a165-70867728950e renamed");
    QTest::addRow("kill switch") << QStringLiteral("usque.exe not found — kill switch disabled");
    QTest::addRow("words about pins") << QStringLiteral("PIN must be exactly 4 digits");
}

void LogFileTest::ordinaryTextIsKept()
{
    QFETCH(QString, message);
    QCOMPARE(scrubSecrets(message), message);
}

// The tunnel client's log lives beside its private key; the log folder gets a copy of its
// newest megabyte, whole lines only, secrets hidden, for the user only. (Where the system
// service runs the client, the same newest part comes over the bus: tst_tunnel_service.)
void LogFileTest::tunnelClientLogIsCopiedBoundedAndScrubbed()
{
    const auto source = app_log::tunnelClientLogPath();
    QCOMPARE(source, UsqueService().logPath());
    QFile::remove(source);
    QFile::remove(source + QStringLiteral(".1"));
    const ClientLog log(source);
    QVERIFY(log.newestOutput().isEmpty());
    QVERIFY(!app_log::writeTunnelClientLogCopy(log.newestOutput()));
    QVERIFY(!QFileInfo::exists(app_log::tunnelClientLogCopyPath()));

    // Two generations of 700 KB each: more than the copy holds.
    constexpr int kLinesPerFile = 700 * 1024 / 32;
    const QString privateKey = QStringLiteral("q8Xb0mN2a9Yk3Vf7Tz1Lr4Hs6Wc5Pd0Ej8Gu2Io9KA=");
    const auto writeLines = [](const QString &path, const QString &prefix, const QString &tail) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        for (int line = 0; line < kLinesPerFile; ++line)
            file.write(QStringLiteral("%1 line %2 of the client\n").arg(prefix).arg(line, 6, 10, QLatin1Char('0')).toUtf8());
        file.write(tail.toUtf8());
    };
    writeLines(source + QStringLiteral(".1"), QStringLiteral("older"), QString());
    writeLines(source, QStringLiteral("newer"),
               QStringLiteral("identity ") + privateKey
                   + QStringLiteral("\n-----BEGIN PRIVATE KEY-----\nMIIEvQIBADANBg\n-----END PRIVATE KEY-----\nlast line\n"));

    QVERIFY(app_log::writeTunnelClientLogCopy(log.newestOutput()));
    const auto copyPath = app_log::tunnelClientLogCopyPath();
    QCOMPARE(QFileInfo(copyPath).dir().path(), app_log::folder());
    QVERIFY(QFileInfo(copyPath).size() <= ClientLog::kExcerptBytes);
    QCOMPARE(QFileInfo(copyPath).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    const auto copied = readAll(copyPath);
    QVERIFY2(copied.startsWith(QStringLiteral("older line ")), qPrintable(copied.left(40))); // a whole line
    QVERIFY(copied.contains(QStringLiteral("newer line 000000 of the client\n")));
    QVERIFY(copied.endsWith(QStringLiteral("\nlast line\n")));
    QVERIFY(!copied.contains(privateKey));
    QVERIFY(!copied.contains(QStringLiteral("MIIEvQIBADANBg")));

    // The client's files are read, never changed.
    QVERIFY(readAll(source).contains(privateKey));
    QFile::remove(source);
    QFile::remove(source + QStringLiteral(".1"));
}

TAVRINE_TEST_MAIN(LogFileTest, QCoreApplication)
#include "tst_log_file.moc"
