/*
 * Builds a route's one-line text from its destination, gateway and interface.
 */
#include "platform/routes.h"

namespace tavrine::platform {

QString Route::text() const
{
    const auto destination = network.toString() + QLatin1Char('/') + QString::number(prefixLength);
    // An unreachable route ends here, so its gateway and interface are never read.
    if (unreachable)
        return QStringLiteral("unreachable ") + destination;
    auto text = destination;
    if (!gateway.isNull())
        text += QStringLiteral(" via ") + gateway.toString();
    return text + QStringLiteral(" dev ") + interfaceName;
}

} // namespace tavrine::platform
