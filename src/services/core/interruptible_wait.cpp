#include "services/core/interruptible_wait.h"

#include <QCoro/QCoroSignal>

namespace tavrine {

InterruptibleWait::InterruptibleWait(std::chrono::milliseconds duration)
{
    // A coarse timer may end up to 5 % early; these waits are promises to the user.
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setSingleShot(true);
    QObject::connect(&m_timer, &QTimer::timeout, this, &InterruptibleWait::end);
    m_timer.start(duration);
}

void InterruptibleWait::interrupt()
{
    if (m_ended || m_interrupted)
        return;
    m_interrupted = true;
    m_timer.stop();
    QMetaObject::invokeMethod(this, &InterruptibleWait::end, Qt::QueuedConnection);
}

void InterruptibleWait::end()
{
    if (m_ended)
        return;
    m_ended = true;
    Q_EMIT ended();
}

QCoro::Task<> InterruptibleWait::untilEnded()
{
    if (m_ended)
        co_return;
    co_await qCoro(this, &InterruptibleWait::ended);
}

} // namespace tavrine
