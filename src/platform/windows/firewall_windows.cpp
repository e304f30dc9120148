#include "platform/firewall.h"

#include "platform/command_runner.h"
#include "platform/windows/win32_system.h"

#include <QDir>
#include <QHostAddress>
#include <QProcess>

#include <winsock2.h>
#include <windows.h>
#include <ws2ipdef.h>
#include <iphlpapi.h>
#include <netioapi.h>
#include <fwpmu.h>

#include <vector>

// Not run on Windows yet (see the README): only compiled by the Windows syntax check.
//
// The block is our own WFP provider and sublayer with persistent filters: they stay when the
// app ends or dies (fail closed) until the app lifts them. Within our sublayer the matching
// filter of highest weight decides; a block in our sublayer is final whatever other sublayers
// permit. The tunnel client's own traffic is recognised by its executable (ALE app ID), and
// only to its peers when they are known.

namespace tavrine::platform {

namespace {

// mingw-w64's fwpmu.h declares the functions but not these constants (values from the
// Windows SDK's fwpmu.h).
constexpr GUID kLayerConnectV4 = {0xc38d57d1, 0x05a7, 0x4c33, {0x90, 0x4f, 0x7f, 0xbc, 0xee, 0xe6, 0x0e, 0x82}};
constexpr GUID kLayerConnectV6 = {0x4a72393b, 0x319f, 0x44bc, {0x84, 0xc3, 0xba, 0x54, 0xdc, 0xb3, 0xb6, 0xb4}};
constexpr GUID kLayerAcceptV4 = {0xe1cd9fe7, 0xf4b5, 0x4273, {0x96, 0xc0, 0x59, 0x2e, 0x48, 0x7b, 0x86, 0x50}};
constexpr GUID kLayerAcceptV6 = {0xa3b42c97, 0x9f04, 0x4672, {0xb8, 0x7e, 0xce, 0xe9, 0xc4, 0x83, 0x25, 0x7f}};
constexpr GUID kConditionAppId = {0xd78e1e87, 0x8644, 0x4ea5, {0x94, 0x37, 0xd8, 0x09, 0xec, 0xef, 0xc9, 0x71}};
constexpr GUID kConditionRemoteAddress = {0xb235ae9a, 0x1d64, 0x49b8, {0xa4, 0x4c, 0x5f, 0xf3, 0xd9, 0x09, 0x50, 0x45}};
constexpr GUID kConditionRemotePort = {0xc35a604d, 0xd22b, 0x4e1a, {0x91, 0xb4, 0x68, 0xf6, 0x74, 0xee, 0x67, 0x4b}};
constexpr GUID kConditionLocalPort = {0x0c1ba1af, 0x5765, 0x453f, {0xaf, 0x22, 0xa8, 0xf7, 0x91, 0xac, 0x77, 0x5b}};
constexpr GUID kConditionLocalInterface = {0x4cd62a49, 0x59c3, 0x4969, {0xb7, 0xf3, 0xbd, 0xa5, 0xd3, 0x28, 0x90, 0xa4}};
constexpr GUID kConditionFlags = {0x632ce23b, 0x5167, 0x435c, {0x86, 0xd7, 0xe9, 0x03, 0x68, 0x4a, 0xa8, 0x0c}};
constexpr GUID kConditionProtocol = {0x3971ef2b, 0x623e, 0x4f9a, {0x8c, 0xb1, 0x6e, 0x79, 0xb8, 0x06, 0xb9, 0xa7}};
constexpr UINT32 kPersistent = 0x00000001; // FWPM_{PROVIDER,SUBLAYER,FILTER}_FLAG_PERSISTENT
constexpr UINT32 kConditionFlagIsLoopback = 0x00000001; // FWP_CONDITION_FLAG_IS_LOOPBACK
constexpr UINT32 kAuthnWinNt = 10; // RPC_C_AUTHN_WINNT

// Ours alone: the provider and sublayer every filter of the block belongs to.
constexpr GUID kProvider = {0x5d0f6c2e, 0x4b8a, 0x4f3e, {0x9a, 0x51, 0x2c, 0x7e, 0x13, 0x64, 0xa0, 0x8b}};
constexpr GUID kSublayer = {0x8e2b7a14, 0x61d3, 0x4c0f, {0xb7, 0x25, 0x9f, 0x40, 0x6e, 0x3c, 0x52, 0xd1}};

constexpr UINT16 kDnsPort = 53;
constexpr UINT32 kResolverV4 = 0x01010101; // 1.1.1.1, host order as WFP takes it
// 2606:4700:4700::1111, the same resolver over IPv6 (network order, as WFP takes it).
constexpr FWP_BYTE_ARRAY16 kResolverV6 = {{0x26, 0x06, 0x47, 0x00, 0x47, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0x11, 0x11}};
constexpr UINT8 kUdp = 17;

// Filter weights inside our sublayer: the highest matching one decides.
enum Weight : UINT8 {
    weightBlockAll = 0,
    weightLinkUpkeep = 10,
    weightClient = 11,
    weightTunnel = 12,
    weightForeignDns = 13,
    weightTunnelResolver = 14,
    weightLoopback = 15,
};

QString systemText(DWORD code)
{
    return QStringLiteral("the Windows firewall refused the change (0x%1)").arg(qulonglong(code), 8, 16, QLatin1Char('0'));
}

class Engine
{
public:
    Engine()
    {
        FWPM_SESSION0 session{}; // not dynamic: what we add outlives this handle
        m_status = FwpmEngineOpen0(nullptr, kAuthnWinNt, nullptr, &session, &m_handle);
    }
    ~Engine()
    {
        if (m_handle)
            FwpmEngineClose0(m_handle);
    }
    Engine(const Engine &) = delete;
    Engine &operator=(const Engine &) = delete;

