#pragma once

// The connection settings the user chooses, kept in the preferences: whether the kill switch
// restarts (and blocks) a lost tunnel, and whether the tunnel comes up by itself after sign-in.

namespace tavrine {

class ConnectionSettings
{
public:
    static constexpr bool kKillSwitchDefault = true;
    static constexpr bool kAutoConnectDefault = false;

    bool killSwitch() const { return m_killSwitch; }
    bool autoConnect() const { return m_autoConnect; }

    // Reads both, in that order. A stored value of the wrong type ends the load: what was read
    // before it stays, the rest keeps its default, and the result is false.
    bool load();

    // Each change is stored at once; a store that cannot be written keeps the value for this run.
    void setKillSwitch(bool value);
    void setAutoConnect(bool value);

private:
    bool m_killSwitch = kKillSwitchDefault;
    bool m_autoConnect = kAutoConnectDefault;
};

} // namespace tavrine
