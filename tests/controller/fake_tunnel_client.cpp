#include "fake_tunnel_client.h"

#include "services/core/next_emission.h"
#include "services/core/user_facing_error.h"

#include <QMetaObject>

namespace tavrine::test {

void FakeTunnelClient::scriptStarts(QList<Start> starts, QString failure)
{
    m_starts = std::move(starts);
    m_startFailure = std::move(failure);
}

void FakeTunnelClient::release()
{
    // Queued, as a process event or the end of a grace period arrives: the waiting start does
    // not resume inside its caller.
    QMetaObject::invokeMethod(this, &FakeTunnelClient::startReleased, Qt::QueuedConnection);
}

void FakeTunnelClient::die()
{
    forgetClient();
}

std::optional<QString> FakeTunnelClient::findBinary()
{
    if (!m_binaryPresent)
        return std::nullopt;
    return QStringLiteral("/nonexistent/usque"); // never run
}

void FakeTunnelClient::registerIdentity()
{
    if (m_registrationFailure)
        throw DriverException(*m_registrationFailure);
}

QCoro::Task<> FakeTunnelClient::ensureRegistered()
{
    m_calls.append(QStringLiteral("ensureRegistered"));
    registerIdentity();
    co_return;
}

QCoro::Task<> FakeTunnelClient::connect()
{
    m_calls.append(QStringLiteral("connect"));
    if (m_running || m_starting)
        co_return; // never a second client
    if (!m_binaryPresent)
        throw DriverException(QStringLiteral("the client is not installed"));
    const auto start = m_starts.isEmpty() ? Start::succeeds : m_starts.takeFirst();
    m_starting = true;
    m_abortRequested = false;
    try {
        registerIdentity();
    } catch (...) {
        m_starting = false;
        throw;
    }
    // From here on the client runs, as the real one does once its process has started.
    m_running = true;
    if (start == Start::waitsForRelease) {
        NextEmission released(this, &FakeTunnelClient::startReleased);
        m_waiting = true;
        const bool stillHere = co_await released;
        if (!stillHere)
            throw StartAborted(); // the test is ending: nothing of this object may be touched
        m_waiting = false;
    }
    m_starting = false;
    if (m_abortRequested)
        throw StartAborted(); // whoever called it off stops the client
    if (start == Start::fails) {
        forgetClient();
        throw DriverException(m_startFailure);
    }
}

QCoro::Task<> FakeTunnelClient::disconnect()
{
    m_calls.append(QStringLiteral("disconnect"));
    callOffStart();
    forgetClient();
    co_return;
}

void FakeTunnelClient::abortStart()
{
    if (callOffStart())
        m_calls.append(QStringLiteral("abortStart"));
}

bool FakeTunnelClient::callOffStart()
{
    if (!m_starting || m_abortRequested)
        return false;
    m_abortRequested = true;
    if (m_waiting)
        release();
    return true;
}

void FakeTunnelClient::setClientNotes(const QJsonObject &notes)
{
    if (m_running)
        m_notes = notes;
}

void FakeTunnelClient::forgetClient()
{
    m_running = false;
    m_notes = {};
}

} // namespace tavrine::test
