#pragma once

// A stable, opaque identifier of this computer, sent with account creation and login.
// It is the SHA-256 of a fixed prefix and a seed; the seed comes from the machine's own
// unique ID when the system reports one, otherwise from host name and OS version, and is
// stored once ("device_fp_seed") so the fingerprint stays the same for the installation.

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace tavrine {

class Settings;

class DeviceFingerprint
{
public:
    // The native "getFingerprint" answer; nothing when the platform has none.
    using NativeSource = std::function<std::optional<QString>()>;

    explicit DeviceFingerprint(NativeSource native = machineIdSource());

    // 64 lowercase hex digits; cached for the rest of the process after the first call. The
    // seed is kept in `settings`.
    [[nodiscard]] QCoro::Task<QString> get(Settings *settings);

    static NativeSource machineIdSource();
    static QString digest(const QString &seed);
    // Forgets the process-wide cache (tests only).
    static void clearCache();

private:
    std::optional<QString> nativeSeed() const;
    static QString fallbackSeed();

    NativeSource m_native;
};

} // namespace tavrine
