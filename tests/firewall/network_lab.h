#pragma once

// A small network of the test's own, for tests that change a firewall: this process moves into
// a network namespace of its own (so nothing it does reaches the machine's network), and a
// second namespace, the lab's "internet", sits behind two veth links — the physical link and a
// link that stands in for the tunnel. The internet side holds documentation-range addresses
// and listeners that count what reaches them. Everything is removed when the lab ends, also
// when a test fails; the own namespace ends with the process.

#include <QFile>
#include <QHash>
#include <QHostAddress>
#include <QNetworkDatagram>
#include <QProcess>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>

#include <fcntl.h>
#include <memory>
#include <optional>
#include <netinet/icmp6.h>
#include <netinet/in.h>
#include <netinet/ip_icmp.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavrine::test {

inline std::optional<ino_t> networkNamespaceOf(const char *path)
{
    struct stat info{};
    if (::stat(path, &info) != 0)
        return std::nullopt;
    return info.st_ino;
}

// The namespace this process started in (the machine's, as far as the test can know),
// recorded when it leaves it.
inline std::optional<ino_t> &startingNetworkNamespace()
{
    static std::optional<ino_t> inode;
    return inode;
}

// True unless this process runs in a network namespace of its own: one it entered itself,
// and not PID 1's where that can be seen (a sandbox may hide PID 1's namespace).
inline bool inInitialNetworkNamespace()
{
    const auto own = networkNamespaceOf("/proc/self/ns/net");
    const auto start = startingNetworkNamespace();
    if (!own || !start || *own == *start)
        return true;
    const auto machine = networkNamespaceOf("/proc/1/ns/net");
    return machine && *machine == *own;
}

inline bool runCommand(const QString &program, const QStringList &arguments, QString *error = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    constexpr int kCommandMs = 10000; // `ip` answers in milliseconds; this is a hang
    const bool done = process.waitForFinished(kCommandMs) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
    if (!done && error)
        *error = program + QLatin1Char(' ') + arguments.join(QLatin1Char(' ')) + QStringLiteral(": ")
            + QString::fromUtf8(process.readAllStandardError()).trimmed() + process.errorString();
    return done;
}

// Moves this process into a fresh network namespace with loopback up. Root only; call it in
// main() before any thread or socket exists. Returns an empty text on success.
inline QString enterOwnNetworkNamespace()
{
    startingNetworkNamespace() = networkNamespaceOf("/proc/self/ns/net");
    if (::unshare(CLONE_NEWNET) != 0)
        return QStringLiteral("unshare(CLONE_NEWNET) failed: ") + QString::fromLocal8Bit(strerror(errno));
    QString error;
    if (!runCommand(QStringLiteral("ip"), {QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("lo"),
                                          QStringLiteral("up")},
                    &error))
        return error;
    return {};
}

// What the lab's internet side saw.
struct Arrivals
{
    int udp = 0;
    int tcp = 0;
    int icmp = 0;
    int dns = 0;
    int peer = 0;

    int total() const { return udp + tcp + icmp + dns + peer; }
};

class NetworkLab
{
public:
    // The names and addresses of the lab (documentation ranges only).
    static constexpr const char *kPhysicalLink = "vlab0";
    static constexpr const char *kTunnelLink = "tvrnlab0";
    static constexpr quint16 kUdpPort = 4000;
    static constexpr quint16 kTcpPort = 4001;
    static constexpr quint16 kPeerPort = 4443;
    static constexpr quint16 kDnsPort = 53;

    // One family's destinations on the internet side.
    struct Destinations
    {
        QHostAddress site;     // an ordinary host out there
        QHostAddress resolver; // somebody else's DNS server
        QHostAddress peer;     // the tunnel client's peer
        QHostAddress viaTunnel; // reached only through the tunnel link
    };

    static Destinations destinations(bool ipv6)
    {
        if (ipv6)
            return {QHostAddress(QStringLiteral("2001:db8:80::80")), QHostAddress(QStringLiteral("2001:db8:53::53")),
                    QHostAddress(QStringLiteral("2001:db8:7::7")), QHostAddress(QStringLiteral("2001:db8:200::200"))};
        return {QHostAddress(QStringLiteral("203.0.113.80")), QHostAddress(QStringLiteral("203.0.113.53")),
                QHostAddress(QStringLiteral("198.51.100.7")), QHostAddress(QStringLiteral("203.0.113.200"))};
    }

