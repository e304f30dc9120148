#pragma once

// Asks polkit (org.freedesktop.PolicyKit1 on the system bus) whether the caller behind a bus
// name may do an action. The subject is always the caller's unique bus name, never a process
// id, which another process could take over between the check and the call.

#include <QCoro/QCoroTask>
#include <QDBusConnection>
#include <QString>

namespace tavrine {

struct Authorization
{
    bool authorized = false;
    QString reason; // why not, in words; empty when authorized
};

class PolkitAuthority
{
public:
    explicit PolkitAuthority(QDBusConnection bus);

    // `mayPrompt`: polkit may ask the user to authenticate (an agent shows a dialog), so the
    // answer may take as long as the user does.
    [[nodiscard]] QCoro::Task<Authorization> check(QString callerBusName, QString actionId, bool mayPrompt);

    static void registerTypes();

private:
    QDBusConnection m_bus;
};

} // namespace tavrine
