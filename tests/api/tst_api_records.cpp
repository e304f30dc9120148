// Reading the backend's records: defaults for missing and null members, type errors that fail
// the read, integers versus numbers, strict and lenient ISO-8601 dates.

#include "test_environment.h"

#include "services/api/api_exception.h"
#include "services/api/api_records.h"

#include <QtTest>

using namespace tavrine;

namespace {

Json parsed(const char *text)
{
    return Json::parse(text);
}

QDateTime utc(int year, int month, int day, int hour, int minute, int second, int ms = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, ms), Qt::UTC);
}

QDateTime local(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int ms = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, ms), Qt::LocalTime);
}

// Within a few seconds of now: the default of a missing creation date.
bool isAboutNow(const QDateTime &time)
{
    return time.timeSpec() == Qt::LocalTime && qAbs(time.secsTo(QDateTime::currentDateTime())) < 5;
}

} // namespace

class TestApiRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void datesParse_data();
    void datesParse();
    void devicesRead_data();
    void devicesRead();
    void accountsRead_data();
    void accountsRead();
    void serversRead_data();
    void serversRead();
    void wrongTypesFailTheRead_data();
    void wrongTypesFailTheRead();
    void signInAnswerNeedsBothTexts_data();
    void signInAnswerNeedsBothTexts();
};

void TestApiRecords::datesParse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<QDateTime>>("expected");
    QTest::addRow("date only is local midnight") << "2024-05-01" << std::optional(local(2024, 5, 1));
    QTest::addRow("Z is UTC") << "2024-05-01T10:20:30Z" << std::optional(utc(2024, 5, 1, 10, 20, 30));
    QTest::addRow("lower-case z") << "2024-05-01t10:20:30z" << std::optional(utc(2024, 5, 1, 10, 20, 30));
    QTest::addRow("positive offset to UTC") << "2024-05-01T10:20:30+02:00" << std::optional(utc(2024, 5, 1, 8, 20, 30));
    QTest::addRow("negative offset, no colon, across midnight")
        << "2024-05-01T23:30:00-0130" << std::optional(utc(2024, 5, 2, 1, 0, 0));
    QTest::addRow("offset in hours only") << "2024-05-01T10:20:30+05" << std::optional(utc(2024, 5, 1, 5, 20, 30));
    QTest::addRow("milliseconds") << "2024-05-01T10:20:30.123Z" << std::optional(utc(2024, 5, 1, 10, 20, 30, 123));
    QTest::addRow("microseconds cut to milliseconds")
        << "2024-05-01T10:20:30.987654Z" << std::optional(utc(2024, 5, 1, 10, 20, 30, 987));
    QTest::addRow("one fraction digit") << "2024-05-01T10:20:30.5Z" << std::optional(utc(2024, 5, 1, 10, 20, 30, 500));
    QTest::addRow("no zone is local time") << "2024-05-01T10:20:30" << std::optional(local(2024, 5, 1, 10, 20, 30));
    QTest::addRow("space instead of T") << "2024-05-01 10:20" << std::optional(local(2024, 5, 1, 10, 20));
    QTest::addRow("basic form") << "20240501T102030Z" << std::optional(utc(2024, 5, 1, 10, 20, 30));
    QTest::addRow("word") << "yesterday" << std::optional<QDateTime>();
    QTest::addRow("empty") << "" << std::optional<QDateTime>();
    QTest::addRow("month 13") << "2024-13-01" << std::optional<QDateTime>();
    QTest::addRow("30 February") << "2024-02-30T10:00:00Z" << std::optional<QDateTime>();
    QTest::addRow("hour 25") << "2024-05-01T25:00:00Z" << std::optional<QDateTime>();
    QTest::addRow("mixed basic and extended") << "2024-0501" << std::optional<QDateTime>();
    QTest::addRow("offset out of range") << "2024-05-01T10:00:00+24:00" << std::optional<QDateTime>();
    QTest::addRow("trailing text") << "2024-05-01T10:00:00Z and more" << std::optional<QDateTime>();
    QTest::addRow("zone without time") << "2024-05-01Z" << std::optional<QDateTime>();
}

void TestApiRecords::datesParse()
{
    QFETCH(QString, text);
    QFETCH(std::optional<QDateTime>, expected);
    const auto parsedDate = parseIsoDateTime(text);
    QCOMPARE(parsedDate.has_value(), expected.has_value());
    if (expected) {
        QCOMPARE(*parsedDate, *expected);
        QCOMPARE(parsedDate->timeSpec(), expected->timeSpec());
    }
}