    NetworkLab()
        : m_internet(QStringLiteral("tvlab%1").arg(::getpid()))
    {
    }

    ~NetworkLab()
    {
        m_listeners.clear();
        for (const int fd : m_icmpFds)
            ::close(fd);
        // The veth links go with the namespace; nothing of the lab runs inside it.
        if (m_made)
            runCommand(QStringLiteral("ip"), {QStringLiteral("netns"), QStringLiteral("del"), m_internet});
    }

    NetworkLab(const NetworkLab &) = delete;
    NetworkLab &operator=(const NetworkLab &) = delete;

    // Builds the lab; an empty text on success.
    QString setUp()
    {
        QString error;
        if (!ip({"netns", "add", m_internet}, &error))
            return error;
        m_made = true;
        const QString in = m_internet;
        const QList<QStringList> steps{
            {"link", "add", kPhysicalLink, "type", "veth", "peer", "name", "vlabnet0", "netns", in},
            {"link", "add", kTunnelLink, "type", "veth", "peer", "name", "vlabnet1", "netns", in},
            {"addr", "add", "192.0.2.1/25", "dev", kPhysicalLink},
            {"addr", "add", "2001:db8:a::1/64", "dev", kPhysicalLink, "nodad"},
            {"addr", "add", "192.0.2.129/25", "dev", kTunnelLink},
            {"addr", "add", "2001:db8:b::1/64", "dev", kTunnelLink, "nodad"},
            {"link", "set", kPhysicalLink, "up"},
            {"link", "set", kTunnelLink, "up"},
            {"route", "add", "default", "via", "192.0.2.2", "dev", kPhysicalLink},
            {"-6", "route", "add", "default", "via", "2001:db8:a::2", "dev", kPhysicalLink},
            {"route", "add", "203.0.113.200/32", "via", "192.0.2.130", "dev", kTunnelLink},
            {"-6", "route", "add", "2001:db8:200::200/128", "via", "2001:db8:b::2", "dev", kTunnelLink},
            {"-n", in, "link", "set", "lo", "up"},
            {"-n", in, "addr", "add", "192.0.2.2/25", "dev", "vlabnet0"},
            {"-n", in, "addr", "add", "2001:db8:a::2/64", "dev", "vlabnet0", "nodad"},
            {"-n", in, "addr", "add", "192.0.2.130/25", "dev", "vlabnet1"},
            {"-n", in, "addr", "add", "2001:db8:b::2/64", "dev", "vlabnet1", "nodad"},
            {"-n", in, "link", "set", "vlabnet0", "up"},
            {"-n", in, "link", "set", "vlabnet1", "up"},
        };
        for (const auto &step : steps) {
            if (!ip(step, &error))
                return error;
        }
        for (const bool ipv6 : {false, true}) {
            const auto to = destinations(ipv6);
            for (const auto &address : {to.site, to.resolver, to.peer, to.viaTunnel}) {
                QStringList step{"-n", in, "addr", "add", address.toString() + (ipv6 ? "/128" : "/32"), "dev", "lo"};
                if (ipv6)
                    step << "nodad";
                if (!ip(step, &error))
                    return error;
            }
        }
        return listenInside();
    }

    // What has reached the internet side at `destination` since the lab was made.
    Arrivals arrivalsAt(const QHostAddress &destination) const { return m_arrivals.value(destination.toString()); }

private:
    bool ip(const QStringList &arguments, QString *error) { return runCommand(QStringLiteral("ip"), arguments, error); }

