/*
 * Serves HTTPS on loopback for tests, with the certificate and key it is given, and plays out one
 * configured behaviour per connection. A connection is timed when its handshake starts, then
 * accept() hooks up the socket, readFrom() gathers bytes until one whole request is there and
 * records it, and respond() acts on the behaviour set at that moment. Parsing state lives in
 * dynamic properties of each socket, so several connections can be open at once, while behaviour,
 * canned response and records are shared by all of them. The program's event loop drives
 * everything, so a test has to let it run while it waits for a client.
 */
#include "loopback_https_server.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QTimer>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpServer>

namespace tavrine::test {

namespace {

constexpr int kOpensslTimeoutMs = 30000; // key generation on a busy 2-core machine

// An unreadable file gives an empty array, which parses to a null certificate or key, so the
// failure shows up as null members of the identity.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 409: return "Conflict";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

} // namespace

TlsIdentity TlsIdentity::sandbox()
{
    const QDir folder(QStringLiteral(TAVRINE_SANDBOX_DIR));
    return fromFiles(folder.filePath(QStringLiteral("server.crt")), folder.filePath(QStringLiteral("server.key")));
}

// The key's algorithm is not known beforehand and QSslKey has to be told it, so EC is tried first
// and RSA second. A key that fits neither stays null.
TlsIdentity TlsIdentity::fromFiles(const QString &certificateFile, const QString &keyFile)
{
    TlsIdentity identity;
    identity.certificate = QSslCertificate(readAll(certificateFile), QSsl::Pem);
    const QByteArray keyPem = readAll(keyFile);
    for (const auto algorithm : {QSsl::Ec, QSsl::Rsa}) {
        identity.privateKey = QSslKey(keyPem, algorithm, QSsl::Pem, QSsl::PrivateKey);
        if (!identity.privateKey.isNull())
            break;
    }
    return identity;
}

TlsIdentity TlsIdentity::selfSigned(const QString &folder)
{
    const QDir dir(folder);
    const QString certificateFile = dir.filePath(QStringLiteral("self-signed.crt"));
    const QString keyFile = dir.filePath(QStringLiteral("self-signed.key"));
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                   QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:P-256"), QStringLiteral("-nodes"),
                   QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=localhost"),
                   QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1,DNS:localhost"),
                   QStringLiteral("-keyout"), keyFile, QStringLiteral("-out"), certificateFile});
    // A program that cannot be started also ends here, because waitForFinished() then returns
    // false.
    if (!openssl.waitForFinished(kOpensslTimeoutMs) || openssl.exitCode() != 0)
        return TlsIdentity{};
    return fromFiles(certificateFile, keyFile);
}

// Header names are compared without regard to case, as HTTP requires. With duplicates the first
// one in arrival order wins.
std::optional<QByteArray> ReceivedRequest::header(QByteArrayView name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return std::nullopt;
}

LoopbackHttpsServer::LoopbackHttpsServer(TlsIdentity identity, QObject *parent)
    : QObject(parent)
{
    m_ownClock.start();
    auto tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(identity.certificate);
    tls.setPrivateKey(identity.privateKey);
    tls.setPeerVerifyMode(QSslSocket::VerifyNone); // clients bring no certificate
    m_server.setSslConfiguration(tls);
    // This signal comes before the handshake is complete, so attempts that the client breaks off
    // over the certificate are counted too. The clock is chosen at each connection, so setClock()
    // takes effect after construction as well.
    connect(&m_server, &QSslServer::startedEncryptionHandshake, this, [this] {
        const qint64 at = (m_clock ? m_clock : &m_ownClock)->elapsed();
        m_connectionTimes.append(at);
        Q_EMIT connectionStarted(at);
    });
    connect(&m_server, &QTcpServer::pendingConnectionAvailable, this, &LoopbackHttpsServer::accept);
}

bool LoopbackHttpsServer::listen()
{
    return m_server.listen(QHostAddress::LocalHost, 0);
}

QString LoopbackHttpsServer::base() const
{
    return loopbackBase(port());
}

