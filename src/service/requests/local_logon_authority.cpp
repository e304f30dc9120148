/*
 * Answers each check from the caller's two logon flags alone; the action and the prompt setting
 * play no part, and nothing is waited for.
 */
#include "service/requests/local_logon_authority.h"

namespace tavrine {

Authorization LocalLogonAuthority::decide(const ServiceCaller &caller)
{
    if (caller.administrator || caller.interactive)
        return {true, {}};
    return {false, QStringLiteral("the caller is not logged on at this computer")};
}

QCoro::Task<Authorization> LocalLogonAuthority::check(ServiceCaller caller, QString, bool)
{
    co_return decide(caller);
}

} // namespace tavrine
