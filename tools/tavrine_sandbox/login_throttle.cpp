/*
 * Keeps, per key, a queue of failure times with the oldest in front, and derives the waiting time
 * from it.
 */
#include "login_throttle.h"

namespace tavrine::sandbox {

std::optional<std::chrono::seconds> LoginThrottle::refusedFor(const QString &key, Clock::time_point now)
{
    const auto found = m_failuresByKey.find(key);
    if (found == m_failuresByKey.end())
        return std::nullopt;
    forgetExpired(*found, now);
    if (found->size() < static_cast<size_t>(kMaxFailuresPerWindow)) {
        // Dropping emptied entries keeps the map from holding every key that ever failed.
        if (found->empty())
            m_failuresByKey.erase(found);
        return std::nullopt;
    }
    // Refused until enough failures have left the window to free one attempt.
    const auto freedAt = (*found)[found->size() - kMaxFailuresPerWindow] + kWindow;
    // Rounded up, so waiting that long is enough. Failures at 0, 60, 120, 180 and 240 s, asked at
    // 300 s: the first leaves at 600 s, giving 300.
    return std::chrono::ceil<std::chrono::seconds>(freedAt - now);
}

void LoginThrottle::recordFailure(const QString &key, Clock::time_point now)
{
    auto &failures = m_failuresByKey[key];
    forgetExpired(failures, now);
    failures.push_back(now);
}

void LoginThrottle::forgetExpired(std::deque<Clock::time_point> &failures, Clock::time_point now) const
{
    while (!failures.empty() && failures.front() + kWindow <= now)
        failures.pop_front();
}

} // namespace tavrine::sandbox
