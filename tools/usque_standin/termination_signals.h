#pragma once

#include <QtGlobal>

#include <memory>

class QSocketNotifier;

// Turns SIGTERM and SIGINT into a clean QCoreApplication::exit(0), so that the
// TUN device and other resources are released the ordinary way. With
// ignoreTermination both are ignored and only SIGKILL ends the process, like a
// client that hangs while tearing its tunnel down.
class TerminationSignals
{
public:
    explicit TerminationSignals(bool ignoreTermination);
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

private:
#ifdef Q_OS_UNIX
    std::unique_ptr<QSocketNotifier> m_notifier;
    bool m_handlersInstalled = false;
#endif
};
