#pragma once

// Every text the connection controller gives its users, in one place: the window and the
// command line show them as they come, wherever the controller runs.
//
// They are written in English, the language of the log and of the system service, which has no
// user to speak to. Each is marked for translation under the context "ConnectionMessages", and
// the app puts it into its user's language where a person reads it, recognising it by the
// English template below (services/language/service_messages.h).

#include <QString>

#include <span>

namespace tavrine::connection_messages {

QString clientMissing();
QString connectionLost();
QString connectionLostUnblocked();
QString notRouted(const QString &why);
QString notBlocking(const QString &why);
QString blockNotLifted(const QString &why);
QString dnsNotInTunnel(const QString &why);
QString blockRestored();

// The translation context of the texts above.
inline constexpr char kContext[] = "ConnectionMessages";

// The texts above as written, "%1" where a reason goes.
std::span<const char *const> templates();

} // namespace tavrine::connection_messages
