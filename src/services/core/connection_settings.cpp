/*
 * Holds the two choices in memory and writes each change straight to the preferences, while load()
 * fills them from there and reports a value of the wrong type as false.
 */
#include "services/core/connection_settings.h"

#include "services/core/preferences.h"

namespace tavrine {

namespace {

const QString kKillSwitchKey = QStringLiteral("killSwitch");
const QString kAutoConnectKey = QStringLiteral("autoConnect");

} // namespace

bool ConnectionSettings::load()
{
    try {
        Preferences preferences;
        // A key that was never stored is no failure; it gives the default.
        m_killSwitch = preferences.boolean(kKillSwitchKey).value_or(kKillSwitchDefault);
        m_autoConnect = preferences.boolean(kAutoConnectKey).value_or(kAutoConnectDefault);
    } catch (const PreferenceTypeError &) {
        return false;
    }
    return true;
}

void ConnectionSettings::setKillSwitch(bool value)
{
    m_killSwitch = value;
    Preferences().setBoolean(kKillSwitchKey, value);
}

void ConnectionSettings::setAutoConnect(bool value)
{
    m_autoConnect = value;
    Preferences().setBoolean(kAutoConnectKey, value);
}

} // namespace tavrine
