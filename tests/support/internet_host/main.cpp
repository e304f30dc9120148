// The "internet" of the network tests (tests/support/network_lab.h): a process that moves
// itself into a network namespace of its own, links that namespace to the client's with veth
// pairs, holds the addresses the tests send to, answers TCP, UDP and DNS there, and counts
// every packet that arrives over the links. The namespace lives exactly as long as this
// process, and this process no longer than its parent: nothing outlives a test.
//
//   tavrine-test-internet --client-pid PID (--link NAME --client-link NAME [--address CIDR]...)...
//                         [--host ADDRESS]...
//
// Each --link is this side of a veth pair, its --client-link the side put into the network
// namespace of process PID; each --address goes on this side of the link named last before it
// (with its prefix), --host on loopback (the far hosts of the internet). Lines on standard output: "ready" once all is in
// place, or "error: ..." before exiting. Commands on standard input, one a line: "counts"
// answers one JSON object {"<kind> <destination>": packets}, "reset" zeroes them and answers
// "ok", "dial ADDRESS PORT" tries a TCP connection from out here to the client's side and
// answers "connected" or "not connected" (within kDialTimeoutMs). End of input ends the process.
//
// Kinds: "tcp" (connection attempts: SYN without ACK), "udp" (datagrams), "icmp" (echo
// requests, IPv4 and IPv6), "dns" (TCP connection attempts and UDP datagrams to port 53).
// Answers come from the address they were sent to, as a real host's would.

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkDatagram>
#include <QProcess>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>

#include <algorithm>
#include <cstdio>
#include <memory>

#include <arpa/inet.h>
#include <linux/if_packet.h>
#include <net/ethernet.h>
#include <net/if.h>
#include <netinet/icmp6.h>
#include <netinet/ip.h>
#include <netinet/ip6.h>
#include <netinet/ip_icmp.h>
#include <netinet/tcp.h>
#include <netinet/udp.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

constexpr quint16 kDnsPort = 53;
constexpr quint16 kServicePort = 443; // TCP for the web, UDP as QUIC would use it
constexpr int kCommandTimeoutMs = 10000;
// A connection that the client's side lets in is made within milliseconds in a namespace.
constexpr int kDialTimeoutMs = 1500;
constexpr size_t kPacketBytes = 65536;

