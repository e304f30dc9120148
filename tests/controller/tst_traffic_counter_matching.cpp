// How the traffic counter finds the tunnel's interface, against real TUN devices that the test
// makes itself (root only): one that appears only after the start counts as done is found at a
// later read, and one the client names is taken by that name even though it existed before.

#include "test_environment.h"

#include "services/traffic_counter.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QtTest>

#include <cstring>
#include <fcntl.h>
#include <linux/if.h>
#include <linux/if_tun.h>
#include <sys/ioctl.h>
#include <unistd.h>

using tavrine::TrafficCounter;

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

    // The Wintun driver may bring the adapter up only after the grace on its first use.
    void interfaceThatAppearsLateIsFoundAtALaterRead()
    {
        TrafficCounter counter;
        counter.noteInterfacesBeforeStart();
        counter.attachAfterStart();
        QCOMPARE(counter.tunnelInterface(), std::nullopt);
        QCOMPARE(counter.read().sent, 0);

        TunDevice late("tvrnlate0");
        QVERIFY(late.isOpen());
        counter.read();
        QCOMPARE(counter.tunnelInterface(), std::optional(QStringLiteral("tvrnlate0")));
        counter.reset();
        QCOMPARE(counter.tunnelInterface(), std::nullopt);
    }

    // A client that reuses its adapter (Windows: "usque") names it; newness does not matter then,
    // and another new interface is not taken for it.
    void interfaceNamedByTheClientIsTakenByName()
    {
        TunDevice named("tvrnnamed0");
        QVERIFY(named.isOpen());
        TrafficCounter counter;
        counter.noteInterfacesBeforeStart();
        TunDevice other("tvrnother0");
        QVERIFY(other.isOpen());
        counter.attachAfterStart(QStringLiteral("tvrnnamed0"));
        QCOMPARE(counter.tunnelInterface(), std::optional(QStringLiteral("tvrnnamed0")));
    }

    // A named adapter that is not there yet is still to come (the controller looks again for a
    // bounded time before it routes); a missing new interface without a name is not.
    void namedInterfaceNotThereYetIsExpectedAndFoundByLookingAgain()
    {
        TrafficCounter counter;
        counter.noteInterfacesBeforeStart();
        counter.attachAfterStart();
        QVERIFY(!counter.expectsNamedInterface()); // Linux names no adapter of its own

        counter.noteInterfacesBeforeStart();
        counter.attachAfterStart(QStringLiteral("tvrnwait0"));
        QVERIFY(counter.expectsNamedInterface());
        QCOMPARE(counter.tunnelInterface(), std::nullopt);
        counter.lookAgain();
        QCOMPARE(counter.tunnelInterface(), std::nullopt);

        TunDevice other("tvrnother1"); // new, but not the one named
        QVERIFY(other.isOpen());
        counter.lookAgain();
        QCOMPARE(counter.tunnelInterface(), std::nullopt);
        TunDevice late("tvrnwait0");
        QVERIFY(late.isOpen());
        counter.lookAgain();
        QCOMPARE(counter.tunnelInterface(), std::optional(QStringLiteral("tvrnwait0")));
    }
};

TAVRINE_TEST_MAIN(TestTrafficCounterMatching, QCoreApplication)
#include "tst_traffic_counter_matching.moc"
