#include "services/desktop/instance_server.h"

#include "platform/instance_socket.h"
#include "services/desktop/instance_protocol.h"
#include "services/logging/log_categories.h"

#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

namespace tavrine {

namespace {

// A live instance answers a connection at once; a name whose owner died refuses it.
constexpr int kProbeConnectMs = 1000;

bool someoneAnswersOn(const QString &name)
{
    QLocalSocket probe;
    probe.connectToServer(name);
    // Blocking, but bounded and only at start-up, before anything else listens on the name.
    return probe.waitForConnected(kProbeConnectMs);
}

} // namespace

InstanceServer::InstanceServer(Handler handler, QObject *parent)
    : QObject(parent)
    , m_handler(std::move(handler))
    , m_server(new QLocalServer(this))
{
    // Windows: the pipe's ACL lets only this user in. Linux: the folder already does.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &InstanceServer::accept);
}

InstanceServer::~InstanceServer() = default;

bool InstanceServer::listen(const QString &name)
{
    m_otherInstanceRunning = false;
    if (m_server->listen(name))
        return true;
    if (m_server->serverError() != QAbstractSocket::AddressInUseError) {
        qCWarning(lcApp).noquote() << "Cannot listen for other launches:" << m_server->errorString();
        return false;
    }
    if (someoneAnswersOn(name)) {
        m_otherInstanceRunning = true;
        return false;
    }
    // Left behind by an instance that ended without cleaning up.
    QLocalServer::removeServer(name);
    if (m_server->listen(name))
        return true;
    qCWarning(lcApp).noquote() << "Cannot listen for other launches:" << m_server->errorString();
    return false;
}

bool InstanceServer::isListening() const
{
    return m_server->isListening();
}

QString InstanceServer::fullServerName() const
{
    return m_server->fullServerName();
}

void InstanceServer::accept()
{
    while (auto *socket = m_server->nextPendingConnection()) {
        if (!platform::isPeerOfCurrentUser(socket->socketDescriptor(), false)) {
            qCWarning(lcApp) << "Refused a connection from another user";
            socket->abort();
            socket->deleteLater();
            Q_EMIT peerRefused();
            continue;
        }
        // A peer that says nothing is not waited for.
        auto *deadline = new QTimer(socket);
        deadline->setSingleShot(true);
        connect(deadline, &QTimer::timeout, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
        deadline->start(kRequestTimeout);
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, deadline] {
            if (socket->canReadLine()) {
                deadline->stop();
                readRequest(socket);
            } else if (socket->bytesAvailable() > instance_protocol::kMaxMessageBytes) {
                socket->abort();
            }
        });
    }
}

void InstanceServer::readRequest(QLocalSocket *socket)
{
    // One request per connection: nothing more is read from it.
    disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
    QJsonParseError error{};
    const auto document = QJsonDocument::fromJson(socket->readLine(instance_protocol::kMaxMessageBytes), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        reply(socket, {{QStringLiteral("ok"), false},
                       {QStringLiteral("error"), QStringLiteral("The request could not be read.")},
                       {QStringLiteral("reason"), instance_protocol::kReasonBadRequest}});
        return;
    }
    // The reply goes out when the command is done, unless the peer hung up in the meantime.
    QCoro::connect(m_handler(document.object()), socket,
                   [this, socket](const QJsonObject &answer) { reply(socket, answer); });
}

void InstanceServer::reply(QLocalSocket *socket, const QJsonObject &answer)
{
    socket->write(QJsonDocument(answer).toJson(QJsonDocument::Compact) + '\n');
    socket->disconnectFromServer(); // after the reply has been written
}

} // namespace tavrine
