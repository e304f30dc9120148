/*
 * Builds a small network around the test process and measures what leaves it. A helper process
 * holds the far side in a network namespace of its own, joined to this one by veth links; build()
 * starts it, waits for its "ready", then sets addresses and routes on the near side. Probes are
 * sent straight from this process, and whether they got through is read from the helper's packet
 * counts, which ask() fetches as one line out, one line back. Setup failures end up as text in
 * m_error, and the destructor takes down links and helper.
 */
#include "network_lab.h"

#include "network_guard.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QUdpSocket>
#include <QtCore/qtestsupport_core.h>

#include <algorithm>

#include <netinet/icmp6.h>
#include <netinet/in.h>
#include <netinet/ip_icmp.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace tavrine::test {

namespace {

const QString kInternetLink = u"lab1"_s;
const QString kInternetTunnelLink = u"lab2"_s;
constexpr int kHelperTimeoutMs = 10000;      // starting the helper and building its side
constexpr int kAnswerTimeoutMs = 5000;       // one question to the helper
constexpr int kIpTimeoutMs = 10000;          // one `ip` command

// Only the listed directories are searched, not PATH, so the result doesn't depend on the
// environment. Empty when the program is in none of them.
QString ipProgram()
{
    return QStandardPaths::findExecutable(u"ip"_s, {u"/usr/sbin"_s, u"/sbin"_s, u"/usr/bin"_s, u"/bin"_s});
}

// The family picks the prefix, so one call serves a mixed list: with 25 and 64 an IPv4 address
// gets "/25" and an IPv6 one "/64"; 32 and 128 name a single host.
QString withPrefix(const QHostAddress &address, int v4Prefix, int v6Prefix)
{
    const bool v6 = address.protocol() == QAbstractSocket::IPv6Protocol;
    return address.toString() + u'/' + QString::number(v6 ? v6Prefix : v4Prefix);
}

// The one's-complement sum of RFC 1071, for the ICMPv4 header (the kernel fills in ICMPv6's).
quint16 internetChecksum(const unsigned char *data, size_t size)
{
    // Words are added high byte first into 32 bits, so the carries gather in the upper half. The
    // echo request below gives 0x0800 + 0x7a00 + 0x0001 = 0x8201, whose complement 0x7dfe is the
    // checksum.
    quint32 sum = 0;
    for (size_t i = 0; i + 1 < size; i += 2)
        sum += quint32(data[i] << 8 | data[i + 1]);
    if (size % 2)
        sum += quint32(data[size - 1] << 8);
    // A fold can carry again, hence the loop: 0x1ffff becomes 0x10000, and then 1.
    while (sum >> 16)
        sum = (sum & 0xffff) + (sum >> 16);
    return quint16(~sum);
}

// Sends one ping without waiting for a reply. If the raw socket can't be opened, nothing is sent
// and nothing is reported.
void sendEchoRequest(const QHostAddress &destination)
{
    const bool v6 = destination.protocol() == QAbstractSocket::IPv6Protocol;
    const int protocol = v6 ? int(IPPROTO_ICMPV6) : int(IPPROTO_ICMP);
    const int socket = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_RAW | SOCK_CLOEXEC, protocol);
    if (socket < 0)
        return;
    // Eight bytes of header and eight of payload, all zero at first. The checksum field (bytes 2
    // and 3) has to be zero while the sum is taken.
    unsigned char message[16] = {};
    message[0] = v6 ? ICMP6_ECHO_REQUEST : ICMP_ECHO;
    message[4] = 0x7a; // identifier
    message[7] = 1;    // sequence
    if (!v6) {
        const auto checksum = internetChecksum(message, sizeof message);
        message[2] = char(checksum >> 8);
        message[3] = char(checksum & 0xff);
    }
    if (v6) {
        sockaddr_in6 to = {};
        to.sin6_family = AF_INET6;
        const auto bytes = destination.toIPv6Address();
        std::copy(std::begin(bytes.c), std::end(bytes.c), to.sin6_addr.s6_addr);
        ::sendto(socket, message, sizeof message, 0, reinterpret_cast<sockaddr *>(&to), sizeof to);
    } else {
        sockaddr_in to = {};
        to.sin_family = AF_INET;
        // toIPv4Address() gives the number in host order, so it needs htonl; the IPv6 bytes above
        // are already in network order and are copied as they are.
        to.sin_addr.s_addr = htonl(destination.toIPv4Address());
        ::sendto(socket, message, sizeof message, 0, reinterpret_cast<sockaddr *>(&to), sizeof to);
    }
    ::close(socket);
}

