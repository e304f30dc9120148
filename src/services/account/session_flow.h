#pragma once

// The account and the tunnel together, in one place: signing in and then bringing the tunnel
// up, and taking the tunnel down and then signing out. Screens start these; the services are
// held through guarded pointers, so a flow may outlive the screen that started it.

#include "services/account/account_service.h"
#include "services/connection/vpn_service.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>

namespace tavrine::session {

enum class SignIn { create, login };

// Creates an account with `pin` (or logs in to `accountId` with `pin`), then starts the
// connect without waiting for it. False when the sign-in failed: the account service's error
// says why, and nothing is connected.
[[nodiscard]] QCoro::Task<bool> signInThenConnect(QPointer<AccountService> account, QPointer<VPNService> vpn,
                                                  SignIn kind, QString accountId, QString pin);

// Takes the tunnel down, calling off a connect in progress, and then starts the logout. Returns
// once the tunnel is down; the logout finishes by itself (clearing the stored credentials), and
// a failure in it is reported by the account service.
[[nodiscard]] QCoro::Task<> disconnectThenSignOut(QPointer<AccountService> account, QPointer<VPNService> vpn);

} // namespace tavrine::session
