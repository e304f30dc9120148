#pragma once

// The running instance's door for a second launch and the command line: a QLocalServer on this
// user's private name (platform/instance_socket.h). Each connection carries one request line
// and gets one reply line (instance_protocol.h). A peer that runs as another user, sends more
// than a request may hold, or sends nothing in time is dropped without a word; the handler
// only ever sees requests of this user.

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>

class QLocalServer;
class QLocalSocket;

namespace tavrine {

class InstanceServer : public QObject
{
    Q_OBJECT

public:
    // A request arrives in whole; the reply is sent when the task ends.
    using Handler = std::function<QCoro::Task<QJsonObject>(QJsonObject request)>;

    // A peer that connected has sent its request well within this (it writes one line at once).
    static constexpr std::chrono::milliseconds kRequestTimeout{5000};

    explicit InstanceServer(Handler handler, QObject *parent = nullptr);
    ~InstanceServer() override;

    // Listens on `name`. A name left behind by an instance that died is taken over; a name on
    // which another instance answers is not (false, and `otherInstanceRunning()` tells).
    bool listen(const QString &name);
    bool isListening() const;
    bool otherInstanceRunning() const { return m_otherInstanceRunning; }
    QString fullServerName() const;

Q_SIGNALS:
    // A peer of another user knocked and was turned away.
    void peerRefused();

private:
    void accept();
    void readRequest(QLocalSocket *socket);
    void reply(QLocalSocket *socket, const QJsonObject &answer);

    Handler m_handler;
    QLocalServer *m_server = nullptr;
    bool m_otherInstanceRunning = false;
};

} // namespace tavrine
