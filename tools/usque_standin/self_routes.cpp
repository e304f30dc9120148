/*
 * Keeps a tunnel's peers reachable from outside it while other traffic goes in. For each endpoint,
 * apply() asks the kernel for the current way, pins it with a host route, and then routes the
 * halves of the address space into the tunnel device. The lookups must come before the halves, or
 * the answer would be the tunnel itself. Added host routes are recorded in m_hostRoutes, and a
 * failed apply() and the destructor both undo them through removeHostRoutes().
 */
#include "self_routes.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace {

constexpr int kIpTimeoutMs = 10000;

struct IpResult
{
    bool ok = false;
    QByteArray output;
};

// Blocks for up to 10 s per command. Standard error is merged into the output so that failure()
// can show why ip refused; after a timeout, the QProcess destructor kills the command.
IpResult runIp(const QStringList& arguments)
{
    const QString ip = QStandardPaths::findExecutable(u"ip"_s, {u"/usr/sbin"_s, u"/sbin"_s, u"/usr/bin"_s, u"/bin"_s});
    if (ip.isEmpty())
        return {false, "ip (iproute2) not found"};
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(ip, arguments);
    if (!process.waitForFinished(kIpTimeoutMs))
        return {false, "ip did not finish"};
    return {process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0, process.readAll().trimmed()};
}

QString failure(const QStringList& arguments, const IpResult& result)
{
    return u"ip "_s + arguments.join(u' ') + u": "_s + QString::fromUtf8(result.output);
}

} // namespace

SelfRoutes::~SelfRoutes()
{
    removeHostRoutes();
}

QString SelfRoutes::apply(const QString& tunnelName, const QStringList& endpoints, bool withIpv6)
{
    for (const QString& endpoint : endpoints) {
        const QHostAddress address(endpoint);
        const bool v6 = address.protocol() == QAbstractSocket::IPv6Protocol;
        const IpResult lookup = runIp({u"-j"_s, u"route"_s, u"get"_s, endpoint});
        if (!lookup.ok)
            continue; // unreachable outside: nothing to keep out of the tunnel
        const QJsonObject way = QJsonDocument::fromJson(lookup.output).array().first().toObject();
        QStringList hostRoute{endpoint + (v6 ? u"/128"_s : u"/32"_s)};
        if (way.contains("gateway"_L1))
            hostRoute << u"via"_s << way.value("gateway"_L1).toString();
        hostRoute << u"dev"_s << way.value("dev"_L1).toString();
        const QStringList add = QStringList{u"route"_s, u"add"_s} + hostRoute;
        if (const IpResult result = runIp(add); !result.ok) {
            removeHostRoutes();
            return failure(add, result);
        }
        // Recorded only once the add has succeeded, so removal does not try to delete a route that
        // was not made here.
        m_hostRoutes.append(hostRoute);
    }
    // A /1 is more specific than a default route and wins without replacing it; the /32 and /128
    // host routes are more specific still.
    QStringList halves{u"0.0.0.0/1"_s, u"128.0.0.0/1"_s};
    if (withIpv6)
        halves << u"::/1"_s << u"8000::/1"_s;
    for (const QString& half : halves) {
        const QStringList add{u"route"_s, u"add"_s, half, u"dev"_s, tunnelName};
        if (const IpResult result = runIp(add); !result.ok) {
            removeHostRoutes();
            return failure(add, result);
        }
    }
    return {};
}

void SelfRoutes::removeHostRoutes()
{
    for (const QStringList& hostRoute : std::as_const(m_hostRoutes))
        runIp(QStringList{u"route"_s, u"del"_s} + hostRoute);
    m_hostRoutes.clear();
}
