#pragma once

// The services keep their messages in English: the log reads the same on every machine, and the
// command line's --json answer stays the same for scripts. A message is put into the user's
// language where a person reads it: the window's notices, the sign-in sheet's error box, the
// Kill Switch row, the command line's output. There `localizedServiceMessage` finds it in the
// translations by its English text, under the context of the service that produced it:
//
//   AccountMessages, ApiMessages   marked in account_service.cpp and api_*.cpp;
//   InstanceMessages               the running instance's refusals to the command line;
//   ConnectionMessages             the connection controller and the tunnel client's driver;
//   KillSwitchMessages             the kill switch and its firewall.
//
// The last three are listed in service_messages.cpp (for the translation tools) with their
// English texts as the services write them. A text with a placeholder ("Traffic is still
// blocked: %1") is recognised with what fills it, and that part is looked up in turn. A
// message that is not listed, or that arrives already translated, is shown as it is.

#include <QString>

namespace tavrine {

// QML reaches it as ServiceMessages.localized (screens/service_messages_qml.h).
QString localizedServiceMessage(const QString &message);

} // namespace tavrine