    DWORD status() const { return m_status; }
    HANDLE handle() const { return m_handle; }

private:
    HANDLE m_handle = nullptr;
    DWORD m_status = ERROR_SUCCESS;
};

// Deletes every filter of our provider (all layers).
DWORD deleteOurFilters(HANDLE engine)
{
    HANDLE enumeration = nullptr;
    if (const DWORD status = FwpmFilterCreateEnumHandle0(engine, nullptr, &enumeration); status != ERROR_SUCCESS)
        return status;
    std::vector<UINT64> ours;
    for (;;) {
        FWPM_FILTER0 **filters = nullptr;
        UINT32 count = 0;
        if (FwpmFilterEnum0(engine, enumeration, 256, &filters, &count) != ERROR_SUCCESS || count == 0) {
            if (filters)
                FwpmFreeMemory0(reinterpret_cast<void **>(&filters));
            break;
        }
        for (UINT32 i = 0; i < count; ++i) {
            if (filters[i]->providerKey && IsEqualGUID(*filters[i]->providerKey, kProvider))
                ours.push_back(filters[i]->filterId);
        }
        FwpmFreeMemory0(reinterpret_cast<void **>(&filters));
    }
    FwpmFilterDestroyEnumHandle0(engine, enumeration);
    for (const UINT64 id : ours) {
        if (const DWORD status = FwpmFilterDeleteById0(engine, id); status != ERROR_SUCCESS)
            return status;
    }
    return ERROR_SUCCESS;
}

// Collects the filters of one block and adds them.
class FilterSet
{
public:
    explicit FilterSet(HANDLE engine)
        : m_engine(engine)
    {
    }

