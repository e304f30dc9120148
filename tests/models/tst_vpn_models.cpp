// Display texts and serialisation of the connection records.

#include "test_environment.h"

#include "models/vpn_models.h"

#include <QtTest>

using namespace std::chrono_literals;
using tavrine::ConnectionStats;

class TestVpnModels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void byteTexts_data()
    {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("text");
        QTest::addRow("zero") << qint64(0) << QStringLiteral("0 B");
        QTest::addRow("last byte count") << qint64(1023) << QStringLiteral("1023 B");
        QTest::addRow("first kilobyte") << qint64(1024) << QStringLiteral("1.0 KB");
        QTest::addRow("rounds to nearest tenth") << qint64(1587) << QStringLiteral("1.5 KB");
        QTest::addRow("unit decided by the raw count") << qint64(1048575) << QStringLiteral("1024.0 KB");
        QTest::addRow("first megabyte") << qint64(1048576) << QStringLiteral("1.0 MB");
        QTest::addRow("last megabyte count") << qint64(1073741823) << QStringLiteral("1024.0 MB");
        QTest::addRow("gigabytes with two places") << qint64(1073741824) << QStringLiteral("1.00 GB");
        QTest::addRow("terabyte stays in gigabytes") << qint64(1099511627776) << QStringLiteral("1024.00 GB");
    }

    void byteTexts()
    {
        QFETCH(qint64, count);
        QFETCH(QString, text);
        const ConnectionStats stats{count, count, 0us};
        QCOMPARE(stats.formattedSent(), text);
        QCOMPARE(stats.formattedReceived(), text);
    }

    void durationTexts_data()
    {
        QTest::addColumn<qint64>("microseconds");
        QTest::addColumn<QString>("text");
        QTest::addRow("zero") << qint64(0) << QStringLiteral("00:00:00");
        QTest::addRow("fraction of a second drops") << qint64(999999) << QStringLiteral("00:00:00");
        QTest::addRow("65 seconds") << qint64(65'000'000) << QStringLiteral("00:01:05");
        QTest::addRow("just under an hour") << qint64(3599'000'000) << QStringLiteral("00:59:59");
        QTest::addRow("one hour") << qint64(3600'000'000) << QStringLiteral("01:00:00");
        QTest::addRow("hours not wrapped at a day") << qint64(25LL * 3600'000'000) << QStringLiteral("25:00:00");
        QTest::addRow("three-digit hours") << qint64(100LL * 3600'000'000) << QStringLiteral("100:00:00");
    }

    void durationTexts()
    {
        QFETCH(qint64, microseconds);
        QFETCH(QString, text);
        const ConnectionStats stats{0, 0, std::chrono::microseconds(microseconds)};
        QCOMPARE(stats.formattedDuration(), text);
    }

    void zeroStats()
    {
        QCOMPARE(ConnectionStats::zero.formattedSent(), QStringLiteral("0 B"));
        QCOMPARE(ConnectionStats::zero.formattedDuration(), QStringLiteral("00:00:00"));
    }

    void serverConfigJsonKeepsOrderAndTypes()
    {
        tavrine::ServerConfig server{QStringLiteral("us-east"), QStringLiteral("US East"), QStringLiteral("United States"),
                                     QStringLiteral("US"), QStringLiteral("engage.example"), 2408,
                                     QStringLiteral("k"), QStringLiteral("162.159.192.1/32"), QStringLiteral("1.1.1.1"),
                                     0, 40.0, -74.006};
        const auto json = server.toJson();
        QCOMPARE(QString::fromStdString(json.dump()),
                 QStringLiteral(R"({"id":"us-east","name":"US East","country":"United States","countryCode":"US",)"
                                R"("endpoint":"engage.example","port":2408,"publicKey":"k","ipAddress":"162.159.192.1/32",)"
                                R"("dns":"1.1.1.1","sortOrder":0,"latitude":40.0,"longitude":-74.006})"));
        QVERIFY(json["port"].is_number_integer());
        QVERIFY(json["latitude"].is_number_float()); // a whole-number latitude stays a real
    }

    void stateTexts()
    {
        QCOMPARE(tavrine::vpnStateText(tavrine::VPNState::connected), QStringLiteral("VPNState.connected"));
        QCOMPARE(tavrine::vpnStateText(tavrine::VPNState::disconnecting), QStringLiteral("VPNState.disconnecting"));
    }
};

TAVRINE_TEST_MAIN(TestVpnModels, QCoreApplication)
#include "tst_vpn_models.moc"
