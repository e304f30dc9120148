#include "models/vpn_models.h"

#include <QMetaEnum>

namespace tavrine {

QString vpnStateText(VPNState state)
{
    return QStringLiteral("VPNState.") + QString::fromLatin1(QMetaEnum::fromType<VPNState>().valueToKey(int(state)));
}

nlohmann::ordered_json ServerConfig::toJson() const
{
    return nlohmann::ordered_json{
        {"id", id.toStdString()},
        {"name", name.toStdString()},
        {"country", country.toStdString()},
        {"countryCode", countryCode.toStdString()},
        {"endpoint", endpoint.toStdString()},
        {"port", port},
        {"publicKey", publicKey.toStdString()},
        {"ipAddress", ipAddress.toStdString()},
        {"dns", dns.toStdString()},
        {"sortOrder", sortOrder},
        {"latitude", latitude},
        {"longitude", longitude},
    };
}

const ConnectionStats ConnectionStats::zero{};

QString ConnectionStats::formattedDuration() const
{
    using namespace std::chrono;
    const auto totalSeconds = duration_cast<seconds>(duration).count();
    const auto hours = totalSeconds / 3600;
    const auto minutes = (totalSeconds / 60) % 60;
    const auto secs = totalSeconds % 60;
    return QStringLiteral("%1:%2:%3")
        .arg(hours, 2, 10, QLatin1Char('0'))
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(secs, 2, 10, QLatin1Char('0'));
}

QString ConnectionStats::formattedSent() const
{
    return formatByteCount(bytesSent);
}

QString ConnectionStats::formattedReceived() const
{
    return formatByteCount(bytesReceived);
}

QString formatByteCount(std::int64_t count)
{
    constexpr std::int64_t kKiB = 1024;
    constexpr std::int64_t kMiB = kKiB * 1024;
    constexpr std::int64_t kGiB = kMiB * 1024;
    if (count < kKiB)
        return QString::number(count) + QStringLiteral(" B");
    if (count < kMiB)
        return QString::number(double(count) / kKiB, 'f', 1) + QStringLiteral(" KB");
    if (count < kGiB)
        return QString::number(double(count) / kMiB, 'f', 1) + QStringLiteral(" MB");
    return QString::number(double(count) / kGiB, 'f', 2) + QStringLiteral(" GB");
}

} // namespace tavrine
