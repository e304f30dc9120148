#pragma once

// A fixed wait that someone else may cut short. It lives in the waiting coroutine's frame and
// owns its timer, so it always ends, also when whoever could interrupt it is gone. The waiter
// resumes from the event loop, never inside the call that interrupted it.

#include <QCoro/QCoroTask>
#include <QObject>
#include <QTimer>

#include <chrono>

namespace tavrine {

class InterruptibleWait : public QObject
{
    Q_OBJECT

public:
    explicit InterruptibleWait(std::chrono::milliseconds duration);

    // Ends the wait at the next turn of the event loop; the waiter sees interrupted().
    void interrupt();
    bool interrupted() const { return m_interrupted; }

    // Completes when the time has passed or the wait was interrupted.
    [[nodiscard]] QCoro::Task<> untilEnded();

Q_SIGNALS:
    void ended();

private:
    void end();

    QTimer m_timer;
    bool m_ended = false;
    bool m_interrupted = false;
};

} // namespace tavrine
