#include "services/traffic_counter.h"

#include "platform/platform.h"

#include <algorithm>

namespace tavrine {

void TrafficCounter::noteInterfacesBeforeStart()
{
    reset();
    const auto names = platform::networkInterfaceNames();
    m_before = QSet<QString>(names.begin(), names.end());
}

void TrafficCounter::attachAfterStart()
{
    m_interface.reset();
    m_baseline = {};
    auto names = platform::networkInterfaceNames();
    std::sort(names.begin(), names.end());
    for (const auto &name : names) {
        if (m_before.contains(name))
            continue;
        if (const auto counters = platform::interfaceCounters(name)) {
            m_interface = name;
            m_baseline = {counters->sent, counters->received};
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

TrafficCounter::Bytes TrafficCounter::read() const
{
    if (!m_interface)
        return {};
    const auto counters = platform::interfaceCounters(*m_interface);
    if (!counters)
        return {}; // the interface went away with the tunnel
    return {std::max<qint64>(0, counters->sent - m_baseline.sent),
            std::max<qint64>(0, counters->received - m_baseline.received)};
}

void TrafficCounter::reset()
{
    m_before.clear();
    m_interface.reset();
    m_baseline = {};
}

} // namespace tavrine