void say(const QByteArray &line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

[[noreturn]] void fail(const QString &why)
{
    say("error: " + why.toUtf8());
    std::exit(1);
}

struct Link
{
    QString name;
    QString clientName;
    QStringList addresses;
};

struct Options
{
    qint64 clientPid = 0;
    QList<Link> links;
    QStringList hosts;
};

Options parseOptions(const QStringList &arguments)
{
    Options options;
    for (qsizetype i = 1; i + 1 < arguments.size(); i += 2) {
        const auto &name = arguments[i];
        const auto &value = arguments[i + 1];
        if (name == "--client-pid"_L1)
            options.clientPid = value.toLongLong();
        else if (name == "--link"_L1)
            options.links.append({value, {}, {}});
        else if (name == "--client-link"_L1 && !options.links.isEmpty())
            options.links.last().clientName = value;
        else if (name == "--address"_L1 && !options.links.isEmpty())
            options.links.last().addresses.append(value);
        else if (name == "--host"_L1)
            options.hosts.append(value);
        else
            fail(u"unknown option "_s + name);
    }
    const bool linksNamed = std::all_of(options.links.cbegin(), options.links.cend(),
                                        [](const Link &link) { return !link.clientName.isEmpty(); });
    if (arguments.size() % 2 == 0 || options.clientPid <= 0 || options.links.isEmpty() || !linksNamed)
        fail(u"usage: --client-pid PID (--link NAME --client-link NAME [--address CIDR]...)... [--host ADDRESS]..."_s);
    return options;
}

void runIp(const QStringList &arguments)
{
    static const QString ip = QStandardPaths::findExecutable(u"ip"_s, {u"/usr/sbin"_s, u"/sbin"_s, u"/usr/bin"_s, u"/bin"_s});
    if (ip.isEmpty())
        fail(u"ip (iproute2) not found"_s);
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(ip, arguments);
    if (!process.waitForFinished(kCommandTimeoutMs) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        fail(u"ip "_s + arguments.join(u' ') + u": "_s + QString::fromUtf8(process.readAll()).trimmed());
}

// Addresses come up at once instead of after duplicate detection.
void skipDuplicateAddressDetection()
{
    for (const char *path : {"/proc/sys/net/ipv6/conf/default/accept_dad", "/proc/sys/net/ipv6/conf/all/accept_dad"}) {
        QFile setting(QString::fromLatin1(path));
        if (setting.open(QIODevice::WriteOnly))
            setting.write("0");
    }
}

void buildNetwork(const Options &options)
{
    skipDuplicateAddressDetection();
    runIp({u"link"_s, u"set"_s, u"lo"_s, u"up"_s});
    for (const auto &link : options.links) {
        runIp({u"link"_s, u"add"_s, link.name, u"type"_s, u"veth"_s, u"peer"_s, u"name"_s, link.clientName,
               u"netns"_s, QString::number(options.clientPid)});
        for (const auto &address : link.addresses) {
            QStringList arguments{u"address"_s, u"add"_s, address, u"dev"_s, link.name};
            if (address.contains(u':'))
                arguments.append(u"nodad"_s);
            runIp(arguments);
        }
        runIp({u"link"_s, u"set"_s, link.name, u"up"_s});
    }
    for (const auto &host : options.hosts) {
        const bool v6 = host.contains(u':');
        runIp({u"address"_s, u"add"_s, host + (v6 ? u"/128"_s : u"/32"_s), u"dev"_s, u"lo"_s});
    }
}

// Counts the packets that come in over the links (every interface but loopback), by kind and
// destination address.
class ArrivalCounter
{
public:
    ArrivalCounter()
    {
        m_socket = ::socket(AF_PACKET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, htons(ETH_P_ALL));
        if (m_socket < 0)
            fail(u"packet socket: "_s + QString::fromLocal8Bit(strerror(errno)));
        sockaddr_ll address = {};
        address.sll_family = AF_PACKET;
        address.sll_protocol = htons(ETH_P_ALL);
        m_loopback = int(if_nametoindex("lo"));
        if (::bind(m_socket, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
            fail(u"packet socket: "_s + QString::fromLocal8Bit(strerror(errno)));
        m_notifier = std::make_unique<QSocketNotifier>(m_socket, QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { drain(); });
    }

    ~ArrivalCounter() { ::close(m_socket); }

    // Everything the kernel has queued is counted before the answer, so a packet that has
    // crossed the link before the question is always in it.
    QJsonObject counts()
    {
        drain();
        QJsonObject object;
        for (auto it = m_counts.cbegin(); it != m_counts.cend(); ++it)
            object.insert(it.key(), it.value());
        return object;
    }

    void reset()
    {
        drain();
        m_counts.clear();
    }

private:
    void drain()
    {
        unsigned char packet[kPacketBytes];
        for (;;) {
            sockaddr_ll from = {};
            socklen_t fromLength = sizeof from;
            const auto size = ::recvfrom(m_socket, packet, sizeof packet, 0, reinterpret_cast<sockaddr *>(&from), &fromLength);
            if (size <= 0)
                return;
            if (from.sll_pkttype == PACKET_OUTGOING || from.sll_ifindex == m_loopback)
                continue;
            if (ntohs(from.sll_protocol) == ETH_P_IP)
                countIpv4(packet, size_t(size));
            else if (ntohs(from.sll_protocol) == ETH_P_IPV6)
                countIpv6(packet, size_t(size));
        }
    }

    void countIpv4(const unsigned char *packet, size_t size)
    {
        if (size < sizeof(iphdr))
            return;
        const auto *header = reinterpret_cast<const iphdr *>(packet);
        const size_t headerBytes = size_t(header->ihl) * 4;
        if (headerBytes < sizeof(iphdr) || size < headerBytes)
            return;
        const QHostAddress destination(ntohl(header->daddr));
        count(header->protocol, destination, packet + headerBytes, size - headerBytes);
    }

    void countIpv6(const unsigned char *packet, size_t size)
    {
        if (size < sizeof(ip6_hdr))
            return;
        const auto *header = reinterpret_cast<const ip6_hdr *>(packet);
        const QHostAddress destination(reinterpret_cast<const quint8 *>(&header->ip6_dst));
        count(header->ip6_nxt, destination, packet + sizeof(ip6_hdr), size - sizeof(ip6_hdr));
    }

    void count(int protocol, const QHostAddress &destination, const unsigned char *payload, size_t size)
    {
        QString kind;
        if (protocol == IPPROTO_TCP && size >= sizeof(tcphdr)) {
            const auto *tcp = reinterpret_cast<const tcphdr *>(payload);
            if (!tcp->syn || tcp->ack)
                return;
            kind = ntohs(tcp->dest) == kDnsPort ? u"dns"_s : u"tcp"_s;
        } else if (protocol == IPPROTO_UDP && size >= sizeof(udphdr)) {
            kind = ntohs(reinterpret_cast<const udphdr *>(payload)->dest) == kDnsPort ? u"dns"_s : u"udp"_s;
        } else if (protocol == IPPROTO_ICMP && size >= 1 && payload[0] == ICMP_ECHO) {
            kind = u"icmp"_s;
        } else if (protocol == IPPROTO_ICMPV6 && size >= 1 && payload[0] == ICMP6_ECHO_REQUEST) {
            kind = u"icmp"_s;
        } else {
            return;
        }
        ++m_counts[kind + u' ' + destination.toString()];
    }

    int m_socket = -1;
    int m_loopback = 0;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QHash<QString, int> m_counts;
};

// Accepts TCP connections and lets them close; answers every UDP datagram with itself, and a
// DNS query with "refused" so a resolver gives up at once instead of waiting.
class Services
{
public:
    Services()
    {
        for (const quint16 port : {kServicePort, kDnsPort}) {
            auto server = std::make_unique<QTcpServer>();
            if (!server->listen(QHostAddress::Any, port))
                fail(u"TCP listener: "_s + server->errorString());
            QObject::connect(server.get(), &QTcpServer::newConnection, server.get(), [s = server.get()] {
                while (auto *connection = s->nextPendingConnection()) {
                    QObject::connect(connection, &QTcpSocket::disconnected, connection, &QObject::deleteLater);
                    connection->disconnectFromHost();
                }
            });
            m_tcp.push_back(std::move(server));

            auto socket = std::make_unique<QUdpSocket>();
            if (!socket->bind(QHostAddress::Any, port))
                fail(u"UDP listener: "_s + socket->errorString());
            QObject::connect(socket.get(), &QUdpSocket::readyRead, socket.get(), [s = socket.get(), port] {
                while (s->hasPendingDatagrams()) {
                    const auto received = s->receiveDatagram();
                    auto data = received.data();
                    if (port == kDnsPort && data.size() >= 4) {
                        data[2] = char(data[2] | 0x80);             // a response
                        data[3] = char((data[3] & 0xf0) | 0x05);    // REFUSED
                    }
                    // From the address the datagram was sent to: a client (and a firewall that
                    // lets only its peer's answers in) takes an answer from elsewhere for none.
                    QNetworkDatagram answer(data, received.senderAddress(), quint16(received.senderPort()));
                    if (!received.destinationAddress().isNull())
                        answer.setSender(received.destinationAddress(), port);
                    s->writeDatagram(answer);
                }
            });
            m_udp.push_back(std::move(socket));
        }
    }

private:
    std::vector<std::unique_ptr<QTcpServer>> m_tcp;
    std::vector<std::unique_ptr<QUdpSocket>> m_udp;
};

} // namespace

int main(int argc, char *argv[])
{
    // Before anything else runs, so that every socket and child is made in the new namespace.
    const pid_t parent = ::getppid();
    if (::unshare(CLONE_NEWNET) != 0) {
        say("error: unshare(CLONE_NEWNET): " + QByteArray(strerror(errno)) + " (needs root)");
        return 1;
    }
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent)
        return 1; // the test ended while this was starting

    QCoreApplication app(argc, argv);
    const auto options = parseOptions(app.arguments());
    buildNetwork(options);
    ArrivalCounter counter;
    Services services;

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[256];
        const auto size = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (size <= 0) {
            QCoreApplication::quit();
            return;
        }
        pending.append(buffer, size);
        for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            const auto command = pending.left(end).trimmed();
            pending.remove(0, end + 1);
            if (command == "counts")
                say(QJsonDocument(counter.counts()).toJson(QJsonDocument::Compact));
            else if (command == "reset") {
                counter.reset();
                say("ok");
            } else if (const auto words = command.split(' '); words.size() == 3 && words[0] == "dial") {
                QTcpSocket socket;
                socket.connectToHost(QHostAddress(QString::fromLatin1(words[1])), words[2].toUShort());
                say(socket.waitForConnected(kDialTimeoutMs) ? "connected" : "not connected");
            } else {
                say("error: unknown command " + command);
            }
        }
    });
    say("ready");
    return app.exec();
}