void TestApiRecords::devicesRead_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("deviceName");
    QTest::addColumn<QString>("platform");
    QTest::addColumn<std::optional<QDateTime>>("lastSeen");
    QTest::addColumn<bool>("isActive");
    const auto none = std::optional<QDateTime>();
    QTest::addRow("only id") << QByteArray(R"({"id":"d1"})") << "d1" << "Unknown Device" << "unknown" << none << true;
    QTest::addRow("nulls are defaults")
        << QByteArray(R"({"id":null,"device_name":null,"platform":null,"last_seen":null,"is_active":null})") << ""
        << "Unknown Device" << "unknown" << none << true;
    QTest::addRow("all members")
        << QByteArray(R"({"id":"d2","device_name":"Desk","platform":"windows","last_seen":"2024-05-01T10:20:30Z",)"
                      R"("is_active":false,"extra":[1]})")
        << "d2" << "Desk" << "windows" << std::optional(utc(2024, 5, 1, 10, 20, 30)) << false;
    QTest::addRow("last seen a word gives no date")
        << QByteArray(R"({"id":"d3","last_seen":"recently"})") << "d3" << "Unknown Device" << "unknown" << none << true;
}

void TestApiRecords::devicesRead()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, id);
    QFETCH(QString, deviceName);
    QFETCH(QString, platform);
    QFETCH(std::optional<QDateTime>, lastSeen);
    QFETCH(bool, isActive);
    const auto device = DeviceInfoData::fromJson(parsed(json.constData()));
    QCOMPARE(device.id, id);
    QCOMPARE(device.deviceName, deviceName);
    QCOMPARE(device.platform, platform);
    QCOMPARE(device.lastSeen, lastSeen);
    QCOMPARE(device.isActive, isActive);
}

void TestApiRecords::accountsRead_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("deviceCount");
    QTest::addColumn<std::optional<QDateTime>>("createdAt"); // nothing: about now, local
    QTest::addRow("empty object") << QByteArray("{}") << "" << 0 << std::optional<QDateTime>();
    QTest::addRow("null creation date") << QByteArray(R"({"created_at":null})") << "" << 0 << std::optional<QDateTime>();
    QTest::addRow("all members")
        << QByteArray(R"({"id":"1234567890123456","device_count":2,"created_at":"2023-01-02T03:04:05.006+01:00",)"
                      R"("display_name":"Me","max_devices":3})")
        << "1234567890123456" << 2 << std::optional(utc(2023, 1, 2, 2, 4, 5, 6));
}

void TestApiRecords::accountsRead()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, id);
    QFETCH(int, deviceCount);
    QFETCH(std::optional<QDateTime>, createdAt);
    const auto account = AccountInfo::fromJson(parsed(json.constData()));
    QCOMPARE(account.id, id);
    QCOMPARE(account.deviceCount, deviceCount);
    if (createdAt) {
        QCOMPARE(account.createdAt, *createdAt);
        QCOMPARE(account.createdAt.timeSpec(), Qt::UTC);
    } else {
        QVERIFY2(isAboutNow(account.createdAt), qPrintable(account.createdAt.toString(Qt::ISODate)));
    }
}

void TestApiRecords::serversRead_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("country");
    QTest::addColumn<QString>("countryCode");
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");
    QTest::addColumn<std::optional<QString>>("ipAddress");
    QTest::addRow("empty object") << QByteArray("{}") << "" << "" << "" << "" << 0.0 << 0.0 << std::optional<QString>();
    QTest::addRow("integer latitude read as a real")
        << QByteArray(R"({"id":"de","name":"Frankfurt","country":"Germany","country_code":"DE","latitude":48,)"
                      R"("longitude":8.68,"ip_address":"192.0.2.1","city":"Frankfurt","is_active":true,)"
                      R"("speed_mbps":1000,"ping_ms":12})")
        << "de" << "Frankfurt" << "Germany" << "DE" << 48.0 << 8.68 << std::optional(QStringLiteral("192.0.2.1"));
    QTest::addRow("null address is none")
        << QByteArray(R"({"id":"x","ip_address":null,"latitude":-33.5})") << "x" << "" << "" << "" << -33.5 << 0.0
        << std::optional<QString>();
}

void TestApiRecords::serversRead()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, id);
    QFETCH(QString, name);
    QFETCH(QString, country);
    QFETCH(QString, countryCode);
    QFETCH(double, latitude);
    QFETCH(double, longitude);
    QFETCH(std::optional<QString>, ipAddress);
    const auto server = ServerData::fromJson(parsed(json.constData()));
    QCOMPARE(server.id, id);
    QCOMPARE(server.name, name);
    QCOMPARE(server.country, country);
    QCOMPARE(server.countryCode, countryCode);
    QCOMPARE(server.latitude, latitude);
    QCOMPARE(server.longitude, longitude);
    QCOMPARE(server.ipAddress, ipAddress);
}

