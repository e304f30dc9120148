#pragma once

// What the uninstaller asks of the program before it removes it, answered on the console
// without a window:
//   --lift-block               (Windows, where the app holds the block) lifts every block of
//                              ours in the firewall (and puts DNS back), so that removing the
//                              app never leaves the machine offline
//   --remove-launch-at-login   removes every user's Launch at Login entry
// Both may be given at once; the exit code is 0 when everything asked for was done, 1 otherwise.

#include <QCommandLineParser>
#include <QStringList>

namespace tavrine::maintenance {

void describe(QCommandLineParser &parser);

// True when the arguments ask for one of these (and so no window opens).
bool isAsked(const QStringList &arguments);

// Does what `parser` (processed) asks and prints what happened; needs a QCoreApplication.
int run(const QCommandLineParser &parser);

} // namespace tavrine::maintenance
