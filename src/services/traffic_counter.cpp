/*
 * Turns the system's running byte totals for an interface into figures for one connection by
 * subtracting a baseline. The caller notes the existing interfaces, starts the client, attaches
 * and then polls, and polling repeats the search while it is still open. Resuming skips the search
 * and takes both name and baseline from the caller.
 */
#include "services/traffic_counter.h"

#include "platform/platform.h"

#include <algorithm>

namespace tavrine {

void TrafficCounter::noteInterfacesBeforeStart()
{
    reset();
    for (const auto &entry : platform::networkInterfaces())
        m_before.insert(entry.name);
}

void TrafficCounter::attachAfterStart(const QString &labelFromClient)
{
    // The noted names stay, unlike in reset(), because the search below may need them to tell
    // which interface is new.
    m_interface.reset();
    m_baseline = {};
    m_labelFromClient = labelFromClient;
    m_looking = true;
    findTunnelInterface();
}

std::optional<QString> TrafficCounter::expectedLabel() const
{
    return m_labelFromClient.isEmpty() ? platform::tunnelInterfaceLabel() : std::optional<QString>(m_labelFromClient);
}

bool TrafficCounter::expectsNamedInterface() const
{
    return expectedLabel().has_value();
}

void TrafficCounter::lookAgain()
{
    if (!m_interface && m_looking)
        findTunnelInterface();
}

void TrafficCounter::findTunnelInterface()
{
    auto interfaces = platform::networkInterfaces();
    // Sorting makes the choice independent of the system's order when several interfaces qualify:
    // the first name wins.
    std::sort(interfaces.begin(), interfaces.end(),
              [](const auto &a, const auto &b) { return a.name < b.name; });
    const auto label = expectedLabel();
    for (const auto &entry : interfaces) {
        const bool isTunnel = label ? entry.label.compare(*label, Qt::CaseInsensitive) == 0
                                    : !m_before.contains(entry.name);
        if (!isTunnel)
            continue;
        // A match whose counters can't be read is passed over, and the search stays open for the
        // next look.
        if (const auto counters = platform::interfaceCounters(entry.name)) {
            m_interface = entry.name;
            m_baseline = {counters->sent, counters->received};
            m_looking = false;
            return;
        }
    }
}

void TrafficCounter::resume(const QString &interfaceName, Bytes baseline)
{
    reset();
    if (!platform::interfaceCounters(interfaceName))
        return; // gone since: nothing to count
    m_interface = interfaceName;
    m_baseline = baseline;
}

TrafficCounter::Bytes TrafficCounter::read()
{
    lookAgain();
    if (!m_interface)
        return {};
    const auto counters = platform::interfaceCounters(*m_interface);
    if (!counters)
        return {}; // the interface went away with the tunnel
    // Counters that restarted lower give zero, not a negative count: baseline 500, now 120, reads
    // as 0.
    return {std::max<qint64>(0, counters->sent - m_baseline.sent),
            std::max<qint64>(0, counters->received - m_baseline.received)};
}

void TrafficCounter::reset()
{
    m_before.clear();
    m_labelFromClient.clear();
    m_looking = false;
    m_interface.reset();
    m_baseline = {};
}

} // namespace tavrine
