/*
 * Turns the connection's model values into text and JSON: state names, server records, and the
 * duration and traffic figures. The two byte counters share one formatter, whose number style
 * follows the default QLocale and whose units follow the installed translator, so its text must be
 * asked for again after a language change.
 */
#include "models/vpn_models.h"

#include <QCoreApplication>
#include <QLocale>
#include <QMetaEnum>

namespace tavrine {

QString vpnStateText(VPNState state)
{
    // A value outside the enumeration has no key, which leaves just "VPNState." rather than a
    // failure.
    return QStringLiteral("VPNState.") + QString::fromLatin1(QMetaEnum::fromType<VPNState>().valueToKey(int(state)));
}

nlohmann::ordered_json ServerConfig::toJson() const
{
    // The ordered type keeps the keys as listed here, so moving a line changes the serialised
    // output.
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
    // Hours are not wrapped into days and two digits is only a minimum width: 3725 s gives
    // 01:02:05, 360000 s gives 100:00:00.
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
    // The figure in the language's way of writing numbers (a decimal comma in German and French),
    // never grouped ("1024.0 MB"); the unit as the language abbreviates it (French counts octets).
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    if (count < kKiB)
        return QCoreApplication::translate("Units", "%1 B").arg(locale.toString(qlonglong(count)));
    // The unit is chosen before rounding, so 1048575 bytes is still below a MB and reads 1024.0
    // KB.
    if (count < kMiB)
        return QCoreApplication::translate("Units", "%1 KB").arg(locale.toString(double(count) / kKiB, 'f', 1));
    if (count < kGiB)
        return QCoreApplication::translate("Units", "%1 MB").arg(locale.toString(double(count) / kMiB, 'f', 1));
    return QCoreApplication::translate("Units", "%1 GB").arg(locale.toString(double(count) / kGiB, 'f', 2));
}

} // namespace tavrine
