#pragma once

// A small HTTPS server on loopback for tests: answers paths with canned JSON and a status,
// counts requests per path, and presents the sandbox's server certificate (which the
// client trusts through the extra-CA setting). The answers can be changed between requests.

#include <QFile>
#include <QHash>
#include <QHostAddress>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QSslCertificate>
#include <QSslKey>

namespace tavrine::test {

class JsonTestServer
{
public:
    struct Answer
    {
        int status = 200;
        QByteArray body;
    };

    JsonTestServer()
    {
        const QString dir = QStringLiteral(TAVRINE_TEST_SANDBOX_DIR);
        QFile cert(dir + QStringLiteral("/server.crt"));
        QFile key(dir + QStringLiteral("/server.key"));
        if (cert.open(QIODevice::ReadOnly) && key.open(QIODevice::ReadOnly)) {
            const auto keyPem = key.readAll();
            auto privateKey = QSslKey(keyPem, QSsl::Ec);
            if (privateKey.isNull())
                privateKey = QSslKey(keyPem, QSsl::Rsa);
            m_server.sslSetup(QSslCertificate(cert.readAll()), privateKey);
        }
        m_server.route(QStringLiteral("/<arg>"), [this](const QUrl &, const QHttpServerRequest &request) {
            const auto path = request.url().path();
            ++m_requests[path];
            const auto answer = m_answers.value(path, Answer{404, QByteArray(R"({"error":"not found"})")});
            QHttpServerResponse response(QByteArrayLiteral("application/json"), answer.body,
                                         QHttpServerResponse::StatusCode(answer.status));
            return response;
        });
        m_port = m_server.listen(QHostAddress::LocalHost, 0);
    }

    void answer(const QString &path, int status, const QByteArray &body) { m_answers[path] = {status, body}; }
    int requests(const QString &path) const { return m_requests.value(path); }
    QString base() const { return QStringLiteral("https://127.0.0.1:%1").arg(m_port); }
    quint16 port() const { return m_port; }

private:
    QHttpServer m_server;
    quint16 m_port = 0;
    QHash<QString, Answer> m_answers;
    QHash<QString, int> m_requests;
};

} // namespace tavrine::test