    DWORD add(const GUID &layer, Weight weight, FWP_ACTION_TYPE action, std::vector<FWPM_FILTER_CONDITION0> conditions)
    {
        FWPM_FILTER0 filter{};
        GUID provider = kProvider;
        filter.displayData.name = const_cast<wchar_t *>(L"Tavrine VPN kill switch");
        filter.flags = kPersistent;
        filter.providerKey = &provider;
        filter.layerKey = layer;
        filter.subLayerKey = kSublayer;
        filter.weight.type = FWP_UINT8;
        filter.weight.uint8 = weight;
        filter.numFilterConditions = UINT32(conditions.size());
        filter.filterCondition = conditions.empty() ? nullptr : conditions.data();
        filter.action.type = action;
        return FwpmFilterAdd0(m_engine, &filter, nullptr, nullptr);
    }

private:
    HANDLE m_engine;
};

FWPM_FILTER_CONDITION0 condition(const GUID &field, FWP_CONDITION_VALUE0 value, FWP_MATCH_TYPE match = FWP_MATCH_EQUAL)
{
    FWPM_FILTER_CONDITION0 result{};
    result.fieldKey = field;
    result.matchType = match;
    result.conditionValue = value;
    return result;
}

FWP_CONDITION_VALUE0 uint16Value(UINT16 value)
{
    FWP_CONDITION_VALUE0 result{};
    result.type = FWP_UINT16;
    result.uint16 = value;
    return result;
}

FWP_CONDITION_VALUE0 uint32Value(UINT32 value)
{
    FWP_CONDITION_VALUE0 result{};
    result.type = FWP_UINT32;
    result.uint32 = value;
    return result;
}

struct BlockValues
{
    std::optional<UINT64> tunnelLuid;
    FWP_BYTE_BLOB *clientAppId = nullptr;
    std::vector<UINT32> peersV4;
    std::vector<FWP_BYTE_ARRAY16> peersV6;
};

DWORD addFilters(HANDLE engine, BlockValues &values)
{
    FilterSet filters(engine);
    const GUID layersV4[] = {kLayerConnectV4, kLayerAcceptV4};
    const GUID layersV6[] = {kLayerConnectV6, kLayerAcceptV6};
    std::vector<std::pair<GUID, bool>> layers; // layer, is IPv6
    for (const auto &layer : layersV4)
        layers.emplace_back(layer, false);
    for (const auto &layer : layersV6)
        layers.emplace_back(layer, true);

    FWP_CONDITION_VALUE0 tunnel{};
    if (values.tunnelLuid) {
        tunnel.type = FWP_UINT64;
        tunnel.uint64 = &*values.tunnelLuid;
    }
    FWP_CONDITION_VALUE0 client{};
    client.type = FWP_BYTE_BLOB_TYPE;
    client.byteBlob = values.clientAppId;

    FWP_BYTE_ARRAY16 resolverV6 = kResolverV6;
    FWP_CONDITION_VALUE0 resolverV6Value{};
    resolverV6Value.type = FWP_BYTE_ARRAY16_TYPE;
    resolverV6Value.byteArray16 = &resolverV6;

    for (const auto &[layer, ipv6] : layers) {
        DWORD status = filters.add(layer, weightLoopback, FWP_ACTION_PERMIT,
                                   {condition(kConditionFlags, uint32Value(kConditionFlagIsLoopback),
                                              FWP_MATCH_FLAGS_ALL_SET)});
        if (status == ERROR_SUCCESS && values.tunnelLuid)
            status = filters.add(layer, weightTunnelResolver, FWP_ACTION_PERMIT,
                                 {condition(kConditionLocalInterface, tunnel),
                                  condition(kConditionRemoteAddress, ipv6 ? resolverV6Value : uint32Value(kResolverV4)),
                                  condition(kConditionRemotePort, uint16Value(kDnsPort))});
        if (status == ERROR_SUCCESS)
            status = filters.add(layer, weightForeignDns, FWP_ACTION_BLOCK,
                                 {condition(kConditionRemotePort, uint16Value(kDnsPort))});
        if (status == ERROR_SUCCESS && values.tunnelLuid)
            status = filters.add(layer, weightTunnel, FWP_ACTION_PERMIT, {condition(kConditionLocalInterface, tunnel)});
        if (status == ERROR_SUCCESS && values.clientAppId) {
            const bool anyPeer = values.peersV4.empty() && values.peersV6.empty();
            if (anyPeer)
                status = filters.add(layer, weightClient, FWP_ACTION_PERMIT, {condition(kConditionAppId, client)});
            for (std::size_t i = 0; status == ERROR_SUCCESS && !ipv6 && i < values.peersV4.size(); ++i)
                status = filters.add(layer, weightClient, FWP_ACTION_PERMIT,
                                     {condition(kConditionAppId, client),
                                      condition(kConditionRemoteAddress, uint32Value(values.peersV4[i]))});
            for (std::size_t i = 0; status == ERROR_SUCCESS && ipv6 && i < values.peersV6.size(); ++i) {
                FWP_CONDITION_VALUE0 peer{};
                peer.type = FWP_BYTE_ARRAY16_TYPE;
                peer.byteArray16 = &values.peersV6[i];
                status = filters.add(layer, weightClient, FWP_ACTION_PERMIT,
                                     {condition(kConditionAppId, client), condition(kConditionRemoteAddress, peer)});
            }
        }
        if (status == ERROR_SUCCESS) {
            // DHCP: client port 68 to server port 67 (DHCPv6: 546 to 547), both ways.
            FWP_CONDITION_VALUE0 udp{};
            udp.type = FWP_UINT8;
            udp.uint8 = kUdp;
            status = filters.add(layer, weightLinkUpkeep, FWP_ACTION_PERMIT,
                                 {condition(kConditionProtocol, udp),
                                  condition(kConditionLocalPort, uint16Value(ipv6 ? 546 : 68)),
                                  condition(kConditionRemotePort, uint16Value(ipv6 ? 547 : 67))});
        }
        if (status == ERROR_SUCCESS)
            status = filters.add(layer, weightBlockAll, FWP_ACTION_BLOCK, {});
        if (status != ERROR_SUCCESS)
            return status;
    }
    return ERROR_SUCCESS;
}

DWORD ensureProviderAndSublayer(HANDLE engine)
{
    FWPM_PROVIDER0 provider{};
    provider.providerKey = kProvider;
    provider.displayData.name = const_cast<wchar_t *>(L"Tavrine VPN");
    provider.flags = kPersistent;
    DWORD status = FwpmProviderAdd0(engine, &provider, nullptr);
    if (status != ERROR_SUCCESS && status != DWORD(FWP_E_ALREADY_EXISTS))
        return status;
    FWPM_SUBLAYER0 sublayer{};
    GUID providerKey = kProvider;
    sublayer.subLayerKey = kSublayer;
    sublayer.displayData.name = const_cast<wchar_t *>(L"Tavrine VPN kill switch");
    sublayer.flags = kPersistent;
    sublayer.providerKey = &providerKey;
    sublayer.weight = 0xFFFF; // evaluated first among the sublayers
    status = FwpmSubLayerAdd0(engine, &sublayer, nullptr);
    return status == DWORD(FWP_E_ALREADY_EXISTS) ? ERROR_SUCCESS : status;
}

// Runs `change` in one transaction: all of it or nothing.
template<typename Change>
QString inTransaction(Change change)
{
    Engine engine;
    if (engine.status() != ERROR_SUCCESS)
        return systemText(engine.status());
    if (const DWORD status = FwpmTransactionBegin0(engine.handle(), 0); status != ERROR_SUCCESS)
        return systemText(status);
    if (const DWORD status = change(engine.handle()); status != ERROR_SUCCESS) {
        FwpmTransactionAbort0(engine.handle());
        return systemText(status);
    }
    if (const DWORD status = FwpmTransactionCommit0(engine.handle()); status != ERROR_SUCCESS)
        return systemText(status);
    return {};
}

bool runsElevated()
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return false;
    TOKEN_ELEVATION elevation{};
    DWORD size = 0;
    const bool elevated = GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size)
        && elevation.TokenIsElevated;
    CloseHandle(token);
    return elevated;
}

} // namespace

