#pragma once

// Drives the external MASQUE client (`usque`): finds it, keeps its configuration file in
// the user's data folder, registers a WARP identity on first use, starts it in tunnel mode
// as a child process, judges the start after a grace period, and stops it.

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QStringDecoder>

#include <chrono>
#include <optional>

namespace tavrine {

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

class UsqueService : public QObject
{
    Q_OBJECT

public:

    // Error output beyond this many characters is dropped; only the newest part is kept.
    static constexpr qsizetype kErrorBufferLimit = 8000;

    // `applicationFolder` is where the client is looked for first; empty means the folder
    // of the running executable.
    explicit UsqueService(QObject *parent = nullptr, UsqueTiming timing = {}, QString applicationFolder = {});
    // A client that runs when the application ends is left running, not stopped.
    ~UsqueService() override;

    std::optional<QString> findBinary();
    bool binaryExists() { return findBinary().has_value(); }
    QString configPath();
    bool hasIdentity();

    // Throws DriverException.
    [[nodiscard]] QCoro::Task<> ensureRegistered();
    // Throws DriverException, or ProcessStartException when the system cannot start the client.
    [[nodiscard]] QCoro::Task<> connect();
    bool isConnected();
    [[nodiscard]] QCoro::Task<> disconnect();

    bool holdsClient() const { return !m_process.isNull(); }
    std::optional<int> lastExitCode() const { return m_lastExitCode; }

Q_SIGNALS:
    void clientStarted();
    void clientExited(int exitCode);

private:
    void watch(QProcess *child);

    UsqueTiming m_timing;
    QString m_applicationFolder;
    QPointer<QProcess> m_process;
    std::optional<int> m_lastExitCode;
    std::optional<QString> m_configPath;
    std::optional<QString> m_executablePath;
    bool m_registering = false;
    QString m_errorBuffer;
    QStringDecoder m_errorDecoder{QStringDecoder::Utf8};
};

} // namespace tavrine
