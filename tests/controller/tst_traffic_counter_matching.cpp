// How the traffic counter finds the tunnel's interface, against real TUN devices that the test
// makes itself (root only, in a network namespace of its own): the device the client holds
// open is the tunnel, and an interface that merely appears meanwhile is not; one the client
// names is taken by that name, also when it appears only after the start counts as done.

#include "network_lab.h"
#include "test_environment.h"

#include "services/tunnel/traffic_counter.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QScopeGuard>
#include <QtTest>

#include <cstring>
#include <fcntl.h>
#include <linux/if.h>
#include <linux/if_tun.h>
#include <sys/ioctl.h>
#include <unistd.h>

using tavrine::TrafficCounter;
using tavrine::test::NetworkLab;

namespace {

// A TUN device that lives as long as this object: the kernel removes it with the last handle.
class TunDevice
{
public:
    explicit TunDevice(const char *name)
    {
        m_fd = ::open("/dev/net/tun", O_RDWR | O_CLOEXEC);
        if (m_fd < 0)
            return;
        ifreq request{};
        request.ifr_flags = IFF_TUN | IFF_NO_PI;
        std::strncpy(request.ifr_name, name, IFNAMSIZ - 1);
        if (::ioctl(m_fd, TUNSETIFF, &request) < 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~TunDevice()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    TunDevice(const TunDevice &) = delete;
    TunDevice &operator=(const TunDevice &) = delete;
    bool isOpen() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

} // namespace

class TestTrafficCounterMatching : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (::geteuid() != 0 || !QFileInfo(QStringLiteral("/dev/net/tun")).isWritable())
            QSKIP("making a TUN device needs root and /dev/net/tun; the matching cannot be exercised here");
    }

    // A container's bridge or a USB adapter that appears while the client starts is not the
    // tunnel: only the device the client's process holds is. (This process plays the client.)
    void tunnelIsTheDeviceTheClientHolds()
    {
        QCOMPARE(NetworkLab::runIp(QStringLiteral("link add tvrnforeign0 type veth peer name tvrnforeign1").split(u' ')),
                 QString());
        const auto removeForeign = qScopeGuard([] {
            NetworkLab::runIp({QStringLiteral("link"), QStringLiteral("del"), QStringLiteral("tvrnforeign0")});
        });
        TrafficCounter counter;
        counter.attachAfterStart(QCoreApplication::applicationPid());
        QCOMPARE(counter.tunnelInterface(), std::nullopt); // nothing held yet: no guess
        QVERIFY(!counter.expectsNamedInterface());         // Linux names no adapter of its own

        TunDevice held("tvrnheld0");
        QVERIFY(held.isOpen());
        counter.attachAfterStart(QCoreApplication::applicationPid());
        QCOMPARE(counter.tunnelInterface(), std::optional(QStringLiteral("tvrnheld0")));
        QCOMPARE(counter.read().sent, 0);
    }

    // After a restart of the app the client's device is identified afresh; the earlier run's
    // baseline only counts on the same device.
    void resumedCounterKeepsTheBaselineOnlyForTheSameDevice()
    {
        TunDevice held("tvrnheld1");
        QVERIFY(held.isOpen());
        TrafficCounter counter;
        counter.resume(QCoreApplication::applicationPid(), QStringLiteral("tvrnheld1"), {-1000, -2000});
        QCOMPARE(counter.tunnelInterface(), std::optional(QStringLiteral("tvrnheld1")));
        QCOMPARE(counter.baseline().sent, -1000);
        counter.resume(QCoreApplication::applicationPid(), QStringLiteral("tvrngone0"), {-1000, -2000});
        QCOMPARE(counter.tunnelInterface(), std::optional(QStringLiteral("tvrnheld1")));
        QVERIFY(counter.baseline().sent >= 0);
    }

    // A client that reuses its adapter (Windows: "usque") names it: the adapter of that name is
    // taken, also one that comes only after the start counts as done (the controller looks
    // again for a bounded time before it routes), and no other.
    void interfaceNamedByTheClientIsTakenByName()
    {
        TrafficCounter counter;
        counter.attachAfterStart(QCoreApplication::applicationPid(), QStringLiteral("tvrnwait0"));
        QVERIFY(counter.expectsNamedInterface());
        QCOMPARE(counter.tunnelInterface(), std::nullopt);

        TunDevice other("tvrnother1"); // new and held, but not the one named
        QVERIFY(other.isOpen());
        counter.lookAgain();
        QCOMPARE(counter.tunnelInterface(), std::nullopt);
        TunDevice late("tvrnwait0");
        QVERIFY(late.isOpen());
        counter.lookAgain();
        QCOMPARE(counter.tunnelInterface(), std::optional(QStringLiteral("tvrnwait0")));
        counter.reset();
        QCOMPARE(counter.tunnelInterface(), std::nullopt);
    }
};

TAVRINE_TEST_MAIN(TestTrafficCounterMatching, QCoreApplication)
#include "tst_traffic_counter_matching.moc"
