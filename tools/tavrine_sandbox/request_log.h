#pragma once

class QHttpServer;

namespace tavrine::sandbox {

// Writes one line per request to stderr: time, method, path and status. Never headers, query
// or body, which is where tokens, PINs and the API key travel. Unrouted requests get a JSON 404.
void addRequestLog(QHttpServer &server);

} // namespace tavrine::sandbox
