#include "platform/service_pipe_server.h"

#include "platform/windows/service_pipe.h"

#include <QLocalSocket>
#include <QWinEventNotifier>

#include <functional>

namespace tavrine::platform {

// One instance of the pipe at a time waits for a client (an overlapped ConnectNamedPipe whose
// event the notifier watches); once a client is there it becomes a QLocalSocket, and the next
// instance waits.
struct ServicePipeServer::Listener
{
    std::wstring name;
    HANDLE pending = INVALID_HANDLE_VALUE;
    OVERLAPPED overlapped{};
    HANDLE event = nullptr;
    std::unique_ptr<QWinEventNotifier> notifier;
    QString error;

    ~Listener()
    {
        notifier.reset();
        closePending();
        if (event)
            CloseHandle(event);
    }

    void closePending()
    {
        if (pending == INVALID_HANDLE_VALUE)
            return;
        CancelIo(pending);
        CloseHandle(pending);
        pending = INVALID_HANDLE_VALUE;
    }

    // Makes the next instance and waits on it; false (with the error) when it cannot.
    bool waitForClient(bool firstInstance)
    {
        pending = win32::createServicePipe(name, firstInstance);
        if (pending == INVALID_HANDLE_VALUE) {
            const DWORD code = GetLastError();
            error = code == ERROR_ACCESS_DENIED && firstInstance
                        ? QStringLiteral("another program holds the pipe's name")
                        : QStringLiteral("the pipe could not be made (error %1)").arg(code);
            return false;
        }
        ResetEvent(event);
        overlapped = {};
        overlapped.hEvent = event;
        if (ConnectNamedPipe(pending, &overlapped))
            return SetEvent(event) != FALSE;
        switch (GetLastError()) {
        case ERROR_IO_PENDING:
            return true;
        case ERROR_PIPE_CONNECTED: // a client came between making the instance and waiting on it
            return SetEvent(event) != FALSE;
        default:
            error = QStringLiteral("the pipe could not wait for clients (error %1)").arg(GetLastError());
            closePending();
            return false;
        }
    }

    // The waiting instance's client, as a socket; nothing when the connect failed.
    QLocalSocket *takeClient(QObject *owner)
    {
        DWORD ignored = 0;
        const HANDLE connected = std::exchange(pending, INVALID_HANDLE_VALUE);
        if (!GetOverlappedResult(connected, &overlapped, &ignored, FALSE)) {
            CloseHandle(connected);
            return nullptr;
        }
        auto *client = new QLocalSocket(owner);
        if (!client->setSocketDescriptor(reinterpret_cast<qintptr>(connected))) {
            delete client;
            CloseHandle(connected);
            return nullptr;
        }
        return client;
    }
};

ServicePipeServer::ServicePipeServer(QObject *parent)
    : QObject(parent)
    , m_listener(std::make_unique<Listener>())
{
}

ServicePipeServer::~ServicePipeServer() = default;

bool ServicePipeServer::listen(const QString &name)
{
    const QString prefix = QStringLiteral("\\\\.\\pipe\\");
    m_listener->name = (name.startsWith(prefix) ? name : prefix + name).toStdWString();
    m_listener->event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!m_listener->event) {
        m_listener->error = QStringLiteral("no event for the pipe (error %1)").arg(GetLastError());
        return false;
    }
    m_listener->notifier = std::make_unique<QWinEventNotifier>(m_listener->event);
    QObject::connect(m_listener->notifier.get(), &QWinEventNotifier::activated, this, [this] {
        if (QLocalSocket *client = m_listener->takeClient(this))
            Q_EMIT newClient(client);
        if (!m_listener->waitForClient(false))
            m_listener->notifier->setEnabled(false);
    });
    return m_listener->waitForClient(true);
}

QString ServicePipeServer::fullServerName() const
{
    return QString::fromStdWString(m_listener->name);
}

QString ServicePipeServer::errorString() const
{
    return m_listener->error;
}

} // namespace tavrine::platform
