/*
 * Reads the user's light or dark preference for applications from the registry and emits
 * preferenceChanged when it becomes different. The constructor opens the key, reads the value and
 * arms a one-shot notification; each signal then resets the event, arms it again and reads again.
 * If the key cannot be opened the preference stays none, and if it cannot be watched the first
 * value read is kept.
 */
#include "platform/system_colour_scheme.h"

#include "services/logging/log_categories.h"

#include <QWinEventNotifier>

#include <windows.h>

namespace tavrine::platform {

namespace {

constexpr wchar_t kPersonalizeKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
constexpr wchar_t kAppsUseLightTheme[] = L"AppsUseLightTheme";

// Windows' own light/dark switch for applications (Settings > Personalization > Colors),
// watched with RegNotifyChangeKeyValue: the key's event is signalled on a change, read again
// and armed anew.
class RegistryColourScheme : public SystemColourSchemeReader
{
public:
    RegistryColourScheme()
    {
        if (RegOpenKeyExW(HKEY_CURRENT_USER, kPersonalizeKey, 0, KEY_QUERY_VALUE | KEY_NOTIFY, &m_key)
            != ERROR_SUCCESS) {
            m_key = nullptr; // older systems have no such key: no preference
            return;
        }
        m_preference = read();
        m_changed = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        if (!m_changed || !arm())
            return;
        m_notifier = new QWinEventNotifier(m_changed, this);
        connect(m_notifier, &QWinEventNotifier::activated, this, [this] {
            // Reset and armed before the value is read: a change that lands after the read signals
            // the event again, whereas reading first could miss one made just before arming.
            ResetEvent(m_changed);
            arm();
            const auto now = read();
            // A change to another value of the same key signals the event too.
            if (now == m_preference)
                return;
            m_preference = now;
            Q_EMIT preferenceChanged();
        });
    }

    ~RegistryColourScheme() override
    {
        // The notifier goes first, because it watches the event handle that is closed next.
        delete m_notifier;
        if (m_changed)
            CloseHandle(m_changed);
        if (m_key)
            RegCloseKey(m_key);
    }

    SystemColourPreference preference() const override { return m_preference; }

private:
    SystemColourPreference read() const
    {
        DWORD value = 0;
        DWORD size = sizeof(value);
        DWORD type = 0;
        // A missing value, one of another type or one too long for a DWORD gives none.
        if (RegQueryValueExW(m_key, kAppsUseLightTheme, nullptr, &type, reinterpret_cast<BYTE *>(&value), &size)
                != ERROR_SUCCESS
            || type != REG_DWORD)
            return SystemColourPreference::none;
        return value == 0 ? SystemColourPreference::dark : SystemColourPreference::light;
    }

    bool arm()
    {
        const auto status = RegNotifyChangeKeyValue(m_key, FALSE, REG_NOTIFY_CHANGE_LAST_SET, m_changed, TRUE);
        if (status != ERROR_SUCCESS)
            qCDebug(lcApp) << "The colour scheme's registry key cannot be watched:" << status;
        return status == ERROR_SUCCESS;
    }

    HKEY m_key = nullptr;
    HANDLE m_changed = nullptr;
    QWinEventNotifier *m_notifier = nullptr;
    SystemColourPreference m_preference = SystemColourPreference::none;
};

} // namespace

std::unique_ptr<SystemColourSchemeReader> systemColourSchemeReader()
{
    return std::make_unique<RegistryColourScheme>();
}

} // namespace tavrine::platform
