#pragma once

// Who may change the tunnel where there is no polkit (Windows): decided from what the system
// says of the caller's logon (its token), as polkit's rules decide on Linux. A user logged on
// at this machine may connect, disconnect and set the kill switch, also when that lifts a
// standing block (an active local session may, on Linux too); an administrator or the system
// itself may do anything; anyone else (a service account, a network logon) nothing. Nobody is
// asked to authenticate: Windows has no agent for a service to ask through.

#include "service/requests/caller_authority.h"

namespace tavrine {

class LocalLogonAuthority : public CallerAuthority
{
public:
    [[nodiscard]] QCoro::Task<Authorization> check(ServiceCaller caller, QString actionId, bool mayPrompt) override;

    // The same decision, at once.
    static Authorization decide(const ServiceCaller &caller);
};

} // namespace tavrine
