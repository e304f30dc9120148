#pragma once

#include "login_throttle.h"
#include "sandbox_state.h"

#include <QByteArray>

namespace tavrine::sandbox {

// What the route handlers of both listening ports share.
struct SandboxContext {
    SandboxState &state;
    LoginThrottle &loginThrottle;
    QByteArray apiKey;
};

} // namespace tavrine::sandbox
