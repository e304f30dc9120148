#pragma once

#include "sandbox_context.h"

class QHttpServer;

namespace tavrine::sandbox {

// GET /api/accounts/me/devices and DELETE /api/accounts/me/devices/<id>.
void addDeviceRoutes(QHttpServer &server, SandboxContext &context);

} // namespace tavrine::sandbox
