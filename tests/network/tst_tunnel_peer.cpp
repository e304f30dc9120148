// The tunnel client's peer addresses, read from the configuration file it writes at
// registration: where they sit, what a value may look like, and what is not an address.

#include "services/tunnel/tunnel_peer.h"
#include "test_environment.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QtTest>

class TestTunnelPeer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsPeers_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("peers");
        QTest::addRow("as the client writes it")
            << QByteArray(R"({"private_key":"k","endpoint_v4":"162.159.198.1","endpoint_v6":"2606:4700:103::",
                              "ipv4":"172.16.0.2","ipv6":"2606:4700:110::1"})")
            << QStringList{"162.159.198.1", "2606:4700:103::"};
        QTest::addRow("with the HTTP/2 fallback, IPv4 first, each once")
            << QByteArray(R"({"endpoint_v6":"2001:db8:3::1","endpoint_h2_v6":"2001:db8:3::2",
                              "endpoint_v4":"203.0.113.1","endpoint_h2_v4":"203.0.113.1"})")
            << QStringList{"203.0.113.1", "2001:db8:3::1", "2001:db8:3::2"};
        QTest::addRow("inside account")
            << QByteArray(R"({"account":{"private_key":"k","endpoint_v4":"203.0.113.1"},"endpoint_v4":"198.51.100.1"})")
            << QStringList{"203.0.113.1"};
        QTest::addRow("account null: the top level")
            << QByteArray(R"({"account":null,"endpoint_v4":"198.51.100.1"})") << QStringList{"198.51.100.1"};
        QTest::addRow("with ports")
            << QByteArray(R"({"endpoint_v4":"203.0.113.1:443","endpoint_v6":"[2001:db8:3::1]:443"})")
            << QStringList{"203.0.113.1", "2001:db8:3::1"};
        QTest::addRow("not addresses")
            << QByteArray(R"({"endpoint_v4":"engage.cloudflareclient.com","endpoint_v6":"","endpoint_h2_v4":42,
                              "endpoint_h2_v6":"127.0.0.1"})")
            << QStringList{};
        QTest::addRow("none written") << QByteArray(R"({"private_key":"k"})") << QStringList{};
        QTest::addRow("not JSON") << QByteArray("endpoint_v4=203.0.113.1") << QStringList{};
        QTest::addRow("not an object") << QByteArray(R"(["203.0.113.1"])") << QStringList{};
        QTest::addRow("account not an object") << QByteArray(R"({"account":"x","endpoint_v4":"203.0.113.1"})")
                                               << QStringList{};
        QTest::addRow("scoped or unspecified") << QByteArray(R"({"endpoint_v6":"fe80::1%eth0","endpoint_h2_v6":"::"})")
                                               << QStringList{};
    }

    void readsPeers()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, peers);
        QStringList read;
        for (const auto &address : tavrine::tunnelPeerAddresses(file))
            read.append(address.toString());
        QCOMPARE(read, peers);
    }

    void readsTheFile()
    {
        QTemporaryDir folder;
        const auto path = folder.filePath(QStringLiteral("usque.json"));
        QVERIFY(tavrine::tunnelPeerAddressesInFile(path).isEmpty());
        QFile config(path);
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write(R"({"endpoint_v4":"203.0.113.1"})");
        config.close();
        QCOMPARE(tavrine::tunnelPeerAddressesInFile(path), QList<QHostAddress>{QHostAddress(QStringLiteral("203.0.113.1"))});
    }
};

TAVRINE_TEST_MAIN(TestTunnelPeer, QCoreApplication)
#include "tst_tunnel_peer.moc"
