#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QList>
#include <QNetworkAccessManager>
#include <QPair>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>

struct HttpsReply {
    int status = 0;           // 0: no HTTP answer, see transportError
    QByteArray contentType;
    QByteArray retryAfter;
    QByteArray body;
    QString transportError;

    QJsonDocument json() const { return QJsonDocument::fromJson(body); }
};

using Headers = QList<QPair<QByteArray, QByteArray>>;

// Blocking-style HTTPS calls for tests, verifying the peer against one extra CA (and nothing
// weaker: no ignored errors).
class HttpsClient {
public:
    explicit HttpsClient(const QString &caFile);

    bool trustsCa() const { return m_trustsCa; }
    HttpsReply send(const QByteArray &method, const QUrl &url, const Headers &headers = {},
                    const QByteArray &body = {});

private:
    QNetworkAccessManager m_network;
    QSslConfiguration m_tls;
    bool m_trustsCa = false;
};
