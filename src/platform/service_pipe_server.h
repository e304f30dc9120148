#pragma once

// Where the system service takes its local clients (service/pipe/pipe_endpoint.h):
//
//   Windows: the named pipe of platform/windows/service_pipe.h, with its access list (only
//            users logged on at this machine may write, no one but the service may make its
//            instances), local clients only, a name the service must be the first to take.
//   Linux:   a socket file any user may open (for the tests: there the service is on the
//            system bus); each call is judged by the kernel's credentials of its caller.
//
// Each connected client arrives as a QLocalSocket owned by the server.

#include <QObject>
#include <QString>

#include <memory>

class QLocalSocket;

namespace tavrine::platform {

class ServicePipeServer : public QObject
{
    Q_OBJECT

public:
    explicit ServicePipeServer(QObject *parent = nullptr);
    ~ServicePipeServer() override;

    // False (and errorString() says why) when the name cannot be taken.
    bool listen(const QString &name);
    QString fullServerName() const;
    QString errorString() const;

Q_SIGNALS:
    void newClient(QLocalSocket *client);

private:
    struct Listener;
    std::unique_ptr<Listener> m_listener;
};

} // namespace tavrine::platform
