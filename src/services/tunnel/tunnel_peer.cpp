/*
 * Extracts the tunnel client's peer addresses from its JSON configuration. The file variant reads
 * the bytes and passes them on; the JSON variant picks the known endpoint members and has
 * parseEndpointAddress() turn each text into an address or a null one. Results are gathered per
 * family, without duplicates.
 */
#include "services/tunnel/tunnel_peer.h"

#include <QFile>

#include <nlohmann/json.hpp>

namespace tavrine {

namespace {

// The main endpoints before the fallback ones; IPv4 before IPv6 within each.
constexpr const char *kEndpointMembers[] = {"endpoint_v4", "endpoint_h2_v4", "endpoint_v6", "endpoint_h2_v6"};

} // namespace

// Strips brackets and port before parsing: "[2606:4700:103::]:443" has its closing bracket at
// index 16, so the 15 characters between the brackets remain. A missing closing bracket leaves an
// empty text, and so a null address.
QHostAddress parseEndpointAddress(const QString &text)
{
    auto candidate = text.trimmed();
    if (candidate.startsWith(QLatin1Char('['))) {
        const auto close = candidate.indexOf(QLatin1Char(']'));
        candidate = close > 0 ? candidate.mid(1, close - 1) : QString();
    } else if (candidate.count(QLatin1Char(':')) == 1) {
        // Exactly one colon means a port follows; a bare IPv6 address has at least two and is left
        // whole.
        candidate = candidate.section(QLatin1Char(':'), 0, 0); // IPv4 with a port
    }
    QHostAddress address;
    if (candidate.isEmpty() || !address.setAddress(candidate) || !address.scopeId().isEmpty())
        return {};
    const auto protocol = address.protocol();
    if (protocol != QAbstractSocket::IPv4Protocol && protocol != QAbstractSocket::IPv6Protocol)
        return {};
    // Loopback and the unspecified addresses parse well but cannot name a remote peer.
    if (address.isLoopback() || address == QHostAddress::AnyIPv4 || address == QHostAddress::AnyIPv6)
        return {};
    return address;
}

QList<QHostAddress> tunnelPeerAddresses(const QByteArray &fileContents)
{
    const auto document = nlohmann::json::parse(fileContents.constBegin(), fileContents.constEnd(), nullptr, false);
    if (document.is_discarded() || !document.is_object())
        return {};
    const auto account = document.find("account");
    const auto &identity = (account != document.end() && !account->is_null()) ? *account : document;
    if (!identity.is_object())
        return {};

    QList<QHostAddress> v4;
    QList<QHostAddress> v6;
    for (const char *member : kEndpointMembers) {
        const auto value = identity.find(member);
        if (value == identity.end() || !value->is_string())
            continue;
        const auto address = parseEndpointAddress(QString::fromStdString(value->get_ref<const std::string &>()));
        // A null address lands on the IPv4 list here, but the check below keeps it from being
        // added.
        auto &list = address.protocol() == QAbstractSocket::IPv6Protocol ? v6 : v4;
        if (!address.isNull() && !list.contains(address))
            list.append(address);
    }
    // Two lists are needed because the members alternate between families in the order they are
    // tried.
    return v4 + v6;
}

QList<QHostAddress> tunnelPeerAddressesInFile(const QString &configPath)
{
    QFile file(configPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return tunnelPeerAddresses(file.readAll());
}

} // namespace tavrine
