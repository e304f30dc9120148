#pragma once

// The bound on what one HTTP response may hand the application. Every body it reads (backend
// records, the release feed) is a small JSON document; a larger one is broken or hostile and
// is refused before it fills memory.

#include <QObject>
#include <QPointer>

class QNetworkReply;

namespace tavrine {

// The largest response body read, in bytes. The biggest real answer, a server list, is a few
// tens of kilobytes.
inline constexpr qint64 kMaxResponseBodyBytes = 1024 * 1024;

// Aborts `reply` once it announces (Content-Length) or has delivered more than `maxBytes` of
// body; the reply then finishes at once with OperationCanceledError. A child of the reply, so
// it goes when the reply goes. The body must stay unread until the reply has finished.
class ReplyBodyLimit : public QObject
{
public:
    explicit ReplyBodyLimit(QNetworkReply *reply, qint64 maxBytes = kMaxResponseBodyBytes);

    // The reply was aborted for its size.
    bool exceeded() const { return m_exceeded; }

private:
    void check();

    QNetworkReply *m_reply;
    qint64 m_maxBytes;
    bool m_exceeded = false;
};

} // namespace tavrine
