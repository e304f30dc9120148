#pragma once

// Awaits the next emission of one signal, and also resumes when the sender is destroyed first,
// so a coroutine waiting on an object that dies is never left suspended for ever.
//
//     NextEmission finished(reply, &QNetworkReply::finished); // connects now
//     reply->start();                                        // may even emit at once
//     const bool emitted = co_await finished;                // false: the sender was destroyed
//
// Connect before starting the work; the awaiter must stay where it was made (it is neither
// copied nor moved), which a local in the coroutine frame does. The coroutine resumes inside
// the emission, as QCoro's own awaiters do.

#include <QMetaObject>
#include <QObject>

#include <coroutine>
#include <utility>

namespace tavrine {

class NextEmission
{
public:
    template <typename Sender, typename Signal>
    NextEmission(Sender *sender, Signal signal)
    {
        m_emission = QObject::connect(sender, signal, [this](auto &&...) { settle(true); });
        m_destruction = QObject::connect(sender, &QObject::destroyed, [this] { settle(false); });
    }

    NextEmission(const NextEmission &) = delete;
    NextEmission &operator=(const NextEmission &) = delete;

    ~NextEmission() { disconnect(); }

    // The awaiter only points here, so the connections stay with this object (GCC 12 copies
    // awaiters that co_await is given by reference).
    class Awaiter
    {
    public:
        explicit Awaiter(NextEmission *owner) : m_owner(owner) {}
        bool await_ready() const noexcept { return m_owner->m_settled; }
        void await_suspend(std::coroutine_handle<> waiting) noexcept { m_owner->m_waiting = waiting; }
        bool await_resume() const noexcept { return m_owner->m_emitted; }

    private:
        NextEmission *m_owner;
    };

    Awaiter operator co_await() & noexcept { return Awaiter(this); }

private:
    void settle(bool emitted)
    {
        if (m_settled)
            return;
        disconnect();
        m_settled = true;
        m_emitted = emitted;
        if (m_waiting)
            std::exchange(m_waiting, {}).resume();
    }

    void disconnect()
    {
        QObject::disconnect(m_emission);
        QObject::disconnect(m_destruction);
    }

    QMetaObject::Connection m_emission;
    QMetaObject::Connection m_destruction;
    std::coroutine_handle<> m_waiting;
    bool m_settled = false;
    bool m_emitted = false;
};

} // namespace tavrine
