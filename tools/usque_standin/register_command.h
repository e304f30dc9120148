#pragma once

#include "standin_switches.h"

#include <QString>

// "register -c PATH -a -n NAME -m MODEL": writes an identity to PATH.
// Returns the process exit code.
int runRegisterCommand(const QString& configPath, const QString& deviceName, const QString& model,
                       const StandinSwitches& switches);
