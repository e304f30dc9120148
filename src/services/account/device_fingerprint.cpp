/*
 * Derives a hash that identifies the computer from a seed looked up in order: the settings, the
 * native source, then the host and system names. get() drives this: it answers from the cache when
 * that is filled, otherwise it finds the seed, stores a newly found one in the settings and caches
 * the digest. The cache is shared by every instance, so once it is filled a call consults neither
 * its settings nor its native source.
 */
#include "services/account/device_fingerprint.h"

#include "build_settings.h"
#include "platform/platform.h"
#include "services/core/settings.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QSysInfo>

namespace tavrine {

namespace {

std::optional<QString> &cachedFingerprint()
{
    static std::optional<QString> cache;
    return cache;
}

} // namespace

DeviceFingerprint::DeviceFingerprint(NativeSource native)
    : m_native(std::move(native))
{
}

DeviceFingerprint::NativeSource DeviceFingerprint::machineIdSource()
{
    return [] () -> std::optional<QString> {
        const auto id = platform::machineUniqueId();
        if (id.isEmpty())
            return std::nullopt;
        return id;
    };
}

QCoro::Task<QString> DeviceFingerprint::get(Settings *settings)
{
    // Returned as explicit copies: g++ 12 moves from the operand of co_return.
    if (cachedFingerprint())
        co_return QString(*cachedFingerprint());
    auto seed = settings->fingerprintSeed();
    if (seed.isEmpty()) {
        // As a plain argument of value_or, fallbackSeed() runs even when there is a native seed.
        seed = nativeSeed().value_or(fallbackSeed());
        settings->setFingerprintSeed(seed);
    }
    cachedFingerprint() = digest(seed);
    co_return QString(*cachedFingerprint());
}

QString DeviceFingerprint::digest(const QString &seed)
{
    // The prefix is part of the hashed text, so changing it changes the fingerprint even where the
    // seed is already stored.
    const auto input = (build::kFingerprintPrefix.toString() + seed).toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(input, QCryptographicHash::Sha256).toHex());
}

void DeviceFingerprint::clearCache()
{
    cachedFingerprint().reset();
}

std::optional<QString> DeviceFingerprint::nativeSeed() const
{
    if (!m_native)
        return std::nullopt;
    try {
        const auto answer = m_native();
        if (!answer || answer->isEmpty() || *answer == QLatin1String("|"))
            return std::nullopt;
        return answer;
    } catch (...) {
        return std::nullopt; // a failing native side falls back silently
    }
}

QString DeviceFingerprint::fallbackSeed()
{
    const auto host = QSysInfo::machineHostName();
    const auto version = QSysInfo::prettyProductName();
    // This seed differs from one millisecond to the next; it stays stable only because get()
    // stores it.
    if (host.isEmpty() || version.isEmpty())
        return QStringLiteral("unknown-") + QString::number(QDateTime::currentMSecsSinceEpoch());
    return host + QLatin1Char('|') + platform::platformName() + QLatin1Char('|') + version;
}

} // namespace tavrine
