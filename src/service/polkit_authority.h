#pragma once

// Asks polkit (org.freedesktop.PolicyKit1 on the system bus) whether the caller behind a bus
// name may do an action. The subject is always the caller's unique bus name, never a process
// id, which another process could take over between the check and the call.

#include "service/requests/caller_authority.h"

#include <QDBusConnection>

namespace tavrine {

class PolkitAuthority : public CallerAuthority
{
public:
    explicit PolkitAuthority(QDBusConnection bus);

    // The caller's name is its unique bus name. With `mayPrompt`, an agent shows a dialog.
    [[nodiscard]] QCoro::Task<Authorization> check(ServiceCaller caller, QString actionId, bool mayPrompt) override;

    static void registerTypes();

private:
    QDBusConnection m_bus;
};

} // namespace tavrine
