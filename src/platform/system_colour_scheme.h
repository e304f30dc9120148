#pragma once

// Whether the desktop asks applications for light or dark colours, read from the system and
// followed while the application runs.
//
//   Linux:   the freedesktop portal's setting "color-scheme" in the namespace
//            "org.freedesktop.appearance" (org.freedesktop.portal.Settings on the session bus:
//            Read, and the signal SettingChanged). 0 no preference, 1 dark, 2 light.
//   Windows: the value AppsUseLightTheme under
//            HKCU\Software\Microsoft\Windows\CurrentVersion\Themes\Personalize (0 dark, 1 light),
//            watched with RegNotifyChangeKeyValue.

#include <QObject>

#include <memory>

namespace tavrine::platform {

enum class SystemColourPreference { none, dark, light };

class SystemColourSchemeReader : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // What the system asks for now; `none` when it says nothing (or cannot be asked).
    virtual SystemColourPreference preference() const = 0;

Q_SIGNALS:
    // The system's preference changed while the application runs.
    void preferenceChanged();
};

// The reader of this system's desktop session. It answers at once with what the system says
// (a short wait at most); a desktop service that has first to be started answers later through
// preferenceChanged.
std::unique_ptr<SystemColourSchemeReader> systemColourSchemeReader();

} // namespace tavrine::platform