// A standard query for the A record of example.org.
QByteArray dnsQuery()
{
    QByteArray query = QByteArray::fromHex("7a7a01000001000000000000");
    // Each label follows its length, and a zero ends the name. The size is given (1 + 7 + 1 + 3 +
    // 1 = 13) because the embedded zero would otherwise be lost. The literals are split so that
    // the "e" of "example" isn't read as another hex digit of \x07.
    query += QByteArray("\x07" "example" "\x03" "org" "\x00", 13);
    query += QByteArray::fromHex("00010001");
    return query;
}

// Starts TCP connection attempts and waits, bounded, until each has connected or failed.
void tryConnections(const QList<std::pair<QHostAddress, quint16>> &endpoints)
{
    // All attempts start before the wait, so they share one time limit instead of adding up. The
    // sockets live until the function returns, which ends attempts still pending.
    std::vector<std::unique_ptr<QTcpSocket>> sockets;
    for (const auto &[destination, port] : endpoints) {
        sockets.push_back(std::make_unique<QTcpSocket>());
        sockets.back()->connectToHost(destination, port);
    }
    // A probe still pending at the limit was swallowed on the way; that is an answer too.
    [[maybe_unused]] const bool allAnswered = QTest::qWaitFor(
        [&sockets] {
            // connectToHost() leaves the unconnected state at once, so finding it here means that
            // the attempt failed, or that the connection was made and has already been closed by
            // the helper. Either way it is over.
            return std::all_of(sockets.begin(), sockets.end(), [](const auto &socket) {
                return socket->state() == QAbstractSocket::ConnectedState
                    || socket->state() == QAbstractSocket::UnconnectedState;
            });
        },
        int(lab::kProbeTimeout.count()));
}

} // namespace

// These words are the first half of the keys in the helper's counts, so they have to stay the same
// as the ones it uses.
QString probeName(Probe kind)
{
    switch (kind) {
    case Probe::tcp:
        return u"tcp"_s;
    case Probe::udp:
        return u"udp"_s;
    case Probe::icmp:
        return u"icmp"_s;
    case Probe::dns:
        return u"dns"_s;
    }
    return {};
}

std::optional<QString> NetworkLab::unavailableReason()
{
    if (::geteuid() != 0)
        return u"the network lab makes network namespaces and sends raw packets, which needs root"_s;
    // Building the lab adds addresses and default routes to the namespace this process is in, so
    // this has to be ruled out before build() runs.
    if (inMachineNetworkNamespace())
        return u"the network lab is built only in a network namespace of the test's own "
               u"(run the test through ctest or tests/support/own-network.sh), never in the machine's"_s;
    if (ipProgram().isEmpty())
        return u"iproute2's ip is not installed (tools/setup.sh installs it)"_s;
    if (!QFileInfo::exists(QStringLiteral(TAVRINE_TEST_INTERNET_HOST)))
        return u"the internet helper " TAVRINE_TEST_INTERNET_HOST " is not built"_s;
    return std::nullopt;
}

// When the lab can't be built here, build() is never called, m_internet stays null and the
// destructor has nothing to undo.
NetworkLab::NetworkLab(TunnelStandIn tunnel)
{
    if (const auto reason = unavailableReason())
        m_error = *reason;
    else
        m_error = build(tunnel);
}