FirewallCapability firewallCapability()
{
    if (runsElevated())
        return {FirewallAccess::inProcess, {}};
    return {FirewallAccess::unavailable, QStringLiteral("Tavrine is not running as administrator.")};
}

QCoro::Task<QString> putUpBlock(TunnelBlock block)
{
    if (firewallCapability().access != FirewallAccess::inProcess)
        co_return firewallCapability().reason;
    BlockValues values;
    if (block.tunnelInterface) {
        NET_LUID luid{};
        if (ConvertInterfaceAliasToLuid(reinterpret_cast<const wchar_t *>(block.tunnelInterface->utf16()), &luid)
            == NO_ERROR)
            values.tunnelLuid = luid.Value;
    }
    for (const auto &peer : block.peers) {
        const QHostAddress address(peer);
        if (address.protocol() == QAbstractSocket::IPv4Protocol) {
            values.peersV4.push_back(address.toIPv4Address());
        } else if (address.protocol() == QAbstractSocket::IPv6Protocol) {
            FWP_BYTE_ARRAY16 bytes{};
            const Q_IPV6ADDR raw = address.toIPv6Address();
            std::copy(std::begin(raw.c), std::end(raw.c), std::begin(bytes.byteArray16));
            values.peersV6.push_back(bytes);
        }
    }
    if (!block.clientExecutable.isEmpty()) {
        const auto path = block.clientExecutable.toStdWString();
        FwpmGetAppIdFromFileName0(path.c_str(), &values.clientAppId);
    }
    const auto failure = inTransaction([&values](HANDLE engine) {
        DWORD status = ensureProviderAndSublayer(engine);
        if (status == ERROR_SUCCESS)
            status = deleteOurFilters(engine);
        if (status == ERROR_SUCCESS)
            status = addFilters(engine, values);
        return status;
    });
    if (values.clientAppId)
        FwpmFreeMemory0(reinterpret_cast<void **>(&values.clientAppId));
    co_return failure;
}

