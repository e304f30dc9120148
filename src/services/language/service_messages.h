#pragma once

// The services keep their messages in English: the log reads the same on every machine, the
// command line's --json answer stays the same for scripts, and the system service that runs the
// tunnel on Linux has no user whose language it could speak. A message is put into the user's
// language where a person reads it: the window's notices, the sign-in sheet's error box, the
// Connect tab's notice, the Kill Switch row, the command line's output. There
// `localizedServiceMessage` finds it in the translations by its English text, under the context
// of the service that produced it:
//
//   AccountMessages, ApiMessages   marked in account_service.cpp and api_*.cpp;
//   ConnectionMessages             the connection controller's own texts, marked in
//                                  services/tunnel/connection_messages.cpp; the rest of the
//                                  tunnel's, and the system service's, listed in
//                                  service_messages.cpp;
//   InstanceMessages               the running instance's refusals to the command line, listed;
//   KillSwitchMessages             the kill switch and its firewall, listed.
//
// The lists hold the English texts as the services write them. A text with a placeholder
// ("Traffic is still blocked: %1") is recognised with what fills it, and that part is looked up
// in turn. A message that is not known, or that arrives already translated, is shown as it is.

#include <QString>

namespace tavrine {

// QML reaches it as ServiceMessages.localized (screens/service_messages_qml.h).
QString localizedServiceMessage(const QString &message);

} // namespace tavrine
