/*
 * Looks up, adds and removes kernel routes over a netlink routing socket. Each public call builds
 * one request in a fixed buffer, opens its own socket, sends the request and waits for the
 * matching answer, so calls share no state. Additions and removals go through the same builder,
 * which checks the route and tags it with our protocol number. Kernel error numbers then become
 * results: a route already present on adding, or already absent on removing, counts as unchanged
 * rather than failed.
 */
#include "platform/routes.h"

#include <QtEndian>

#include <cerrno>
#include <cstring>

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace tavrine::platform {

namespace {

// The routing protocol number our routes carry: none of the numbers iproute2 knows by name
// (/etc/iproute2/rt_protos), so no routing daemon or network manager uses it.
constexpr unsigned char kRouteProtocol = 116;

// The kernel answers a routing request at once; this only bounds a wait that never should be long.
constexpr time_t kAnswerTimeoutSeconds = 5;

// Room for one received datagram; recv() would cut off anything longer.
constexpr size_t kAnswerBytes = 16384;

// Sent as raw bytes from the start of the header, so the order of the fields is the wire format.
// At most three attributes are added here: for IPv6 a destination and a gateway of 20 bytes each
// and an interface index of 8, 48 of the 256 bytes.
struct Request
{
    nlmsghdr header;
    rtmsg route;
    char attributes[256];
};

// Writes the attribute at the aligned end of the message and moves nlmsg_len past it, so nlmsg_len
// must already cover the header and rtmsg. With an IPv4 address the message grows from 28 bytes to
// 36: 4 for the attribute header and 4 for the address. The space left is not checked, so a caller
// adding more must enlarge the buffer.
void appendAttribute(Request &request, unsigned short type, const void *data, size_t size)
{
    auto *attribute = reinterpret_cast<rtattr *>(reinterpret_cast<char *>(&request) + NLMSG_ALIGN(request.header.nlmsg_len));
    attribute->rta_type = type;
    attribute->rta_len = RTA_LENGTH(size);
    std::memcpy(RTA_DATA(attribute), data, size);
    request.header.nlmsg_len = NLMSG_ALIGN(request.header.nlmsg_len) + RTA_ALIGN(attribute->rta_len);
}

// An address with a scope, such as fe80::1%eth0, is refused because the attribute carries only the
// address bytes and the scope would be lost.
bool isFamilyAddress(const QHostAddress &address)
{
    const auto protocol = address.protocol();
    return (protocol == QAbstractSocket::IPv4Protocol || protocol == QAbstractSocket::IPv6Protocol)
        && address.scopeId().isEmpty();
}

// Anything that is not IPv6, even a null address, yields AF_INET, so validity has to be decided by
// isFamilyAddress().
int familyOf(const QHostAddress &address)
{
    return address.protocol() == QAbstractSocket::IPv6Protocol ? AF_INET6 : AF_INET;
}

void appendAddress(Request &request, unsigned short type, const QHostAddress &address)
{
    if (familyOf(address) == AF_INET6) {
        const auto bytes = address.toIPv6Address();
        appendAttribute(request, type, bytes.c, sizeof bytes.c);
    } else {
        // Qt gives the IPv4 address as a number in host order, while the kernel expects network
        // order.
        const quint32 networkOrder = qToBigEndian(address.toIPv4Address());
        appendAttribute(request, type, &networkOrder, sizeof networkOrder);
    }
}

// Gives a null address when the payload size does not fit the family, so a malformed or unexpected
// attribute is never read past its end.
QHostAddress addressFrom(const rtattr *attribute, int family)
{
    const auto size = RTA_PAYLOAD(attribute);
    if (family == AF_INET6 && size == 16)
        return QHostAddress(static_cast<const quint8 *>(RTA_DATA(attribute)));
    if (family == AF_INET && size == 4) {
        quint32 networkOrder = 0;
        std::memcpy(&networkOrder, RTA_DATA(attribute), 4);
        return QHostAddress(qFromBigEndian(networkOrder));
    }
    return {};
}

QString interfaceName(int index)
{
    char name[IF_NAMESIZE] = {};
    return ::if_indextoname(unsigned(index), name) ? QString::fromLocal8Bit(name) : QString();
}

// One request, one answer: the route message a look-up asks for, or the kernel's
// acknowledgement (0 or a negative error number) for a change.
class RoutingSocket
{
public:
    RoutingSocket()
    {
        m_fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
        if (m_fd < 0) {
            // A constructor cannot return the error, so it is kept for exchange() to report.
            m_openError = errno;
            return;
        }
        const timeval timeout{kAnswerTimeoutSeconds, 0};
        ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    }
    ~RoutingSocket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    RoutingSocket(const RoutingSocket &) = delete;
    RoutingSocket &operator=(const RoutingSocket &) = delete;

    // 0 when the answer is in `answer` (a route message, or an acknowledgement of success);
    // otherwise the error number.
    int exchange(Request &request, QByteArray &answer)
    {
        if (m_fd < 0)
            return m_openError;
        // The number comes back in the answer and ties it to this request; a late answer to an
        // earlier one is skipped below.
        request.header.nlmsg_seq = ++m_sequence;
        // The port id stays zero, which addresses the kernel itself.
        sockaddr_nl kernel = {};
        kernel.nl_family = AF_NETLINK;
        if (::sendto(m_fd, &request, request.header.nlmsg_len, 0, reinterpret_cast<sockaddr *>(&kernel), sizeof kernel) < 0)
            return errno;
        answer.resize(kAnswerBytes);
        // Keeps receiving until a message with our sequence number arrives or recv() fails. The
        // receive timeout shows up as EAGAIN and is reported as ETIMEDOUT; it bounds each recv(),
        // not the whole loop.
        for (;;) {
            const auto size = ::recv(m_fd, answer.data(), size_t(answer.size()), 0);
            if (size < 0)
                return errno == EAGAIN ? ETIMEDOUT : errno;
            auto remaining = int(size);
            for (auto *message = reinterpret_cast<nlmsghdr *>(answer.data()); NLMSG_OK(message, remaining);
                 message = NLMSG_NEXT(message, remaining)) {
                if (message->nlmsg_seq != request.header.nlmsg_seq)
                    continue; // not the answer to this request
                if (message->nlmsg_type == NLMSG_ERROR) {
                    // The kernel sends negative error numbers and zero for an acknowledgement, so
                    // -17 becomes 17 (EEXIST) and 0 stays success.
                    const auto *error = static_cast<const nlmsgerr *>(NLMSG_DATA(message));
                    return -error->error;
                }
                // Cuts the buffer down to the matching message, so the caller can read its header
                // from the first byte.
                const auto offset = reinterpret_cast<char *>(message) - answer.data();
                answer = answer.mid(offset, message->nlmsg_len);
                return 0;
            }
        }
    }

private:
    int m_fd = -1;
    int m_openError = 0;
    quint32 m_sequence = 0;
};

RouteChangeResult failure(const QString &text)
{
    return {RouteChange::failed, text};
}

// A route request with everything the route names, tagged as ours.
std::optional<Request> routeRequest(unsigned short type, const Route &route, QString &error)
{
    // The prefix must be in range before it is narrowed to an unsigned char further down: 0 to 32
    // for IPv4, 0 to 128 for IPv6.
    const int maxPrefix = familyOf(route.network) == AF_INET6 ? 128 : 32;
    if (!isFamilyAddress(route.network) || route.prefixLength < 0 || route.prefixLength > maxPrefix) {
        error = QStringLiteral("not a route: ") + route.text();
        return std::nullopt;
    }
    Request request = {};
    request.header.nlmsg_len = NLMSG_LENGTH(sizeof(rtmsg));
    request.header.nlmsg_type = type;
    // A successful change has no answer of its own, so without NLM_F_ACK exchange() would wait
    // until it timed out.
    request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_ACK;
    if (type == RTM_NEWROUTE)
        request.header.nlmsg_flags |= NLM_F_CREATE | NLM_F_EXCL; // never replace someone else's route
    request.route.rtm_family = static_cast<unsigned char>(familyOf(route.network));
    request.route.rtm_dst_len = static_cast<unsigned char>(route.prefixLength);
    request.route.rtm_table = RT_TABLE_MAIN;
    // On a removal the kernel matches this number too, so a route to the same network set up by
    // another program is left alone.
    request.route.rtm_protocol = kRouteProtocol;
    if (route.unreachable) {
        request.route.rtm_type = RTN_UNREACHABLE;
        request.route.rtm_scope = RT_SCOPE_UNIVERSE;
    } else {
        // As `ip route` does: a removal matches any scope and type, an addition states them.
        request.route.rtm_type = type == RTM_NEWROUTE ? RTN_UNICAST : RTN_UNSPEC;
        if (type == RTM_DELROUTE)
            request.route.rtm_scope = RT_SCOPE_NOWHERE;
        else
            request.route.rtm_scope = route.gateway.isNull() ? RT_SCOPE_LINK : RT_SCOPE_UNIVERSE;
    }
    appendAddress(request, RTA_DST, route.network);
    if (!route.unreachable) {
        if (!route.gateway.isNull()) {
            if (!isFamilyAddress(route.gateway) || familyOf(route.gateway) != familyOf(route.network)) {
                error = QStringLiteral("not a route: ") + route.text();
                return std::nullopt;
            }
            appendAddress(request, RTA_GATEWAY, route.gateway);
        }
        // The kernel knows interfaces by index, and zero means that no interface has this name
        // now.
        const int index = int(::if_nametoindex(route.interfaceName.toLocal8Bit().constData()));
        if (index == 0) {
            error = QStringLiteral("no interface ") + route.interfaceName;
            return std::nullopt;
        }
        appendAttribute(request, RTA_OIF, &index, sizeof index);
    }
    return request;
}

} // namespace

std::optional<RouteLookup> lookUpRoute(const QHostAddress &destination)
{
    if (!isFamilyAddress(destination))
        return std::nullopt;
    Request request = {};
    request.header.nlmsg_len = NLMSG_LENGTH(sizeof(rtmsg));
    request.header.nlmsg_type = RTM_GETROUTE;
    // No acknowledgement is requested, because the route message is itself the answer.
    request.header.nlmsg_flags = NLM_F_REQUEST;
    const int family = familyOf(destination);
    request.route.rtm_family = static_cast<unsigned char>(family);
    // The full prefix length asks about this single address, not a network.
    request.route.rtm_dst_len = family == AF_INET6 ? 128 : 32;
    appendAddress(request, RTA_DST, destination);

    RoutingSocket socket;
    QByteArray answer;
    if (socket.exchange(request, answer) != 0) // ENETUNREACH and the like: no route at all
        return std::nullopt;
    const auto *message = reinterpret_cast<const nlmsghdr *>(answer.constData());
    if (message->nlmsg_type != RTM_NEWROUTE)
        return std::nullopt;
    const auto *route = static_cast<const rtmsg *>(NLMSG_DATA(message));
    RouteLookup lookup;
    int length = int(RTM_PAYLOAD(message));
    for (auto *attribute = RTM_RTA(route); RTA_OK(attribute, length); attribute = RTA_NEXT(attribute, length)) {
        if (attribute->rta_type == RTA_OIF && RTA_PAYLOAD(attribute) == sizeof(int)) {
            int index = 0;
            std::memcpy(&index, RTA_DATA(attribute), sizeof index);
            lookup.interfaceName = interfaceName(index);
        } else if (attribute->rta_type == RTA_GATEWAY) {
            // Stays null for a directly connected destination, whose answer has no gateway
            // attribute.
            lookup.gateway = addressFrom(attribute, family);
        }
    }
    // The interface may have vanished since the kernel answered, which leaves its name empty; that
    // counts as no route.
    if (lookup.interfaceName.isEmpty())
        return std::nullopt;
    return lookup;
}

RouteChangeResult addRoute(const Route &route)
{
    QString error;
    auto request = routeRequest(RTM_NEWROUTE, route, error);
    if (!request)
        return failure(error);
    RoutingSocket socket;
    QByteArray answer;
    const int result = socket.exchange(*request, answer);
    if (result == 0)
        return {RouteChange::done, {}};
    if (result == EEXIST)
        return {RouteChange::unchanged, {}}; // the very route is there already, not ours
    return failure(route.text() + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(result)));
}

RouteChangeResult removeRoute(const Route &route)
{
    QString error;
    auto request = routeRequest(RTM_DELROUTE, route, error);
    // The builder fails alike for a malformed route and a missing interface, so the interface is
    // checked again here to tell the two apart.
    if (!request) {
        // Its interface is gone, and the kernel took the interface's routes with it.
        if (!route.unreachable && ::if_nametoindex(route.interfaceName.toLocal8Bit().constData()) == 0
            && isFamilyAddress(route.network))
            return {RouteChange::unchanged, {}};
        return failure(error);
    }
    RoutingSocket socket;
    QByteArray answer;
    const int result = socket.exchange(*request, answer);
    if (result == 0)
        return {RouteChange::done, {}};
    // ESRCH means no such route exists and ENODEV that the interface went away after its index was
    // read. Either way nothing is left to remove, so repeating a removal is no failure.
    if (result == ESRCH || result == ENODEV)
        return {RouteChange::unchanged, {}};
    return failure(route.text() + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(result)));
}

} // namespace tavrine::platform