NetworkLab::~NetworkLab()
{
    if (!m_internet)
        return;
    // The link goes first, and with it every route over it, at once: a namespace ends in the
    // background, which would leave them for a moment after the test.
    runIp({u"link"_s, u"delete"_s, lab::kClientLink});
    // The tunnel link is missing when the lab was built without it or the build stopped early.
    // Deleting one end of a veth pair removes the other end too.
    if (QFileInfo::exists(u"/sys/class/net/"_s + lab::kTunnelLink))
        runIp({u"link"_s, u"delete"_s, lab::kTunnelLink});
    // End of input asks the helper to leave; a kill makes sure. Its namespace goes with it.
    m_internet->closeWriteChannel();
    if (!m_internet->waitForFinished(kAnswerTimeoutMs)) {
        m_internet->kill();
        m_internet->waitForFinished(kAnswerTimeoutMs);
    }
}

// Returns an empty string on success, else the reason. A failure after the helper has started
// leaves m_internet set, so the destructor still cleans up.
QString NetworkLab::build(TunnelStandIn tunnel)
{
    const bool withTunnel = tunnel == TunnelStandIn::with;
    m_internet = std::make_unique<QProcess>();
    // The helper's error output goes to the test's own, which keeps its standard output to the
    // protocol lines read here.
    m_internet->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The order matters: the helper puts each address on the link named last before it, so the
    // addresses of the first link must come before the second "--link". The process ID tells it
    // whose namespace gets the client ends.
    QStringList arguments{u"--client-pid"_s, QString::number(::getpid()), u"--link"_s, kInternetLink,
                          u"--client-link"_s, lab::kClientLink};
    for (const auto &address : {lab::kGatewayV4, lab::kGatewayV6, lab::kResolverV4, lab::kResolverV6})
        arguments << u"--address"_s << withPrefix(address, 25, 64);
    if (withTunnel) {
        arguments << u"--link"_s << kInternetTunnelLink << u"--client-link"_s << lab::kTunnelLink;
        for (const auto &address : {lab::kTunnelGatewayV4, lab::kTunnelGatewayV6})
            arguments << u"--address"_s << withPrefix(address, 25, 64);
        for (const auto &host : {lab::kTunnelHostV4, lab::kTunnelHostV6})
            arguments << u"--host"_s << host.toString();
    }
    for (const auto &host : {lab::kFarHostV4, lab::kFarHostV6, lab::kPeerV4, lab::kPeerV6})
        arguments << u"--host"_s << host.toString();
    m_internet->start(QStringLiteral(TAVRINE_TEST_INTERNET_HOST), arguments);
    if (!m_internet->waitForStarted(kHelperTimeoutMs))
        return u"the internet helper did not start: "_s + m_internet->errorString();
    QByteArray line;
    // One deadline covers the whole wait, however many reads a line takes. The loop also ends when
    // the helper exits, and its last "error: ..." line is then still there to be read.
    const QDeadlineTimer deadline(kHelperTimeoutMs);
    while (!m_internet->canReadLine() && !deadline.hasExpired() && m_internet->state() == QProcess::Running)
        m_internet->waitForReadyRead(int(deadline.remainingTime()));
    line = m_internet->readLine().trimmed();
    if (line != "ready")
        return u"the internet helper failed: "_s + QString::fromUtf8(line.isEmpty() ? "no answer" : line);

    // IPv6 addresses usable at once, without duplicate address detection first.
    for (const auto &link : {lab::kClientLink, lab::kTunnelLink}) {
        QFile dad(u"/proc/sys/net/ipv6/conf/%1/accept_dad"_s.arg(link));
        // Without the tunnel link its setting doesn't exist; the open fails and the link is passed
        // over.
        if (dad.open(QIODevice::WriteOnly))
            dad.write("0");
    }
    // Run in this order: a route through a gateway is refused while its link is down, so the
    // routes come after "up".
    QList<QStringList> steps{
        {u"address"_s, u"add"_s, withPrefix(lab::kClientV4, 25, 64), u"dev"_s, lab::kClientLink},
        {u"address"_s, u"add"_s, withPrefix(lab::kClientV6, 25, 64), u"dev"_s, lab::kClientLink, u"nodad"_s},
        {u"link"_s, u"set"_s, lab::kClientLink, u"up"_s},
        {u"-4"_s, u"route"_s, u"add"_s, u"default"_s, u"via"_s, lab::kGatewayV4.toString(), u"dev"_s, lab::kClientLink},
        {u"-6"_s, u"route"_s, u"add"_s, u"default"_s, u"via"_s, lab::kGatewayV6.toString(), u"dev"_s, lab::kClientLink},
    };
    // The routes to the tunnel hosts cover a single address each (/32 and /128). The longest
    // prefix wins, so they take precedence over the default routes, and other far traffic keeps to
    // the client link.
    if (withTunnel) {
        steps += QList<QStringList>{
            {u"address"_s, u"add"_s, withPrefix(lab::kTunnelClientV4, 25, 64), u"dev"_s, lab::kTunnelLink},
            {u"address"_s, u"add"_s, withPrefix(lab::kTunnelClientV6, 25, 64), u"dev"_s, lab::kTunnelLink, u"nodad"_s},
            {u"link"_s, u"set"_s, lab::kTunnelLink, u"up"_s},
            {u"route"_s, u"add"_s, withPrefix(lab::kTunnelHostV4, 32, 128), u"via"_s, lab::kTunnelGatewayV4.toString(),
             u"dev"_s, lab::kTunnelLink},
            {u"route"_s, u"add"_s, withPrefix(lab::kTunnelHostV6, 32, 128), u"via"_s, lab::kTunnelGatewayV6.toString(),
             u"dev"_s, lab::kTunnelLink},
        };
    }
    for (const auto &step : steps) {
        if (const auto error = runIp(step); !error.isEmpty())
            return error;
    }
    return {};
}

