#pragma once

class QCoreApplication;

namespace tavrine::sandbox {

// Makes SIGTERM and SIGINT end the event loop of app, so that main() can save the state
// and exit normally instead of dying inside a signal handler.
void quitOnTerminationSignals(QCoreApplication &app);

} // namespace tavrine::sandbox
