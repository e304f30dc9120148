/*
 * Speaks to the service in lines of JSON over a local socket. invoke() numbers a call, writes it
 * and waits on a PendingPipeAnswer kept in m_pending under that number; read() cuts the incoming
 * bytes into lines and take() hands each to the mirrored properties, a signal or the waiting call.
 * Being connected is not yet being reachable: that starts with the line that carries the protocol
 * version. Whatever ends a connection leads to lost(), which fails the waiting calls and starts
 * the timer for the next try.
 */
#include "services/connection/pipe_tunnel_control.h"

#include "platform/local_peer.h"
#include "service/protocol/pipe_protocol.h"
#include "services/logging/log_categories.h"

#include <QCoro/QCoroSignal>

namespace tavrine {

using namespace pipe_protocol;

// One call's answer, awaited by its caller; answered by the service's line with its id, by a
// lost connection, or by the call's time running out.
class PendingPipeAnswer : public QObject
{
    Q_OBJECT

public:
    // The time starts running on construction, so the object is made just before its call is
    // written.
    explicit PendingPipeAnswer(QObject *parent)
        : QObject(parent)
    {
        m_timeout.setSingleShot(true);
        QObject::connect(&m_timeout, &QTimer::timeout, this, [this] {
            answer(QString::fromLatin1(service_protocol::kFailedError), QStringLiteral("The service did not answer in time."), {});
        });
        m_timeout.start(RemoteTunnelControl::kCallTimeout);
    }

    void answer(QString errorName, QString message, QString text)
    {
        // An answer, a lost connection and the timeout can each arrive here; the first one counts
        // and answered() is emitted once.
        if (m_answered)
            return;
        m_answered = true;
        m_timeout.stop();
        // The texts are stored before the signal because invoke() reads them when it resumes.
        errorNameText = std::move(errorName);
        messageText = std::move(message);
        logText = std::move(text);
        Q_EMIT answered();
    }

