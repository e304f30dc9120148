#pragma once

// A tunnel client for tests of the connection controller's rules: it starts no process and
// waits for nothing but the test. A test scripts what the client does (found or missing, a
// registration that fails, how each start ends, the running client dying) and reads back what
// the controller asked of it, in order.
//
// It behaves as the real driver does towards its caller (usque_service.h): a start registers
// first, the client runs from the moment its process would have started, a start that is
// called off ends with StartAborted and leaves that client to disconnect(), and a client that
// dies is forgotten. It holds no tunnel device, as the real client running without the rights
// to make one: the controller then finds no tunnel interface and leaves routing to the client,
// so the machine's routes are never touched. (That is Linux, where the tunnel interface is the
// one the client holds; where the adapter goes by a fixed label, as on Windows, the controller
// would wait for it and fail the connect as not routed.)

#include "services/tunnel/tunnel_client.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tavrine::test {

class FakeTunnelClient : public TunnelClient
{
    Q_OBJECT

public:
    // How one start ends.
    enum class Start {
        succeeds,
        // The client ends inside its grace period: the start fails with the scripted text.
        fails,
        // The client runs, but its start counts as done only once the test calls release() (or
        // the controller calls it off), so that other requests can arrive meanwhile.
        waitsForRelease,
    };
    Q_ENUM(Start)

    using TunnelClient::TunnelClient;

    // ---- the script ----
    void setBinaryPresent(bool present) { m_binaryPresent = present; }
    // Every registration fails with this text; nothing: it succeeds.
    void setRegistrationFailure(std::optional<QString> message) { m_registrationFailure = std::move(message); }
    // How the next starts end, in order; once these are used up, every start succeeds. A start
    // that fails says `failure`.
    void scriptStarts(QList<Start> starts, QString failure = {});
    // Ends a start that waits for release, at the next turn of the event loop.
    void release();
    // The running client ends by itself, as a process that crashed or was killed.
    void die();

    // ---- what happened ----
    // The controller's calls in order: "ensureRegistered", "connect", "disconnect", and
    // "abortStart" when it called off a start in progress (the controller also calls it as a
    // precaution when nothing starts; that is not noted).
    const QStringList &calls() const { return m_calls; }
    void clearCalls() { m_calls.clear(); }
    bool waitingForRelease() const { return m_waiting; }

    // ---- TunnelClient ----
    std::optional<QString> findBinary() override;
    // No configuration file: it names no peers.
    QString configPath() override { return {}; }
    QString logPath() override { return {}; }
    [[nodiscard]] QCoro::Task<> ensureRegistered() override;
    [[nodiscard]] QCoro::Task<> connect() override;
    bool isConnected() override { return m_running; }
    [[nodiscard]] QCoro::Task<> disconnect() override;
    void abortStart() override;
    // Nothing of the fake outlives a test.
    bool adoptRunningClient() override { return false; }
    bool holdsClient() const override { return m_running; }
    bool isStarting() const override { return m_starting; }
    // No process, so no tunnel device that the controller could find held by it.
    std::optional<platform::ProcessIdentity> clientProcess() const override { return std::nullopt; }
    QJsonObject clientNotes() const override { return m_notes; }
    void setClientNotes(const QJsonObject &notes) override;

Q_SIGNALS:
    // Ends the wait of a start that waits for release (release() or abortStart()).
    void startReleased();

private:
    void registerIdentity();
    // Calls off a start in progress; true when there was one.
    bool callOffStart();
    void forgetClient();

    bool m_binaryPresent = true;
    std::optional<QString> m_registrationFailure;
    QList<Start> m_starts;
    QString m_startFailure;

    QStringList m_calls;
    bool m_running = false;
    bool m_starting = false;
    bool m_waiting = false;
    bool m_abortRequested = false;
    QJsonObject m_notes;
};

} // namespace tavrine::test