    // Opens the listeners inside the internet namespace: a socket keeps the namespace it was
    // made in, so this thread steps in, makes them, and steps back out.
    QString listenInside()
    {
        const int own = ::open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC);
        const int inside = ::open(QFile::encodeName(QStringLiteral("/run/netns/") + m_internet).constData(),
                                  O_RDONLY | O_CLOEXEC);
        if (own < 0 || inside < 0 || ::setns(inside, CLONE_NEWNET) != 0) {
            ::close(own);
            ::close(inside);
            return QStringLiteral("cannot enter the lab's internet namespace");
        }
        QString error;
        for (const bool ipv6 : {false, true}) {
            const auto to = destinations(ipv6);
            for (const auto &address : {to.site, to.viaTunnel}) {
                error += listenUdp(address, kUdpPort, &Arrivals::udp);
                error += listenTcp(address);
            }
            error += listenUdp(to.resolver, kDnsPort, &Arrivals::dns);
            error += listenUdp(to.peer, kPeerPort, &Arrivals::peer, true);
            error += listenIcmp(ipv6);
        }
        const bool back = ::setns(own, CLONE_NEWNET) == 0;
        ::close(own);
        ::close(inside);
        if (!back)
            qFatal("cannot return to the test's own network namespace");
        return error;
    }

    // With `answer`, every datagram goes back to its sender, as a peer answers its client.
    QString listenUdp(const QHostAddress &address, quint16 port, int Arrivals::*counter, bool answer = false)
    {
        auto socket = std::make_shared<QUdpSocket>();
        if (!socket->bind(address, port))
            return QStringLiteral("UDP %1:%2: %3; ").arg(address.toString()).arg(port).arg(socket->errorString());
        const auto key = address.toString();
        QObject::connect(socket.get(), &QUdpSocket::readyRead, [this, socket = socket.get(), key, counter, answer] {
            while (socket->hasPendingDatagrams()) {
                const auto datagram = socket->receiveDatagram();
                ++(m_arrivals[key].*counter);
                // From the bound address itself (a reply made by QNetworkDatagram::makeReply
                // names the arrival interface, and IPv4 then answers from that link's address).
                if (answer)
                    socket->writeDatagram(datagram.data(), datagram.senderAddress(), quint16(datagram.senderPort()));
            }
        });
        m_listeners.push_back(socket);
        return {};
    }

    QString listenTcp(const QHostAddress &address)
    {
        auto server = std::make_shared<QTcpServer>();
        if (!server->listen(address, kTcpPort))
            return QStringLiteral("TCP %1: %2; ").arg(address.toString(), server->errorString());
        const auto key = address.toString();
        QObject::connect(server.get(), &QTcpServer::newConnection, [this, server = server.get(), key] {
            while (auto *connection = server->nextPendingConnection()) {
                connection->deleteLater();
                ++m_arrivals[key].tcp;
            }
        });
        m_listeners.push_back(server);
        return {};
    }

    // A raw socket sees a copy of every echo request the namespace receives.
    QString listenIcmp(bool ipv6)
    {
        const int fd = ::socket(ipv6 ? AF_INET6 : AF_INET, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC,
                                ipv6 ? IPPROTO_ICMPV6 : IPPROTO_ICMP);
        if (fd < 0)
            return QStringLiteral("raw ICMP socket: %1; ").arg(QString::fromLocal8Bit(strerror(errno)));
        auto notifier = std::make_shared<QSocketNotifier>(fd, QSocketNotifier::Read);
        QObject::connect(notifier.get(), &QSocketNotifier::activated, [this, fd, ipv6] {
            unsigned char packet[2048];
            sockaddr_in6 from{};
            socklen_t length = sizeof from;
            ssize_t size = 0;
            while ((size = ::recvfrom(fd, packet, sizeof packet, 0, reinterpret_cast<sockaddr *>(&from), &length)) > 0) {
                // IPv4 raw sockets hand over the IP header too; IPv6 ones start at ICMPv6.
                const std::size_t offset = ipv6 ? 0 : std::size_t(packet[0] & 0x0f) * 4;
                if (std::size_t(size) <= offset)
                    continue;
                const bool echoRequest = packet[offset] == (ipv6 ? ICMP6_ECHO_REQUEST : ICMP_ECHO);
                if (!echoRequest)
                    continue;
                QHostAddress destination;
                if (!ipv6) {
                    quint32 raw = 0;
                    std::memcpy(&raw, packet + 16, 4);
                    destination = QHostAddress(ntohl(raw));
                } else {
                    destination = destinations(true).site; // echo probes go to the site alone
                }
                ++m_arrivals[destination.toString()].icmp;
                length = sizeof from;
            }
        });
        m_icmpFds.push_back(fd);
        m_listeners.push_back(notifier);
        return {};
    }

    QString m_internet;
    bool m_made = false;
    std::vector<std::shared_ptr<QObject>> m_listeners;
    std::vector<int> m_icmpFds;
    QHash<QString, Arrivals> m_arrivals;
};

} // namespace tavrine::test