void LoopbackHttpsServer::answerJson(int status, const QByteArray &body)
{
    m_behaviour = Behaviour::Answer;
    m_response = CannedResponse{status, {{"Content-Type", "application/json"}}, body};
}

void LoopbackHttpsServer::clearRecords()
{
    m_connectionTimes.clear();
    m_requests.clear();
}

// One signal may stand for several waiting connections, hence the loop.
void LoopbackHttpsServer::accept()
{
    while (m_server.hasPendingConnections()) {
        auto *socket = qobject_cast<QSslSocket *>(m_server.nextPendingConnection());
        if (!socket)
            continue;
        connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QSslSocket::readyRead, this, [this, socket] { readFrom(socket); });
        // Bytes that arrived before readyRead was connected would bring no signal of their own, so
        // they are read at once.
        if (socket->bytesAvailable() > 0)
            readFrom(socket);
    }
}

// Runs once per arriving chunk. The bytes so far are kept on the socket, and nothing is recorded
// until headers and body are complete. The "handled" mark keeps later bytes on the same connection
// from being taken as another request.
void LoopbackHttpsServer::readFrom(QSslSocket *socket)
{
    auto buffer = socket->property("request").toByteArray() + socket->readAll();
    socket->setProperty("request", buffer);
    const auto headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0 || socket->property("handled").toBool())
        return;
    // Splitting at LF leaves a CR at each line's end, which trimmed() removes.
    const QList<QByteArray> lines = buffer.first(headerEnd).split('\n');
    ReceivedRequest request;
    const QList<QByteArray> requestLine = lines.constFirst().trimmed().split(' ');
    request.method = requestLine.value(0);
    request.target = requestLine.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const auto colon = lines[i].indexOf(':');
        if (colon > 0)
            request.headers.emplaceBack(lines[i].first(colon).trimmed(), lines[i].mid(colon + 1).trimmed());
    }
    // A request without Content-Length counts as having no body. With headerEnd at 100 and a
    // length of 20, the request is complete once the buffer holds 124 bytes, 4 of them for the
    // blank line.
    const qsizetype bodyLength = request.header("Content-Length").value_or("0").toLongLong();
    if (buffer.size() - (headerEnd + 4) < bodyLength)
        return; // the rest of the body is still on its way
    request.body = buffer.mid(headerEnd + 4, bodyLength);
    socket->setProperty("handled", true);
    m_requests.append(request);
    respond(socket);
}

void LoopbackHttpsServer::respond(QSslSocket *socket)
{
    switch (m_behaviour) {
    case Behaviour::NeverAnswer:
        return;
    case Behaviour::DropConnection:
        socket->abort();
        socket->deleteLater();
        return;
    case Behaviour::StallBody:
        // Precise: a coarse single shot may send the headers up to 5 % early, which shortens the
        // measured attempt by as much.
        // The promised length is never sent in full.
        QTimer::singleShot(m_headerDelay, Qt::PreciseTimer, socket, [socket, length = m_stalledBodyLength] {
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
                          + QByteArray::number(length) + "\r\n\r\n{");
        });
        return;
    case Behaviour::Answer:
    case Behaviour::AnswerUnannounced:
        break;
    }
    QByteArray answer = "HTTP/1.1 " + QByteArray::number(m_response.status) + ' ' + reasonPhrase(m_response.status)
                      + "\r\n";
    for (const auto &[name, value] : m_response.headers)
        answer += name + ": " + value + "\r\n";
    // Without the length, the client can tell the end of the body only by the connection closing.
    if (m_behaviour == Behaviour::Answer)
        answer += "Content-Length: " + QByteArray::number(m_response.body.size()) + "\r\n";
    answer += "Connection: close\r\n\r\n";
    answer += m_response.body;
    socket->write(answer);
    socket->disconnectFromHost(); // after the bytes are out
}

// Port 0 lets the system pick a free port. Its number is read before close(), since a server that
// is not listening reports 0.
quint16 closedLoopbackPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

QString loopbackBase(quint16 port)
{
    return QStringLiteral("https://127.0.0.1:%1").arg(port);
}

} // namespace tavrine::test