// The helper answers each command with exactly one line, so a question is finished before the next
// is asked. Gives nullopt when the helper isn't running or no full line comes in time.
std::optional<QByteArray> NetworkLab::ask(const QByteArray &command)
{
    if (!m_internet || m_internet->state() != QProcess::Running)
        return std::nullopt;
    m_internet->write(command + '\n');
    const QDeadlineTimer deadline(kAnswerTimeoutMs);
    while (!m_internet->canReadLine() && !deadline.hasExpired())
        m_internet->waitForReadyRead(int(deadline.remainingTime()));
    if (!m_internet->canReadLine())
        return std::nullopt;
    return m_internet->readLine().trimmed();
}

QHash<QString, int> NetworkLab::allArrivals()
{
    QHash<QString, int> counts;
    const auto answer = ask("counts");
    if (!answer)
        return counts;
    const auto object = QJsonDocument::fromJson(*answer).object();
    for (auto it = object.begin(); it != object.end(); ++it)
        counts.insert(it.key(), it.value().toInt());
    return counts;
}

// Both sides spell the address with QHostAddress::toString(), so the key matches the helper's. A
// key that isn't there counts as 0.
int NetworkLab::arrivals(Probe kind, const QHostAddress &destination)
{
    return allArrivals().value(probeName(kind) + u' ' + destination.toString());
}

int NetworkLab::arrivalsTo(const QHostAddress &destination)
{
    int total = 0;
    const auto counts = allArrivals();
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        // Everything after the first space is the address: "dns X" gives "X". The helper files a
        // packet under one kind only, so the sum counts none twice.
        if (it.key().section(u' ', 1) == destination.toString())
            total += it.value();
    }
    return total;
}

bool NetworkLab::dialFromInternet(const QHostAddress &address, quint16 port)
{
    // An optional without a value never equals "connected", so a missing answer gives false. The
    // helper gives up dialling after 1500 ms, well within the 5000 ms that ask() waits.
    return ask("dial " + address.toString().toLatin1() + ' ' + QByteArray::number(port)) == QByteArray("connected");
}

bool NetworkLab::resetArrivals()
{
    return ask("reset") == QByteArray("ok");
}

void NetworkLab::sendProbes(const QHostAddress &destination)
{
    sendProbes({{Probe::udp, destination}, {Probe::icmp, destination}, {Probe::dns, destination},
                {Probe::tcp, destination}});
}

