#pragma once

// The settings of a test program: one object over the preferences store, as the application's
// root holds one, handed to every service a test builds. Made on first use (after the user
// folders are isolated) and kept to the end of the program, so no service outlives it.

#include "services/core/settings.h"

namespace tavrine::test {

inline Settings *settings()
{
    static auto *const shared = new Settings;
    return shared;
}

} // namespace tavrine::test
