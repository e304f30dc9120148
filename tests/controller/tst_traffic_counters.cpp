// UPLOAD and DOWNLOAD come from the tunnel's own network interface. The stand-in tunnel
// client creates a real TUN device when it has the right to; traffic sent into it must
// show up in the statistics, and nothing else may.

#include "test_environment.h"

#include "controller_fixture.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHostAddress>
#include <QUdpSocket>
#include <QtTest>

#include <unistd.h>

using namespace std::chrono_literals;
using tavrine::VPNState;
using tavrine::test::ControllerFixture;

namespace {

// Link-local addresses: packets to the peer go into the TUN device and nowhere else.
const QHostAddress kTunnelPeer(QStringLiteral("169.254.211.2"));
constexpr int kDatagrams = 100;
constexpr int kPayloadBytes = 1000;
constexpr int kIpv4UdpHeaderBytes = 28;

} // namespace

class TestTrafficCounters : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (::geteuid() != 0 || !QFileInfo(QStringLiteral("/dev/net/tun")).isWritable())
            QSKIP("creating a TUN device needs root and /dev/net/tun; the counters cannot be exercised here");
        qputenv("USQUE_STANDIN_TUN", "1");
        qputenv("USQUE_STANDIN_REQUIRE_TUN", "1");
        qputenv("USQUE_STANDIN_TUN_NAME", "tvrnstat%d");
        qputenv("USQUE_STANDIN_TUN_ADDRESS", "169.254.211.1");
        qputenv("USQUE_STANDIN_TUN_PEER", kTunnelPeer.toString().toUtf8());
    }

    void uploadCountsWhatWasSent()
    {
        ControllerFixture fixture(true);
        tavrine::test::waitFor(fixture.vpn->connect());
        QCOMPARE(fixture.vpn->state(), VPNState::connected);

        // Quiet tunnel: the counters do not move.
        QTRY_VERIFY(fixture.vpn->stats().duration >= 400ms);
        QCOMPARE(fixture.vpn->stats().bytesSent, 0);
        QCOMPARE(fixture.vpn->stats().bytesReceived, 0);

        QUdpSocket socket;
        const QByteArray payload(kPayloadBytes, 'x');
        for (int i = 0; i < kDatagrams; ++i)
            QCOMPARE(socket.writeDatagram(payload, kTunnelPeer, 9), qint64(kPayloadBytes));
        const qint64 expected = qint64(kDatagrams) * (kPayloadBytes + kIpv4UdpHeaderBytes);
        QTRY_VERIFY2(fixture.vpn->stats().bytesSent >= expected,
                     qPrintable(QString::number(fixture.vpn->stats().bytesSent)));
        QCOMPARE(fixture.vpn->stats().formattedSent().endsWith(QLatin1String(" KB")), true);
        tavrine::test::waitFor(fixture.vpn->disconnect());
        QCOMPARE(fixture.vpn->stats(), tavrine::ConnectionStats::zero);
    }
};

TAVRINE_TEST_MAIN(TestTrafficCounters, QCoreApplication)
#include "tst_traffic_counters.moc"