void NetworkLab::sendProbe(Probe kind, const QHostAddress &destination)
{
    sendProbes({{kind, destination}});
}

// Datagrams and pings leave inside the loop, while TCP attempts are gathered and made together at
// the end, so several dropped ones cost one probe timeout, not one each.
void NetworkLab::sendProbes(const QList<std::pair<Probe, QHostAddress>> &probes)
{
    QList<std::pair<QHostAddress, quint16>> connections;
    for (const auto &[kind, destination] : probes) {
        switch (kind) {
        case Probe::tcp:
            connections.append({destination, lab::kServicePort});
            break;
        case Probe::udp:
            QUdpSocket().writeDatagram(QByteArray("probe"), destination, lab::kServicePort);
            break;
        case Probe::icmp:
            sendEchoRequest(destination);
            break;
        case Probe::dns: // a resolver is asked over UDP, and over TCP for a long answer
            QUdpSocket().writeDatagram(dnsQuery(), destination, lab::kDnsPort);
            connections.append({destination, lab::kDnsPort});
            break;
        }
    }
    if (!connections.isEmpty())
        tryConnections(connections);
}

QStringList NetworkLab::routeTable()
{
    // The families are asked for separately because ip shows only IPv4 routes by default. A failed
    // call leaves a marker entry, so it can't pass for an empty table, and sorting lets two
    // snapshots be compared whatever order ip listed them in.
    QStringList routes;
    for (const auto &family : {u"-4"_s, u"-6"_s}) {
        QProcess ip;
        ip.start(ipProgram(), {u"-j"_s, family, u"route"_s, u"show"_s, u"table"_s, u"all"_s});
        if (!ip.waitForFinished(kIpTimeoutMs) || ip.exitCode() != 0) {
            routes.append(u"(ip route show failed)"_s);
            continue;
        }
        const auto entries = QJsonDocument::fromJson(ip.readAllStandardOutput()).array();
        for (const auto &entry : entries)
            routes.append(QString::fromUtf8(QJsonDocument(entry.toObject()).toJson(QJsonDocument::Compact)));
    }
    routes.sort();
    return routes;
}

// Asks the kernel which interface it would choose for this destination now, without sending
// anything. Empty when the command fails, as it does when there is no route.
QString NetworkLab::routeDevice(const QHostAddress &destination)
{
    QProcess ip;
    ip.start(ipProgram(), {u"-j"_s, u"route"_s, u"get"_s, destination.toString()});
    if (!ip.waitForFinished(kIpTimeoutMs) || ip.exitCode() != 0)
        return {};
    const auto entries = QJsonDocument::fromJson(ip.readAllStandardOutput()).array();
    return entries.isEmpty() ? QString() : entries.first().toObject().value(u"dev"_s).toString();
}

qint64 NetworkLab::interfaceStatistic(const QString &interfaceName, const QString &counter)
{
    QFile file(u"/sys/class/net/%1/statistics/%2"_s.arg(interfaceName, counter));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    // A failed conversion yields 0, which would look like a real count; the flag turns it into -1,
    // the same answer as for an interface or counter that doesn't exist.
    bool ok = false;
    const auto value = file.readAll().trimmed().toLongLong(&ok);
    return ok ? value : -1;
}

// An empty result means success. The channels are merged so that what ip writes to its error
// output becomes part of the returned message.
QString NetworkLab::runIp(const QStringList &arguments)
{
    QProcess ip;
    ip.setProcessChannelMode(QProcess::MergedChannels);
    ip.start(ipProgram(), arguments);
    if (!ip.waitForFinished(kIpTimeoutMs))
        return u"ip "_s + arguments.join(u' ') + u": did not finish"_s;
    if (ip.exitStatus() != QProcess::NormalExit || ip.exitCode() != 0)
        return u"ip "_s + arguments.join(u' ') + u": "_s + QString::fromUtf8(ip.readAll()).trimmed();
    return {};
}

} // namespace tavrine::test
