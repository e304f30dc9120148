#pragma once

// What the connection controller asks of the tunnel client it drives. The real one is the
// external MASQUE client's driver (usque_service.h); tests of the controller's rules put a fake
// behind it that starts no process.
//
// Every operation that waits throws a UserFacingError (or StartAborted, when abortStart()
// called it off) on failure.

#include "platform/platform.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include <exception>
#include <optional>

namespace tavrine {

// A start that was called off (by disconnect() or abortStart()) before it completed. Not a
// failure: nobody is told about it.
class StartAborted : public std::exception
{
public:
    const char *what() const noexcept override { return "tunnel client start aborted"; }
};

class TunnelClient : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // The client's executable, where it is found; nothing when it is missing.
    virtual std::optional<QString> findBinary() = 0;
    bool binaryExists() { return findBinary().has_value(); }
    // The client's configuration file, which names its peers once it is registered.
    virtual QString configPath() = 0;
    // The file the client writes its own output to (client_log.h); empty when it writes none.
    virtual QString logPath() = 0;

    // Registers an identity when there is none yet.
    [[nodiscard]] virtual QCoro::Task<> ensureRegistered() = 0;
    // Starts the client and returns once its start counts as done.
    [[nodiscard]] virtual QCoro::Task<> connect() = 0;
    // True while our own client runs.
    virtual bool isConnected() = 0;
    // Calls off a start in progress and stops our own client, if there is one.
    [[nodiscard]] virtual QCoro::Task<> disconnect() = 0;
    // Calls off a registration or a start in progress (they end with StartAborted).
    virtual void abortStart() = 0;

    // Takes over our own client from an earlier run when one still runs. True when adopted.
    virtual bool adoptRunningClient() = 0;
    // A client of ours is held (started here or adopted), running or not yet seen to end.
    virtual bool holdsClient() const = 0;
    virtual bool isStarting() const = 0;
    // The running client's process, while one is held.
    virtual std::optional<platform::ProcessIdentity> clientProcess() const = 0;

    // What the controller keeps about the running tunnel, with the client's record, so that a
    // later start can carry on.
    virtual QJsonObject clientNotes() const = 0;
    virtual void setClientNotes(const QJsonObject &notes) = 0;
};

} // namespace tavrine
