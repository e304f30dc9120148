#pragma once

#include "sandbox_context.h"

class QHttpServer;

namespace tavrine::sandbox {

// POST /api/accounts/register, POST /api/accounts/login and GET /api/accounts/me.
void addAccountRoutes(QHttpServer &server, SandboxContext &context);

} // namespace tavrine::sandbox
