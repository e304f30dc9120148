/*
 * Carries calls to ServiceRequests, and its answers and signals back, as lines of JSON on a local
 * socket. accept() makes each client a child of the endpoint and greets it; read() cuts the input
 * into lines and starts carryOut() for each valid call, which identifies the caller and answers
 * under the call's id. Calls run detached, so a later one may be answered first and the id is what
 * pairs them. The child list is also the record of clients that sendToAll() walks.
 */
#include "service/pipe/pipe_endpoint.h"

#include "platform/local_peer.h"
#include "platform/service_pipe_server.h"
#include "service/protocol/pipe_protocol.h"
#include "services/core/detached_task.h"
#include "services/logging/log_categories.h"

#include <QLocalSocket>

namespace tavrine {

using namespace pipe_protocol;

namespace {

// Success is the id alone: a call with id 7 that went well gives {"id": 7}. The presence of
// "error" marks a failure.
QJsonObject answer(const QJsonValue &id, const ServiceAnswer &outcome)
{
    QJsonObject message{{QStringLiteral("id"), id}};
    if (outcome.outcome != ServiceAnswer::Outcome::done) {
        message.insert(QStringLiteral("error"), outcome.errorName());
        message.insert(QStringLiteral("message"), outcome.message);
    }
    return message;
}

// A kill switch call without a boolean "enabled" matches nothing, so it is answered as an unknown
// call instead of being taken as on or off.
std::optional<ServiceRequest> requestFor(const QString &call, const QJsonObject &message)
{
    if (call == kConnect)
        return ServiceRequest::connect;
    if (call == kSwitch)
        return ServiceRequest::switchTo;
    if (call == kDisconnect)
        return ServiceRequest::disconnect;
    if (call == kClearError)
        return ServiceRequest::clearError;
    if (call == kSetKillSwitch && message.value(QLatin1String("enabled")).isBool()) {
        return message.value(QLatin1String("enabled")).toBool() ? ServiceRequest::killSwitchOn
                                                                : ServiceRequest::killSwitchOff;
    }
    return std::nullopt;
}

} // namespace

PipeEndpoint::PipeEndpoint(ServiceRequests *requests, QObject *parent)
    : QObject(parent)
    , m_requests(requests)
    , m_server(new platform::ServicePipeServer(this))
{
    QObject::connect(m_server, &platform::ServicePipeServer::newClient, this, &PipeEndpoint::accept);
    // A change sends just the properties named in it, not the whole set again.
    QObject::connect(m_requests, &ServiceRequests::propertiesChanged, this, [this](const QStringList &names) {
        sendToAll({{QStringLiteral("properties"), propertiesToJson(m_requests->properties(names))}});
    });
    QObject::connect(m_requests, &ServiceRequests::tunnelLost, this, [this](const QString &outcome) {
        sendToAll({{QStringLiteral("signal"), kTunnelLost}, {QStringLiteral("outcome"), outcome}});
    });
    QObject::connect(m_requests, &ServiceRequests::settled, this,
                     [this] { sendToAll({{QStringLiteral("signal"), kSettled}}); });
}

PipeEndpoint::~PipeEndpoint() = default;

bool PipeEndpoint::listen(const QString &name)
{
    if (!m_server->listen(name)) {
        qCCritical(lcService).noquote() << "cannot listen on" << name << ":" << m_server->errorString();
        return false;
    }
    return true;
}

QString PipeEndpoint::fullServerName() const
{
    return m_server->fullServerName();
}

void PipeEndpoint::accept(QLocalSocket *client)
{
    client->setParent(this);
    // Deletion is deferred because abort() in read() can raise disconnected while that method
    // still uses the socket.
    QObject::connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
    QObject::connect(client, &QLocalSocket::readyRead, this, [this, client] { read(client); });
    QJsonObject hello{{QStringLiteral("version"), double(service_protocol::kVersion)}};
    if (m_requests)
        hello.insert(QStringLiteral("properties"), propertiesToJson(m_requests->properties()));
    send(client, hello);
}

void PipeEndpoint::read(QLocalSocket *client)
{
    while (client->canReadLine()) {
        // The extra byte is for the newline: a call of exactly kMaxCallBytes still ends with it,
        // while a longer one comes back cut off without it and drops the client.
        const QByteArray text = client->readLine(kMaxCallBytes + 1);
        const auto call = text.endsWith('\n') ? message(text.chopped(1)) : std::nullopt;
        if (!call || !call->value(QLatin1String("id")).isDouble() || !call->value(QLatin1String("call")).isString()) {
            qCInfo(lcService) << "dropped a client that sent a line that is not a call";
            client->abort();
            return;
        }
        startDetached(carryOut(client, *call), lcService, QStringLiteral("A call to the service"));
    }
    // An unfinished line stays buffered until its newline comes. This bounds how much one client
    // can make the service hold; exactly kMaxCallBytes is still allowed, as the newline may be
    // next.
    if (client->bytesAvailable() > kMaxCallBytes) {
        qCInfo(lcService) << "dropped a client whose line outgrew a call";
        client->abort();
    }
}

QCoro::Task<> PipeEndpoint::carryOut(QPointer<QLocalSocket> client, QJsonObject call)
{
    // Guards the endpoint across the await below, as the QPointer parameter does the client.
    QPointer self(this);
    const QJsonValue id = call.value(QLatin1String("id"));
    const QString name = call.value(QLatin1String("call")).toString();
    // Who is calling is taken from the socket, not from anything the message says, and is settled
    // before any call is looked at.
    const auto peer = platform::localPeer(client->socketDescriptor());
    if (!peer) {
        qCInfo(lcService) << "refused a call on the local socket: the caller could not be identified";
        send(client, answer(id, {ServiceAnswer::Outcome::notAuthorized, QStringLiteral("The caller could not be identified.")}));
        co_return;
    }
    if (!m_requests) {
        send(client, answer(id, {ServiceAnswer::Outcome::failed, QStringLiteral("The service is stopping.")}));
        co_return;
    }
    if (name == kClientLog) {
        send(client, {{QStringLiteral("id"), id}, {QStringLiteral("log"), m_requests->clientLog()}});
        co_return;
    }
    const auto request = requestFor(name, call);
    if (!request) {
        send(client, answer(id, {ServiceAnswer::Outcome::failed, QStringLiteral("No such call: %1.").arg(name)}));
        co_return;
    }
    const ServiceCaller caller{peer->name, peer->unixUser, peer->interactive, peer->administrator};
    // A missing location becomes an empty string and is passed on whatever the request.
    const QString location = call.value(QLatin1String("location")).toString();
    const ServiceAnswer outcome = co_await m_requests->carryOut(caller, *request, location);
    // Either side may be gone by now. The answer is then dropped, but the request has still been
    // carried out.
    if (self && client)
        send(client, answer(id, outcome));
}

void PipeEndpoint::send(QLocalSocket *client, const QJsonObject &message)
{
    // A disconnected socket lives on until its deferred deletion runs, so a non-null pointer alone
    // does not mean it can be written to.
    if (client && client->state() == QLocalSocket::ConnectedState)
        client->write(line(message));
}

void PipeEndpoint::sendToAll(const QJsonObject &message)
{
    // Clients are direct children since accept() reparents them; sockets still held below the
    // server object are left out.
    for (auto *client : findChildren<QLocalSocket *>(QString(), Qt::FindDirectChildrenOnly))
        send(client, message);
}

} // namespace tavrine
