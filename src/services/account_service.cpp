/*
 * Keeps the API client as a plain pointer and never deletes it.
 */
#include "services/account_service.h"

namespace tavrine {

AccountService::AccountService(ApiService *api, QObject *parent)
    : QObject(parent)
    , m_api(api)
{
}

} // namespace tavrine
