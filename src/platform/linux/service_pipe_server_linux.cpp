/*
 * Wraps a QLocalServer and passes its connections on through newClient once listen() has taken the
 * name.
 */
#include "platform/service_pipe_server.h"

#include <QLocalServer>
#include <QLocalSocket>

namespace tavrine::platform {

struct ServicePipeServer::Listener
{
    QLocalServer server;
};

ServicePipeServer::ServicePipeServer(QObject *parent)
    : QObject(parent)
    , m_listener(std::make_unique<Listener>())
{
    QObject::connect(&m_listener->server, &QLocalServer::newConnection, this, [this] {
        // Empties the queue of waiting connections; nextPendingConnection() returns null when none
        // is left, which ends the loop.
        while (QLocalSocket *client = m_listener->server.nextPendingConnection())
            Q_EMIT newClient(client);
    });
}

ServicePipeServer::~ServicePipeServer() = default;

bool ServicePipeServer::listen(const QString &name)
{
    auto &server = m_listener->server;
    // Set before listen(), because the option decides the permissions the socket file is created
    // with.
    server.setSocketOptions(QLocalServer::WorldAccessOption);
    // A socket file left behind by a service that died is replaced.
    if (!server.listen(name) && server.serverError() == QAbstractSocket::AddressInUseError) {
        QLocalServer::removeServer(name);
        server.listen(name);
    }
    // Covers both attempts; after a failed retry, errorString() describes the retry.
    return server.isListening();
}

QString ServicePipeServer::fullServerName() const
{
    return m_listener->server.fullServerName();
}

QString ServicePipeServer::errorString() const
{
    return m_listener->server.errorString();
}

} // namespace tavrine::platform
