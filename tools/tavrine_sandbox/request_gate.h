#pragma once

#include "sandbox_context.h"

#include <QHttpServerResponse>

#include <functional>

class QHttpServerRequest;

namespace tavrine::sandbox {

// Runs handler when the request carries the API key in X-Api-Key; otherwise answers 403.
QHttpServerResponse withApiKey(const QHttpServerRequest &request, const SandboxContext &context,
                               const std::function<QHttpServerResponse()> &handler);

// As withApiKey, and the request must also carry a live bearer token (else 401); handler gets
// the account and device that the token speaks for.
QHttpServerResponse withSession(const QHttpServerRequest &request, SandboxContext &context,
                                const std::function<QHttpServerResponse(const Session &)> &handler);

} // namespace tavrine::sandbox
