/*
 * Creates a Linux TUN interface, configures it and throws away what is routed into it. open() gets
 * a descriptor from /dev/net/tun, has the kernel make the interface, and passes the kernel's reply
 * with the final name to configureInterface(). A notifier on the descriptor then drains packets,
 * which needs a running event loop. The descriptor keeps the interface alive, so failures after it
 * is opened go through close(), which also removes a half-configured device.
 */
#include "tun_device.h"

#include <QFile>
#include <QSocketNotifier>

#ifdef Q_OS_LINUX
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/if.h>
#include <linux/if_tun.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

// Defined here, where QSocketNotifier is a complete type, because the unique_ptr member needs that
// to destroy it.
TunDevice::TunDevice() = default;

TunDevice::~TunDevice()
{
    close();
}

#ifdef Q_OS_LINUX

namespace {

constexpr size_t kPacketBufferBytes = 65536; // larger than any TUN MTU

// Reads errno, so call it straight after the failing call, before anything else can change it.
QString systemError(const char* what)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
}

// Sets one IPv4 address of the interface via ioctl (SIOCSIFADDR or SIOCSIFDSTADDR).
QString setInterfaceAddress(int controlSocket, ifreq request, unsigned long command, const QString& address)
{
    sockaddr_in socketAddress = {};
    socketAddress.sin_family = AF_INET;
    if (::inet_pton(AF_INET, address.toLatin1().constData(), &socketAddress.sin_addr) != 1)
        return QStringLiteral("not an IPv4 address: %1").arg(address);
    std::memcpy(&request.ifr_addr, &socketAddress, sizeof socketAddress);
    if (::ioctl(controlSocket, command, &request) != 0)
        return systemError(command == SIOCSIFADDR ? "SIOCSIFADDR" : "SIOCSIFDSTADDR");
    return {};
}

// Without an IPv6 address the stand-in has no use for the kernel's IPv6 link-local
// chatter (router solicitations), which would otherwise count as traffic.
void disableIpv6(const char* interfaceName)
{
    // A failure is ignored: a kernel without IPv6 has no such entry and nothing to switch off.
    QFile setting(QStringLiteral("/proc/sys/net/ipv6/conf/%1/disable_ipv6").arg(QString::fromLocal8Bit(interfaceName)));
    if (setting.open(QIODevice::WriteOnly))
        setting.write("1");
}

// The kernel's in6_ifreq, whose header does not mix with the C library's.
struct Ipv6AddressRequest
{
    // The kernel reads this by layout: 16 bytes of address, then two 4-byte fields. Order and
    // sizes must stay.
    in6_addr address;
    quint32 prefixLength;
    int interfaceIndex;
};

QString setIpv6Address(const ifreq& named, const QString& address)
{
    Ipv6AddressRequest request = {};
    if (::inet_pton(AF_INET6, address.toLatin1().constData(), &request.address) != 1)
        return QStringLiteral("not an IPv6 address: %1").arg(address);
    // 128 covers the single address, so no wider subnet is claimed for the device.
    request.prefixLength = 128;
    const int controlSocket = ::socket(AF_INET6, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (controlSocket < 0)
        return systemError("socket");
    // For IPv6 the kernel wants the interface's index instead of its name, so the index is looked
    // up first.
    ifreq indexRequest = named;
    QString error;
    if (::ioctl(controlSocket, SIOCGIFINDEX, &indexRequest) != 0)
        error = systemError("SIOCGIFINDEX");
    request.interfaceIndex = indexRequest.ifr_ifindex;
    if (error.isEmpty() && ::ioctl(controlSocket, SIOCSIFADDR, &request) != 0)
        error = systemError("SIOCSIFADDR (IPv6)");
    ::close(controlSocket);
    return error;
}

QString configureInterface(const ifreq& named, const QString& address, const QString& peer, const QString& address6,
                           bool up)
{
    // Done before the interface comes up, so that IPv6 has no chance to start sending on it.
    if (address6.isEmpty())
        disableIpv6(named.ifr_name);
    const int controlSocket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (controlSocket < 0)
        return systemError("socket");
    QString error;
    if (!address.isEmpty())
        error = setInterfaceAddress(controlSocket, named, SIOCSIFADDR, address);
    // The peer follows the address because the kernel attaches it to one the interface already
    // has. Each step runs only while error is empty, which leaves a single path to closing the
    // socket.
    if (error.isEmpty() && !peer.isEmpty())
        error = setInterfaceAddress(controlSocket, named, SIOCSIFDSTADDR, peer);
    ifreq flags = named;
    if (error.isEmpty() && up && ::ioctl(controlSocket, SIOCGIFFLAGS, &flags) != 0)
        error = systemError("SIOCGIFFLAGS");
    // Added to the flags just read, so the others are kept. With up false neither ioctl runs and
    // this result is dropped.
    flags.ifr_flags |= IFF_UP | IFF_RUNNING;
    if (error.isEmpty() && up && ::ioctl(controlSocket, SIOCSIFFLAGS, &flags) != 0)
        error = systemError("SIOCSIFFLAGS");
    ::close(controlSocket);
    if (error.isEmpty() && !address6.isEmpty())
        error = setIpv6Address(named, address6);
    return error;
}

} // namespace

QString TunDevice::open(const QString& nameTemplate, const QString& address, const QString& peer,
                        const QString& address6, bool up)
{
    close();
    const QByteArray requestedName = nameTemplate.toLocal8Bit();
    // IFNAMSIZ includes the terminating zero, so 16 leaves room for 15 bytes.
    if (requestedName.size() >= IFNAMSIZ)
        return QStringLiteral("interface name too long: %1").arg(nameTemplate);

    // Non-blocking mode is what ends the loop in discardPendingPackets(); otherwise the read after
    // the last packet would stall the event loop.
    m_fd = ::open("/dev/net/tun", O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0)
        return systemError("/dev/net/tun");
    ifreq request = {};
    // IFF_TUN carries IP packets without Ethernet headers, and IFF_NO_PI drops the extra header
    // before each packet.
    request.ifr_flags = IFF_TUN | IFF_NO_PI;
    std::memcpy(request.ifr_name, requestedName.constData(), size_t(requestedName.size()));
    if (::ioctl(m_fd, TUNSETIFF, &request) != 0) {
        // The text is taken before close(), which may change errno.
        const QString error = systemError("TUNSETIFF");
        close();
        return error;
    }
    if (const QString error = configureInterface(request, address, peer, address6, up); !error.isEmpty()) {
        close();
        return error;
    }
    // The kernel has replaced the template by now, for example "tvrn%d" by "tvrn0".
    m_name = QString::fromLocal8Bit(request.ifr_name);
    m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { discardPendingPackets(); });
    return {};
}

void TunDevice::discardPendingPackets()
{
    char buffer[kPacketBufferBytes];
    // Each read takes one packet. The loop ends when the queue is empty and read() fails with
    // EAGAIN; packets left behind would fill the queue.
    while (::read(m_fd, buffer, sizeof buffer) > 0) {
    }
}

void TunDevice::close()
{
    // The notifier goes first, so it does not watch a closed descriptor. Repeated calls are
    // harmless, since m_fd is then -1.
    m_notifier.reset();
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_name.clear();
}

#else // no TUN on this system

QString TunDevice::open(const QString&, const QString&, const QString&, const QString&, bool)
{
    return u"TUN devices are not supported on this system"_s;
}

void TunDevice::discardPendingPackets() {}

// Still needed here because the destructor calls it; without a descriptor there is nothing to
// release.
void TunDevice::close() {}

#endif
