#pragma once

// Drives the external MASQUE client (`usque`): finds it, keeps its configuration file in
// the user's data folder, registers a WARP identity on first use, starts it in tunnel mode
// as a child process, judges the start after a grace period, and stops it.
//
// The driver only ever acts on the client it started itself: the child it holds, or, after a
// restart of the application, the client a record names and the system confirms (same pid,
// start time, executable and configuration). Another process under the same name is never
// counted as our tunnel and never stopped. The client writes its output into a bounded log
// file of its own, so it can outlive the application.

#include "platform/firewall.h"
#include "services/tunnel/client_log.h"
#include "services/tunnel/client_record.h"
#include "services/tunnel/tunnel_client.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QTimer>

#include <chrono>
#include <exception>
#include <optional>

namespace tavrine {

class InterruptibleWait;

// Fixed waits of the driver; tests may shorten them.
struct UsqueTiming
{
    // The client needs this long to fail on a bad identity or missing rights.
    std::chrono::milliseconds gracePeriod{3000};
    // Time a client gets to end by itself after the termination request.
    std::chrono::milliseconds terminateWait{800};
    // Lets the system release the tunnel device before anything starts again.
    std::chrono::milliseconds settleWait{300};
    // A registration that has not ended by then is treated as failed.
    std::chrono::milliseconds registrationLimit{120000};
};

class UsqueService : public TunnelClient
{
    Q_OBJECT

public:
    // The registration's output beyond this many characters is dropped; only the newest part is kept.
    static constexpr qsizetype kRegistrationOutputLimit = ClientLog::kErrorTextLimit;

    // `applicationFolder` is where the client is looked for first; empty means the folder
    // of the running executable.
    explicit UsqueService(QObject *parent = nullptr, UsqueTiming timing = {}, QString applicationFolder = {});
    // A client that runs when the application ends is left running, not stopped; its record
    // stays so that the next start finds it.
    ~UsqueService() override;

    std::optional<QString> findBinary() override;
    QString configPath() override;
    // The client's own output.
    QString logPath() override;
    bool hasIdentity();

    // Throws DriverException, or StartAborted when abortStart() called it off.
    [[nodiscard]] QCoro::Task<> ensureRegistered() override;
    // Throws DriverException, ProcessStartException when the system cannot start the client,
    // or StartAborted.
    [[nodiscard]] QCoro::Task<> connect() override;
    // True while our own client runs.
    bool isConnected() override;
    // Calls off a start in progress and stops our own client, if there is one.
    [[nodiscard]] QCoro::Task<> disconnect() override;
    // Calls off a registration or a start in progress; its connect() (or ensureRegistered())
    // ends with StartAborted.
    // The client of an aborted start is left to disconnect().
    void abortStart() override;

    // Takes over our own client from an earlier run of the application when the record names
    // one that still runs; a stale record (gone, or not ours) is removed. True when adopted.
    bool adoptRunningClient() override;

    // A client of ours is held (started here or adopted), running or not yet seen to end.
    bool holdsClient() const override { return m_client.has_value(); }
    bool isStarting() const override { return m_starting; }
    std::optional<int> lastExitCode() const { return m_lastExitCode; }
    // The running client's identity, while one is held.
    std::optional<platform::ProcessIdentity> clientProcess() const override;

    // What the controller keeps about the running tunnel, stored with the client's record so a
    // later start can carry on; empty for a client started by this run until set.
    QJsonObject clientNotes() const override { return m_client ? m_client->record.notes : QJsonObject(); }
    void setClientNotes(const QJsonObject &notes) override;

Q_SIGNALS:
    void clientStarted();
    void clientExited(int exitCode);

private:
    struct HeldClient
    {
        ClientRecord record;
        QPointer<QProcess> child; // none for a client adopted from an earlier run
    };

    [[nodiscard]] QCoro::Task<> runRegistration(QString executable);
    QProcess *startClient(const QString &executable, platform::TunnelClientConfinement &confinement);
    void watch(QProcess *child);
    void forgetClient();
    bool clientRuns() const;
    [[nodiscard]] QCoro::Task<> stop(HeldClient client);
    ClientRecordFile recordFile();
    ClientLog clientLog() { return ClientLog(logPath()); }

    UsqueTiming m_timing;
    QString m_applicationFolder;
    std::optional<HeldClient> m_client;
    std::optional<int> m_lastExitCode;
    std::optional<QString> m_configPath;
    std::optional<QString> m_executablePath;
    bool m_registering = false;
    bool m_starting = false;
    bool m_abortRequested = false;
    bool m_destroying = false;
    QPointer<QProcess> m_registration;
    QPointer<InterruptibleWait> m_grace;
    qint64 m_runLogOffset = 0;
    QTimer m_logBoundTimer;
};

} // namespace tavrine
