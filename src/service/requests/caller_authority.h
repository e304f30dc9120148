#pragma once

// Who called the service, and who decides whether that caller may do an action (polkit on
// Linux). The transport names the caller; it never acts on a call the authority refused.

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace tavrine {

struct ServiceCaller
{
    // How the transport knows the caller (a unique bus name, a local socket's peer), for the
    // authority and the log.
    QString name;
    // The caller's user, where the system names one.
    std::optional<uint> unixUser;
    // Where the system says so (Windows: from the caller's token): logged on at this machine,
    // and an elevated administrator (or the system itself).
    bool interactive = false;
    bool administrator = false;
};

struct Authorization
{
    bool authorized = false;
    QString reason; // why not, in words; empty when authorized
};

class CallerAuthority
{
public:
    virtual ~CallerAuthority() = default;

    // `mayPrompt`: the user may be asked to authenticate, so the answer may take as long as the
    // user does.
    [[nodiscard]] virtual QCoro::Task<Authorization> check(ServiceCaller caller, QString actionId, bool mayPrompt) = 0;
};

} // namespace tavrine
