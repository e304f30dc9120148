#include "services/api/reply_body_limit.h"

#include <QNetworkReply>
#include <QNetworkRequest>

namespace tavrine {

ReplyBodyLimit::ReplyBodyLimit(QNetworkReply *reply, qint64 maxBytes)
    : QObject(reply)
    , m_reply(reply)
    , m_maxBytes(maxBytes)
{
    QObject::connect(reply, &QNetworkReply::metaDataChanged, this, &ReplyBodyLimit::check);
    QObject::connect(reply, &QIODevice::readyRead, this, &ReplyBodyLimit::check);
}

void ReplyBodyLimit::check()
{
    if (m_exceeded || m_reply->isFinished())
        return;
    const QVariant announced = m_reply->header(QNetworkRequest::ContentLengthHeader);
    const bool announcedTooMuch = announced.isValid() && announced.toLongLong() > m_maxBytes;
    // Nothing reads the body before the reply finishes, so what is available is all that came.
    if (announcedTooMuch || m_reply->bytesAvailable() > m_maxBytes) {
        m_exceeded = true;
        m_reply->abort();
    }
}

} // namespace tavrine