QCoro::Task<QString> liftBlock()
{
    if (firewallCapability().access != FirewallAccess::inProcess)
        co_return QString();
    co_return inTransaction([](HANDLE engine) {
        DWORD status = deleteOurFilters(engine);
        if (status == ERROR_SUCCESS) {
            status = FwpmSubLayerDeleteByKey0(engine, &kSublayer);
            if (status == DWORD(FWP_E_SUBLAYER_NOT_FOUND))
                status = ERROR_SUCCESS;
        }
        if (status == ERROR_SUCCESS) {
            status = FwpmProviderDeleteByKey0(engine, &kProvider);
            if (status == DWORD(FWP_E_PROVIDER_NOT_FOUND))
                status = ERROR_SUCCESS;
        }
        return status;
    });
}

QCoro::Task<std::optional<bool>> blockInPlace()
{
    if (firewallCapability().access != FirewallAccess::inProcess)
        co_return std::nullopt;
    Engine engine;
    if (engine.status() != ERROR_SUCCESS)
        co_return std::nullopt;
    FWPM_SUBLAYER0 *sublayer = nullptr;
    const DWORD status = FwpmSubLayerGetByKey0(engine.handle(), &kSublayer, &sublayer);
    if (sublayer)
        FwpmFreeMemory0(reinterpret_cast<void **>(&sublayer));
    co_return status == ERROR_SUCCESS;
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

// netsh's arguments that point one family of the tunnel adapter's DNS at `resolver`.
QStringList dnsArguments(const QString &family, const QString &tunnelInterface, const QString &resolver)
{
    return {QStringLiteral("interface"), family, QStringLiteral("set"), QStringLiteral("dnsservers"),
            QStringLiteral("name=") + tunnelInterface, QStringLiteral("source=static"),
            QStringLiteral("address=") + resolver, QStringLiteral("register=none"), QStringLiteral("validate=no")};
}

} // namespace

QCoro::Task<QString> pointDnsAtTunnel(QString tunnelInterface)
{
    // The filters already drop DNS to any other resolver; this makes the tunnel's own adapter
    // ask 1.1.1.1, and 2606:4700:4700::1111 where the tunnel carries IPv6 too (Windows asks an
    // adapter's IPv6 servers as readily as its IPv4 ones). The adapter goes with the tunnel, and
    // its settings with it.
    // Made before the await: g++ 12 cannot keep a braced list of literals in a coroutine frame.
    const auto v4 = dnsArguments(QStringLiteral("ipv4"), tunnelInterface, QStringLiteral("1.1.1.1"));
    const auto result = co_await runCommand(netshPath(), v4);
    if (!result.succeeded())
        co_return QStringLiteral("the tunnel's DNS could not be set: ") + result.standardOutput.trimmed();
    if (!win32::interfaceHasRoutableIpv6(tunnelInterface.toStdWString()))
        co_return QString();
    const auto v6 = dnsArguments(QStringLiteral("ipv6"), tunnelInterface, QStringLiteral("2606:4700:4700::1111"));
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

QCoro::Task<QString> TunnelClientConfinement::admit(qint64)
{
    co_return QString();
}

} // namespace tavrine::platform