void TestApiRecords::wrongTypesFailTheRead_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QByteArray>("json");
    QTest::addRow("device: not an object") << "device" << QByteArray(R"(["d1"])");
    QTest::addRow("device: id a number") << "device" << QByteArray(R"({"id":7})");
    QTest::addRow("device: is_active a text") << "device" << QByteArray(R"({"is_active":"yes"})");
    QTest::addRow("device: last_seen a number") << "device" << QByteArray(R"({"last_seen":1714558830})");
    QTest::addRow("account: created_at a word") << "account" << QByteArray(R"({"created_at":"recently"})");
    QTest::addRow("account: device_count a text") << "account" << QByteArray(R"({"device_count":"2"})");
    QTest::addRow("account: device_count with a fraction") << "account" << QByteArray(R"({"device_count":2.0})");
    QTest::addRow("account: device_count beyond int") << "account" << QByteArray(R"({"device_count":4294967296})");
    QTest::addRow("account: display_name not held, still checked") << "account" << QByteArray(R"({"display_name":1})");
    QTest::addRow("account: max_devices a real") << "account" << QByteArray(R"({"max_devices":3.5})");
    QTest::addRow("server: latitude a text") << "server" << QByteArray(R"({"latitude":"48.1"})");
    QTest::addRow("server: longitude a boolean") << "server" << QByteArray(R"({"longitude":true})");
    QTest::addRow("server: ip_address a number") << "server" << QByteArray(R"({"ip_address":1})");
    QTest::addRow("server: city an object") << "server" << QByteArray(R"({"city":{}})");
    QTest::addRow("server: is_active a number") << "server" << QByteArray(R"({"is_active":1})");
    QTest::addRow("server: speed_mbps a real") << "server" << QByteArray(R"({"speed_mbps":1.5})");
    QTest::addRow("server: ping_ms a text") << "server" << QByteArray(R"({"ping_ms":"12"})");
}

void TestApiRecords::wrongTypesFailTheRead()
{
    QFETCH(QString, record);
    QFETCH(QByteArray, json);
    const Json object = parsed(json.constData());
    if (record == QLatin1String("device"))
        QVERIFY_THROWS_EXCEPTION(ApiFormatError, DeviceInfoData::fromJson(object));
    else if (record == QLatin1String("account"))
        QVERIFY_THROWS_EXCEPTION(ApiFormatError, AccountInfo::fromJson(object));
    else
        QVERIFY_THROWS_EXCEPTION(ApiFormatError, ServerData::fromJson(object));
}

void TestApiRecords::signInAnswerNeedsBothTexts_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("reads");
    QTest::addRow("both texts") << QByteArray(R"({"access_token":"t","account_id":"ab12"})") << true;
    QTest::addRow("token missing") << QByteArray(R"({"account_id":"ab12"})") << false;
    QTest::addRow("account id null") << QByteArray(R"({"access_token":"t","account_id":null})") << false;
    QTest::addRow("account id a number") << QByteArray(R"({"access_token":"t","account_id":1234})") << false;
    // The token goes into a header line as it is.
    const auto withToken = [](const QByteArray &token) {
        return R"({"access_token":")" + token + R"(","account_id":"ab12"})";
    };
    QTest::addRow("token with CR LF") << withToken(R"(t\r\nX-Injected: 1)") << false;
    QTest::addRow("token with LF") << withToken(R"(t\nu)") << false;
    QTest::addRow("token with a tab") << withToken(R"(t\tu)") << false;
    QTest::addRow("token with NUL") << withToken(R"(t\u0000u)") << false;
    QTest::addRow("token with DEL") << withToken(R"(t\u007fu)") << false;
    QTest::addRow("token with a space") << withToken("t u") << false;
    QTest::addRow("token beyond ASCII") << withToken("t\xc3\xa9") << false;
    QTest::addRow("empty token") << withToken("") << false;
    QTest::addRow("JWT-shaped token") << withToken("eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxIn0.c2lnbmF0dXJl-_~+/=") << true;
    QTest::addRow("token at the length limit") << withToken(QByteArray(tavrine::kMaxAccessTokenLength, 'a')) << true;
    QTest::addRow("token over the length limit")
        << withToken(QByteArray(tavrine::kMaxAccessTokenLength + 1, 'a')) << false;
}

void TestApiRecords::signInAnswerNeedsBothTexts()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, reads);
    const Json object = parsed(json.constData());
    if (!reads) {
        QVERIFY_THROWS_EXCEPTION(ApiFormatError, IssuedSignIn::fromJson(object));
        return;
    }
    const auto answer = IssuedSignIn::fromJson(object);
    QCOMPARE(answer.accessToken, QString::fromStdString(object.at("access_token").get<std::string>()));
    QCOMPARE(answer.accountId, QStringLiteral("ab12"));
}

TAVRINE_TEST_MAIN(TestApiRecords, QCoreApplication)
#include "tst_api_records.moc"
