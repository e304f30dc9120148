#include "platform/firewall.h"

#include "platform/command_runner.h"
#include "platform/windows/wfp/block_session.h"
#include "platform/windows/win32_system.h"

#include <QDir>
#include <QHostAddress>
#include <QProcess>

// The block is our own WFP provider and sublayer with persistent filters
// (platform/windows/wfp/: the filters as a list, and the session that hands them to the
// engine); this file turns the app's values into theirs. The tunnel's adapter goes by its
// LUID-based name here as everywhere on the Windows side (networkInterfaces()' `name`): the
// firewall takes its LUID from it, netsh its interface index.

namespace tavrine::platform {

namespace {

QString fromWide(const std::wstring &text)
{
    return QString::fromStdWString(text);
}

} // namespace

FirewallCapability firewallCapability()
{
    if (win32::processIsElevated().value_or(false))
        return {FirewallAccess::inProcess, {}};
    return {FirewallAccess::unavailable, QStringLiteral("Tavrine is not running as administrator.")};
}

QCoro::Task<QString> putUpBlock(TunnelBlock block)
{
    if (firewallCapability().access != FirewallAccess::inProcess)
        co_return firewallCapability().reason;
    wfp::BlockRequest request;
    if (block.tunnelInterface)
        request.tunnelAdapter = block.tunnelInterface->toStdWString();
    request.clientExecutable = QDir::toNativeSeparators(block.clientExecutable).toStdWString();
    for (const auto &peer : std::as_const(block.peers)) {
        const QHostAddress address(peer);
        if (address.protocol() == QAbstractSocket::IPv4Protocol) {
            request.peersV4.push_back(address.toIPv4Address());
        } else if (address.protocol() == QAbstractSocket::IPv6Protocol) {
            const Q_IPV6ADDR raw = address.toIPv6Address();
            std::array<std::uint8_t, 16> bytes{};
            std::copy(std::begin(raw.c), std::end(raw.c), bytes.begin());
            request.peersV6.push_back(bytes);
        }
    }
    wfp::WindowsSystemCalls system;
    co_return fromWide(wfp::putUpBlock(system, request));
}

QCoro::Task<QString> liftBlock()
{
    if (firewallCapability().access != FirewallAccess::inProcess)
        co_return QString();
    wfp::WindowsSystemCalls system;
    co_return fromWide(wfp::liftBlock(system));
}

QCoro::Task<QString> liftEveryBlock()
{
    // DNS was only ever set on the tunnel's adapter, which goes with the tunnel.
    if (firewallCapability().access != FirewallAccess::inProcess)
        co_return firewallCapability().reason;
    wfp::WindowsSystemCalls system;
    co_return fromWide(wfp::removeEverything(system));
}

QCoro::Task<std::optional<bool>> blockInPlace()
{
    if (firewallCapability().access != FirewallAccess::inProcess)
        co_return std::nullopt;
    wfp::WindowsSystemCalls system;
    co_return wfp::blockInPlace(system);
}

namespace {

// netsh by its full path in System32: this program runs elevated, and a bare name would be
// looked for in its own folder and the working folder first. Empty when the system names no
// System32; the start then fails and says so.
QString netshPath()
{
    const auto folder = win32::systemFolder();
    return folder ? QDir::toNativeSeparators(QString::fromStdWString(*folder) + QStringLiteral("/netsh.exe")) : QString();
}

// netsh's arguments that point one family of the adapter of that interface index at
// `resolver`. netsh's name= takes the index as well as the alias; the index comes from the same
// LUID the firewall and the routes use.
QStringList dnsArguments(const QString &family, std::uint32_t interfaceIndex, const QString &resolver)
{
    return {QStringLiteral("interface"), family, QStringLiteral("set"), QStringLiteral("dnsservers"),
            QStringLiteral("name=") + QString::number(interfaceIndex), QStringLiteral("source=static"),
            QStringLiteral("address=") + resolver, QStringLiteral("register=none"), QStringLiteral("validate=no")};
}

} // namespace

QCoro::Task<QString> pointDnsAtTunnel(QString tunnelInterface)
{
    // The filters already drop DNS to any other resolver; this makes the tunnel's own adapter
    // ask 1.1.1.1, and 2606:4700:4700::1111 where the tunnel carries IPv6 too (Windows asks an
    // adapter's IPv6 servers as readily as its IPv4 ones). The adapter goes with the tunnel, and
    // its settings with it.
    const auto index = win32::interfaceIndex(tunnelInterface.toStdWString());
    if (!index)
        co_return QStringLiteral("the tunnel's DNS could not be set: its network adapter (%1) was not found")
            .arg(tunnelInterface);
    // Made before the await: g++ 12 cannot keep a braced list of literals in a coroutine frame.
    const auto v4 = dnsArguments(QStringLiteral("ipv4"), *index, QStringLiteral("1.1.1.1"));
    const auto result = co_await runCommand(netshPath(), v4);
    if (!result.succeeded())
        co_return QStringLiteral("the tunnel's DNS could not be set: ") + result.standardOutput.trimmed();
    if (!win32::interfaceHasRoutableIpv6(tunnelInterface.toStdWString()))
        co_return QString();
    const auto v6 = dnsArguments(QStringLiteral("ipv6"), *index, QStringLiteral("2606:4700:4700::1111"));
    const auto resultV6 = co_await runCommand(netshPath(), v6);
    if (!resultV6.succeeded())
        co_return QStringLiteral("the tunnel's IPv6 DNS could not be set: ") + resultV6.standardOutput.trimmed();
    co_return QString();
}

QCoro::Task<QString> restoreDns(std::optional<QString>)
{
    co_return QString(); // nothing outside the tunnel's own adapter was changed, in either family
}

struct TunnelClientConfinement::State
{
};

TunnelClientConfinement::TunnelClientConfinement()
    : m_state(std::make_shared<State>())
{
}

TunnelClientConfinement::~TunnelClientConfinement() = default;

void TunnelClientConfinement::prepare(QProcess &)
{
    // The filters recognise the client by its executable; nothing to do before it starts.
}

} // namespace tavrine::platform
