#pragma once

// The application's logging categories, one per area, so a user or a developer can turn an
// area's messages on or off (QT_LOGGING_RULES, e.g. "tavrine.tunnel.debug=true").

#include <QLoggingCategory>

namespace tavrine {

Q_DECLARE_LOGGING_CATEGORY(lcApp)     // tavrine.app: start-up, windows, the root
Q_DECLARE_LOGGING_CATEGORY(lcApi)     // tavrine.api: the backend client
Q_DECLARE_LOGGING_CATEGORY(lcAccount) // tavrine.account: the account and its flows
Q_DECLARE_LOGGING_CATEGORY(lcTunnel)  // tavrine.tunnel: the connection controller and the tunnel client
Q_DECLARE_LOGGING_CATEGORY(lcUpdate)  // tavrine.update: the update checker
Q_DECLARE_LOGGING_CATEGORY(lcService) // tavrine.service: the system service and its callers

} // namespace tavrine
