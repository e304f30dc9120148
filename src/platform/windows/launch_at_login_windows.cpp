#include "platform/launch_at_login.h"

#include "platform/windows/win32_system.h"

#include <QDir>

#include <optional>
#include <string>

namespace tavrine::platform {

namespace {

// The Run value that earlier versions wrote. Windows never starts a program that asks for
// administrator rights from there, so it did nothing; it is removed whenever the switch changes.
constexpr wchar_t kOldRunValueName[] = L"Tavrine VPN";

// Every user's task begins with this; the user's SID and a closing parenthesis follow.
constexpr wchar_t kTaskNamePrefix[] = L"Tavrine VPN (";

// What the Task Scheduler's window calls its root folder, where the task lives.
const QString kTaskSchedulerRootFolder = QStringLiteral("Task Scheduler Library");

struct LogonTask
{
    std::wstring userSid;
    std::wstring name; // one per user of the machine: "Tavrine VPN (S-1-5-21-...)"
};

std::optional<LogonTask> logonTask()
{
    auto sid = win32::currentUserSid();
    if (!sid)
        return std::nullopt;
    std::wstring name = kTaskNamePrefix + *sid + L")";
    return LogonTask{std::move(*sid), std::move(name)};
}

} // namespace

QString launchAtLoginLocation()
{
    const auto task = logonTask();
    const QString name = task ? QString::fromStdWString(task->name) : QStringLiteral("Tavrine VPN");
    return kTaskSchedulerRootFolder + QLatin1Char('\\') + name;
}

bool launchAtLoginEnabled()
{
    const auto task = logonTask();
    return task && win32::logonTaskExists(task->name).value_or(false);
}

bool setLaunchAtLogin(bool enabled, const QString &program)
{
    const bool oldValueGone = win32::deleteCurrentUserRunValue(kOldRunValueName);
    const auto task = logonTask();
    if (!task)
        return false;
    bool changed = false;
    if (enabled) {
        const auto xml = win32::logonTaskXml(task->userSid, QDir::toNativeSeparators(program).toStdWString(),
                                             kMinimizedOption.toString().toStdWString());
        changed = win32::registerLogonTask(task->name, xml);
    } else {
        changed = win32::deleteLogonTask(task->name);
    }
    return changed && oldValueGone;
}

bool removeLaunchAtLoginEverywhere()
{
    const bool oldValueGone = win32::deleteCurrentUserRunValue(kOldRunValueName);
    return win32::deleteLogonTasksNamedFrom(kTaskNamePrefix).has_value() && oldValueGone;
}

} // namespace tavrine::platform
