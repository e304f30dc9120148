#pragma once

#include <QHash>
#include <QString>

#include <chrono>
#include <deque>
#include <optional>

namespace tavrine::sandbox {

// Counts failed logins per key (an account ID or a device ID) over a sliding window and
// refuses further attempts on a key once it has used up its failures. Kept in memory only:
// a restarted sandbox forgives everyone.
class LoginThrottle {
public:
    using Clock = std::chrono::steady_clock;

    static constexpr int kMaxFailuresPerWindow = 5; // enough for typos, too few to walk 10^4 PINs
    static constexpr std::chrono::minutes kWindow{10};

    // How long key stays refused, or nothing when an attempt may go ahead.
    std::optional<std::chrono::seconds> refusedFor(const QString &key, Clock::time_point now);
    void recordFailure(const QString &key, Clock::time_point now);

private:
    void forgetExpired(std::deque<Clock::time_point> &failures, Clock::time_point now) const;

    QHash<QString, std::deque<Clock::time_point>> m_failuresByKey;
};

} // namespace tavrine::sandbox
