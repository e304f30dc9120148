#pragma once

// What the uninstaller asks of the program before it removes it, answered on the console
// without a window:
//   --remove-launch-at-login   removes every user's Launch at Login entry
// The exit code is 0 when it was done, 1 otherwise. (The system service lifts any block it left
// itself: tavrine-service --lift-block.)

#include <QCommandLineParser>
#include <QStringList>

namespace tavrine::maintenance {

void describe(QCommandLineParser &parser);

// True when the arguments ask for one of these (and so no window opens).
bool isAsked(const QStringList &arguments);

// Does what `parser` (processed) asks and prints what happened; needs a QCoreApplication.
int run(const QCommandLineParser &parser);

} // namespace tavrine::maintenance
