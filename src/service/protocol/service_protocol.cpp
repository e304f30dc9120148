/*
 * Gives ServiceStatistics its D-Bus form, a structure of two unsigned and one signed 64-bit
 * integers. Both operators must stream the fields in the same order, and QtDBus uses them only
 * after registerServiceProtocolTypes() has run.
 */
#include "service/protocol/service_protocol.h"

#include <QDBusMetaType>

namespace tavrine {

QDBusArgument &operator<<(QDBusArgument &argument, const ServiceStatistics &statistics)
{
    argument.beginStructure();
    argument << statistics.sent << statistics.received << statistics.connectedSinceMsecs;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, ServiceStatistics &statistics)
{
    argument.beginStructure();
    argument >> statistics.sent >> statistics.received >> statistics.connectedSinceMsecs;
    argument.endStructure();
    return argument;
}

void registerServiceProtocolTypes()
{
    qDBusRegisterMetaType<ServiceStatistics>();
}

} // namespace tavrine
