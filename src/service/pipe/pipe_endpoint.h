#pragma once

// The service's requests (requests/service_requests.h) over a local socket, in the lines of
// pipe_protocol.h, for where there is no system bus. A client gets every property as soon as
// it connects and each change after, and the signals; its calls may overlap, each answered by
// its id once the controller has settled. The caller of each call is named by the system
// (platform/local_peer.h): a caller it cannot name is refused. A client that sends a line the
// protocol does not allow is dropped.

#include "service/requests/service_requests.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QPointer>

class QLocalSocket;

namespace tavrine {

namespace platform {
class ServicePipeServer;
}

class PipeEndpoint : public QObject
{
    Q_OBJECT

public:
    explicit PipeEndpoint(ServiceRequests *requests, QObject *parent = nullptr);
    ~PipeEndpoint() override;

    // Listens on `name` (platform/service_pipe_server.h: a pipe's name, or a socket file's
    // path). False (with the reason logged) when it cannot.
    bool listen(const QString &name);
    QString fullServerName() const;

private:
    void accept(QLocalSocket *client);
    void read(QLocalSocket *client);
    void send(QLocalSocket *client, const QJsonObject &message);
    void sendToAll(const QJsonObject &message);
    [[nodiscard]] QCoro::Task<> carryOut(QPointer<QLocalSocket> client, QJsonObject call);

    QPointer<ServiceRequests> m_requests;
    platform::ServicePipeServer *m_server = nullptr;
};

} // namespace tavrine
