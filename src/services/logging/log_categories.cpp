/*
 * Defines the categories that the header declares; the dotted names are what logging rules match
 * against.
 */
#include "services/logging/log_categories.h"

namespace tavrine {

Q_LOGGING_CATEGORY(lcApp, "tavrine.app")
Q_LOGGING_CATEGORY(lcApi, "tavrine.api")
Q_LOGGING_CATEGORY(lcAccount, "tavrine.account")
Q_LOGGING_CATEGORY(lcTunnel, "tavrine.tunnel")
Q_LOGGING_CATEGORY(lcUpdate, "tavrine.update")
Q_LOGGING_CATEGORY(lcService, "tavrine.service")

} // namespace tavrine
