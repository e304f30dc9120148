/*
 * Turns termination signals into an ordinary end of the Qt event loop. On Unix the handler writes
 * a byte to one end of a socket pair, and a notifier on the other end calls exit(0) from the loop;
 * elsewhere the handler queues that call. The socket pair is global because a handler gets no
 * object, so only one instance may be active at a time.
 */
#include "termination_signals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {

constexpr int kTerminationSignals[] = {SIGTERM, SIGINT};

#ifdef Q_OS_UNIX
// Self-pipe: a signal handler may only write(); the event loop does the rest.
int gSignalPipe[2] = {-1, -1};

void onTerminationSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(gSignalPipe[0], &byte, 1);
}

void setDisposition(int signalNumber, void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets many interrupted system calls carry on instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    ::sigaction(signalNumber, &action, nullptr);
}
#else
void onTerminationSignal(int)
{
    // Windows runs console signal handlers on a thread of their own; posting is safe there.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [] { QCoreApplication::exit(0); },
                              Qt::QueuedConnection);
}
#endif

} // namespace

TerminationSignals::TerminationSignals(bool ignoreTermination)
{
#ifdef Q_OS_UNIX
    // Nothing is created here and m_handlersInstalled stays false, so the destructor leaves the
    // signals ignored.
    if (ignoreTermination) {
        for (int signalNumber : kTerminationSignals)
            setDisposition(signalNumber, SIG_IGN);
        return;
    }
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, gSignalPipe) != 0)
        qFatal("usque-standin: socketpair failed");
    m_notifier = std::make_unique<QSocketNotifier>(gSignalPipe[1], QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [] {
        char byte = 0;
        [[maybe_unused]] const auto count = ::read(gSignalPipe[1], &byte, 1);
        QCoreApplication::exit(0);
    });
    // Handlers go in last, when the socket pair and its notifier are ready for the first signal.
    for (int signalNumber : kTerminationSignals)
        setDisposition(signalNumber, onTerminationSignal);
    m_handlersInstalled = true;
#else
    for (int signalNumber : kTerminationSignals)
        std::signal(signalNumber, ignoreTermination ? SIG_IGN : onTerminationSignal);
#endif
}

TerminationSignals::~TerminationSignals()
{
#ifdef Q_OS_UNIX
    if (!m_handlersInstalled)
        return;
    // The default action returns before the sockets close, so a late signal cannot make the
    // handler write to a closed descriptor. From here on, such a signal ends the process at once.
    for (int signalNumber : kTerminationSignals)
        setDisposition(signalNumber, SIG_DFL);
    m_notifier.reset();
    ::close(gSignalPipe[0]);
    ::close(gSignalPipe[1]);
    gSignalPipe[0] = gSignalPipe[1] = -1;
#endif
}