    QString errorNameText;
    QString messageText;
    QString logText;

Q_SIGNALS:
    void answered();

private:
    QTimer m_timeout;
    bool m_answered = false;
};

PipeTunnelControl::PipeTunnelControl(QString serverName, QObject *parent)
    : RemoteTunnelControl(parent)
    , m_serverName(std::move(serverName))
{
    m_reconnect.setInterval(kReconnectInterval);
    // One shot for each loss: a failed try comes back through lost(), which starts the timer
    // again, so tries follow about 2000 ms after each failure.
    m_reconnect.setSingleShot(true);
    QObject::connect(&m_reconnect, &QTimer::timeout, this, [this] { m_socket.connectToServer(m_serverName); });
    QObject::connect(&m_socket, &QLocalSocket::connected, this, [this] {
        // The server's name does not tell which program is behind it, so the peer is checked as
        // soon as the socket connects.
        if (!platform::isServiceServer(m_socket.socketDescriptor())) {
            qCWarning(lcService).noquote() << m_serverName << "is served by a program that is not the service; not talking to it";
            m_socket.abort();
        }
    });
    QObject::connect(&m_socket, &QLocalSocket::readyRead, this, &PipeTunnelControl::read);
    QObject::connect(&m_socket, &QLocalSocket::disconnected, this, &PipeTunnelControl::lost);
    // A refused connection was never up and so gives no disconnected(); it is noticed here. Errors
    // that leave the socket connected are passed over.
    QObject::connect(&m_socket, &QLocalSocket::errorOccurred, this, [this] {
        if (m_socket.state() == QLocalSocket::UnconnectedState)
            lost();
    });
    // Comes after the connections above, since a local socket can connect or fail within this very
    // call.
    m_socket.connectToServer(m_serverName);
}

PipeTunnelControl::~PipeTunnelControl()
{
    // Ends the waits, so that callers do not stay suspended on a control that is going away.
    endPendingCalls(QStringLiteral("The window is closing."));
    // Closing the socket emits disconnected(), and m_reconnect, declared after m_socket, is
    // destroyed before it; without this line lost() would run on a partly destroyed object.
    m_socket.disconnect(this);
}

QString PipeTunnelControl::unreachableText() const
{
    return QStringLiteral("The Tavrine VPN service is not running, so nothing can connect. Start the "
                          "\u201cTavrine VPN\u201d service in Services, or install Tavrine VPN again.");
}

QCoro::Task<RemoteTunnelControl::CallAnswer> PipeTunnelControl::invoke(QString method, QVariantList arguments)
{
    // Numbers start at 1 and travel as JSON numbers, which are doubles, exact for integers up to
    // 2^53.
    QJsonObject call{{QStringLiteral("id"), double(++m_lastCallId)}, {QStringLiteral("call"), method}};
    // The pipe names its arguments, while invoke() gets them by position. value(0) of a list that
    // is too short gives an empty value.
    if (method == kConnect || method == kSwitch)
        call.insert(QStringLiteral("location"), arguments.value(0).toString());
    else if (method == kSetKillSwitch)
        call.insert(QStringLiteral("enabled"), arguments.value(0).toBool());
    if (m_socket.state() != QLocalSocket::ConnectedState)
        co_return CallAnswer{QString::fromLatin1(service_protocol::kFailedError), unreachableText(), {}};

    QPointer self(this);
    // Kept in a local because other calls can raise m_lastCallId during the wait.
    const qint64 id = m_lastCallId;
    QPointer pending(new PendingPipeAnswer(this));
    m_pending.insert(id, pending);
    m_socket.write(line(call));
    co_await qCoro(pending.data(), &PendingPipeAnswer::answered);
    if (self)
        m_pending.remove(id); // an answer that came from the timeout
    // The pending answer is a child of this object and goes with it, so here the result is made
    // without touching either.
    if (!pending)
        co_return CallAnswer{QString::fromLatin1(service_protocol::kFailedError), QStringLiteral("The window is closing."), {}};
    CallAnswer answer{pending->errorNameText, pending->messageText, pending->logText};
    pending->deleteLater();
    co_return answer;
}

void PipeTunnelControl::read()
{
    // One readyRead() can bring several lines, or part of one; a part stays in the buffer for the
    // next.
    while (m_socket.canReadLine()) {
        // The extra byte is for the newline: a line of exactly kMaxAnswerBytes fits, while one
        // byte more comes back without its '\n' and is rejected.
        const QByteArray text = m_socket.readLine(kMaxAnswerBytes + 1);
        const auto parsed = text.endsWith('\n') ? message(text.chopped(1)) : std::nullopt;
        if (!parsed) {
            qCWarning(lcService) << "the service sent a line that is not an answer; connecting again";
            m_socket.abort();
            return;
        }
        take(*parsed);
    }
    // What is left after the loop is one unfinished line; the limit keeps it from growing in
    // memory without end.
    if (m_socket.bytesAvailable() > kMaxAnswerBytes) {
        qCWarning(lcService) << "the service sent a line longer than any answer; connecting again";
        m_socket.abort();
    }
}

void PipeTunnelControl::take(const QJsonObject &message)
{
    // Must be tested before "properties", because the first line carries both and only this branch
    // makes the service reachable.
    if (message.contains(QLatin1String("version"))) {
        if (message.value(QLatin1String("version")).toDouble() != service_protocol::kVersion) {
            qCWarning(lcService) << "the service speaks another version of the protocol:"
                                 << message.value(QLatin1String("version")).toDouble();
            m_socket.abort();
            return;
        }
        // Applied first, so that listeners to reachableChanged() already find the service's
        // values.
        apply(propertiesFromJson(message.value(QLatin1String("properties")).toObject()));
        setReachable(true);
        return;
    }
    if (message.contains(QLatin1String("properties"))) {
        apply(propertiesFromJson(message.value(QLatin1String("properties")).toObject()));
        return;
    }
    const QString signal = message.value(QLatin1String("signal")).toString();
    if (signal == kTunnelLost) {
        reportTunnelLost(message.value(QLatin1String("outcome")).toString());
        return;
    }
    if (signal == kSettled) {
        Q_EMIT settled();
        return;
    }
    // A missing id reads as -1, which no call has. An answer to a call that has already timed out
    // finds no entry and is dropped.
    const auto id = qint64(message.value(QLatin1String("id")).toDouble(-1));
    if (const auto pending = m_pending.take(id)) {
        pending->answer(message.value(QLatin1String("error")).toString(), message.value(QLatin1String("message")).toString(),
                        message.value(QLatin1String("log")).toString());
    }
}

void PipeTunnelControl::lost()
{
    endPendingCalls(unreachableText());
    setReachable(false);
    // One loss can be reported by both disconnected() and errorOccurred(); a timer already running
    // is not set back.
    if (!m_reconnect.isActive())
        m_reconnect.start();
}

void PipeTunnelControl::endPendingCalls(const QString &why)
{
    // The table is emptied before anyone is answered, so nothing that reacts can change it during
    // the loop.
    const auto pending = std::exchange(m_pending, {});
    for (const auto &answer : pending) {
        if (answer)
            answer->answer(QString::fromLatin1(service_protocol::kFailedError), why, {});
    }
}

} // namespace tavrine

#include "pipe_tunnel_control.moc"
