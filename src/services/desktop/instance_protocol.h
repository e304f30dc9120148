#pragma once

// What a second launch or the command line says to the running instance, and what it answers.
// One request and one reply per connection, each a single line of compact JSON:
//
//   request  {"command": "status" | "connect" | "disconnect" | "locations" | "show",
//             "location": "<id>"}                        (location: connect only, optional)
//   reply    {"ok": true, "state": "connected" | "connecting" | "disconnecting" | "disconnected",
//             "signedIn": bool, "location": {"id", "name", "country", "countryCode"} | null,
//             "stats": {"bytesSent", "bytesReceived", "durationSeconds"}}   (stats: connected only)
//            {"ok": true, "locations": [{"id", "name", "country", "countryCode", "selected"}]}
//            {"ok": true}                                                   (show)
//            {"ok": false, "error": "<text for the user>", "reason": "<one of the kReason values>"}

#include <QString>

namespace tavrine::instance_protocol {

inline constexpr QLatin1String kStatus{"status"};
inline constexpr QLatin1String kConnect{"connect"};
inline constexpr QLatin1String kDisconnect{"disconnect"};
inline constexpr QLatin1String kLocations{"locations"};
inline constexpr QLatin1String kShow{"show"};

// Why a command was refused or failed.
inline constexpr QLatin1String kReasonSignedOut{"signed-out"};
inline constexpr QLatin1String kReasonUnknownLocation{"unknown-location"};
inline constexpr QLatin1String kReasonFailed{"failed"};
inline constexpr QLatin1String kReasonTimedOut{"timed-out"};
inline constexpr QLatin1String kReasonBadRequest{"bad-request"};

// A request or reply longer than this is not ours: the connection is dropped.
inline constexpr qsizetype kMaxMessageBytes = 64 * 1024;

} // namespace tavrine::instance_protocol
