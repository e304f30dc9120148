#pragma once

#include "sandbox_context.h"

class QHttpServer;

namespace tavrine::sandbox {

// GET /api/servers/all (API key only) and GET /api/servers/ (signed in).
void addServerRoutes(QHttpServer &server, SandboxContext &context);

} // namespace tavrine::sandbox
