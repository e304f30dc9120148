#pragma once

// A tiny HTTPS server on 127.0.0.1 for the backend client's tests: it records what arrives and
// answers as told (a canned response, nothing at all, headers with a stalled body, or a dropped
// connection). One request per connection; each answer closes it.

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslServer>
#include <QString>

#include <chrono>
#include <optional>

class QSslSocket;

namespace tavrine::test {

struct TlsIdentity
{
    QSslCertificate certificate;
    QSslKey privateKey;

    // The sandbox's server certificate, which the client trusts through the sandbox CA.
    static TlsIdentity sandbox();
    // Reads a PEM certificate and EC or RSA key; null members when unreadable.
    static TlsIdentity fromFiles(const QString &certificateFile, const QString &keyFile);
    // A certificate for 127.0.0.1 that signs itself, so no client trusts it; made by openssl in
    // `folder`. Null members when openssl failed.
    static TlsIdentity selfSigned(const QString &folder);
};

struct CannedResponse
{
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers{{"Content-Type", "application/json"}};
    QByteArray body;
};

struct ReceivedRequest
{
    QByteArray method;
    QByteArray target; // as on the request line, still percent-encoded
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    std::optional<QByteArray> header(QByteArrayView name) const;
};

class LoopbackHttpsServer : public QObject
{
    Q_OBJECT

public:
    enum class Behaviour {
        Answer,           // the canned response
        NeverAnswer,      // reads the request and keeps the connection open, silent
        StallBody,        // status line and headers promising a body, then silence
        DropConnection,   // closes the connection once the request has arrived
        AnswerUnannounced, // the canned response without Content-Length, ended by closing
    };

    explicit LoopbackHttpsServer(TlsIdentity identity = TlsIdentity::sandbox(), QObject *parent = nullptr);

    // Listens on a free loopback port; false when that fails.
    bool listen();
    quint16 port() const { return m_server.serverPort(); }
    QString base() const;

    void setBehaviour(Behaviour behaviour) { m_behaviour = behaviour; }
    // StallBody waits this long before it sends the headers.
    void setHeaderDelay(std::chrono::milliseconds delay) { m_headerDelay = delay; }
    // The Content-Length that StallBody promises.
    void setStalledBodyLength(qint64 length) { m_stalledBodyLength = length; }
    void setResponse(CannedResponse response) { m_response = std::move(response); }
    void answerJson(int status, const QByteArray &body);

    // Connections whose TLS handshake began, in milliseconds on `clock` (set one clock for
    // several servers to compare them).
    void setClock(const QElapsedTimer *clock) { m_clock = clock; }
    const QList<qint64> &connectionTimes() const { return m_connectionTimes; }
    const QList<ReceivedRequest> &requests() const { return m_requests; }
    // Forgets the connections and requests seen so far.
    void clearRecords();

Q_SIGNALS:
    void connectionStarted(qint64 atMs);

private:
    void accept();
    void readFrom(QSslSocket *socket);
    void respond(QSslSocket *socket);

    QSslServer m_server;
    Behaviour m_behaviour = Behaviour::Answer;
    std::chrono::milliseconds m_headerDelay{0};
    qint64 m_stalledBodyLength = 4096;
    CannedResponse m_response;
    QElapsedTimer m_ownClock;
    const QElapsedTimer *m_clock = nullptr;
    QList<qint64> m_connectionTimes;
    QList<ReceivedRequest> m_requests;
};

// A loopback port with nothing listening on it: connections to it are refused.
quint16 closedLoopbackPort();

// "https://127.0.0.1:<port>".
QString loopbackBase(quint16 port);

} // namespace tavrine::test
