/*
 * Turns Qt's asynchronous requests into blocking calls. The constructor adds one CA to a copy of
 * the default TLS configuration; send puts that on each request, runs an event loop until the
 * reply finishes or the timeout passes, and copies the answer into a plain HttpsReply. A peer that
 * fails verification ends as status 0 with an error text.
 */
#include "https_client.h"

#include <QNetworkReply>
#include <QSignalSpy>

namespace {

constexpr int kReplyTimeoutMs = 15000; // PBKDF2 in a debug build on a busy 2-core machine

} // namespace

HttpsClient::HttpsClient(const QString &caFile)
    : m_tls(QSslConfiguration::defaultConfiguration())
{
    m_trustsCa = m_tls.addCaCertificates(caFile);
}

HttpsReply HttpsClient::send(const QByteArray &method, const QUrl &url, const Headers &headers,
                             const QByteArray &body)
{
    QNetworkRequest request(url);
    request.setSslConfiguration(m_tls);
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);

    QNetworkReply *reply = nullptr;
    if (method == "GET")
        reply = m_network.get(request);
    else if (method == "POST")
        reply = m_network.post(request, body);
    else if (method == "DELETE")
        reply = m_network.deleteResource(request);
    else
        reply = m_network.sendCustomRequest(request, method, body);

    QSignalSpy finished(reply, &QNetworkReply::finished);
    // A reply that has already finished will not emit again, so waiting for it would cost the full
    // timeout.
    if (!reply->isFinished())
        finished.wait(kReplyTimeoutMs);

    HttpsReply result;
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.contentType = reply->rawHeader("Content-Type");
    result.retryAfter = reply->rawHeader("Retry-After");
    result.body = reply->readAll();
    if (result.status == 0)
        result.transportError = reply->isFinished() ? reply->errorString() : QStringLiteral("no answer");
    // Aborted only after the result is filled in: abort() finishes the reply and would replace "no
    // answer" with a cancellation error.
    if (!reply->isFinished())
        reply->abort();
    reply->deleteLater();
    return result;
}
