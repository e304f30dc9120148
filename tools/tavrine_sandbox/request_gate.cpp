/*
 * Guards the routes with two checks in a row, the API key and then the bearer token. withSession
 * is built on withApiKey, so a request with both wrong gets 403, not 401. The handler runs only
 * after the checks pass, and its response is returned unchanged.
 */
#include "request_gate.h"

#include "http_json.h"

#include <QDateTime>
#include <QHttpServerRequest>

namespace tavrine::sandbox {
namespace {

// Equal-time comparison, so that response timing says nothing about how much of a key was right.
bool sameSecret(QByteArrayView offered, QByteArrayView expected)
{
    // The length difference has to count: the loop covers only the expected bytes, so "abcd"
    // offered for "abc" would otherwise match.
    unsigned char difference = offered.size() == expected.size() ? 0 : 1;
    for (qsizetype i = 0; i < expected.size(); ++i)
        difference |= static_cast<unsigned char>(expected[i] ^ (i < offered.size() ? offered[i] : 0));
    return difference == 0;
}

QString bearerToken(const QHttpServerRequest &request)
{
    // Only a lowered copy is compared with the scheme, so the token keeps its case: "BEARER AbC"
    // gives "AbC". A missing header or another scheme gives an empty token.
    const QByteArray authorization = headerValue(request, "Authorization").trimmed();
    constexpr QByteArrayView scheme = "bearer "; // the scheme name is case-insensitive
    if (!authorization.toLower().startsWith(scheme))
        return {};
    return QString::fromLatin1(authorization.mid(scheme.size()).trimmed());
}

} // namespace

QHttpServerResponse withApiKey(const QHttpServerRequest &request, const SandboxContext &context,
                               const std::function<QHttpServerResponse()> &handler)
{
    if (!sameSecret(headerValue(request, "X-Api-Key"), context.apiKey))
        return errorResponse(StatusCode::Forbidden, "invalid_api_key", "Missing or wrong API key");
    return handler();
}

QHttpServerResponse withSession(const QHttpServerRequest &request, SandboxContext &context,
                                const std::function<QHttpServerResponse(const Session &)> &handler)
{
    return withApiKey(request, context, [&]() -> QHttpServerResponse {
        const auto session = context.state.sessionForToken(bearerToken(request));
        if (!session) {
            return errorResponse(StatusCode::Unauthorized, "invalid_token",
                                 "Missing, unknown or revoked access token");
        }
        // Noted before the handler runs, so a request that removes its own device is stamped while
        // the device still exists.
        context.state.noteDeviceSeen(*session, QDateTime::currentDateTimeUtc());
        return handler(*session);
    });
}

} // namespace tavrine::sandbox
