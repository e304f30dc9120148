#pragma once

#include "standin_switches.h"

#include <QString>

// "run -c PATH": stays up like a tunnel client until terminated or told by a
// switch to fail. Returns the process exit code.
int runTunnelCommand(const QString& configPath, const StandinSwitches& switches);
