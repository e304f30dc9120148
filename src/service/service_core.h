#pragma once

// What the system service owns on every system: the tunnel client, the kill switch's block,
// the preferences, and the connection controller over them, with the tunnel and block of an
// earlier run adopted (a restart of the service changes nothing on the network). Each system's
// entry point (main_linux.cpp, main_windows.cpp) puts its transport and authority in front.

#include "services/core/settings.h"
#include "services/tunnel/connection_controller.h"
#include "services/tunnel/kill_switch_firewall.h"
#include "services/tunnel/usque_service.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

namespace tavrine {

class ServiceCore
{
public:
    // Needs the application object: the preferences are named after it (nameApplication).
    ServiceCore();

    ConnectionController &controller() { return m_controller; }
    UsqueService &client() { return m_client; }

    // Stops our tunnel client, lifts the block and puts DNS back, says on standard error what
    // is left, and returns the exit code: 0 when all of it went.
    int liftEverything();

    // Ends the controller's work; the tunnel stays up, for the next start.
    void dispose() { m_controller.dispose(); }

    // The application's names and version, which the preferences and --version use.
    static void nameApplication();
    // The options every system's service takes: --help, --version and --lift-block.
    static void describeCommonOptions(QCommandLineParser &parser);
    static const QCommandLineOption &liftBlockOption();

private:
    UsqueService m_client;
    KillSwitchFirewall m_firewall;
    Settings m_settings; // where the service keeps its state, like everything it keeps
    ConnectionController m_controller;
};

} // namespace tavrine
