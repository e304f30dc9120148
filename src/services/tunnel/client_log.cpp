#include "services/tunnel/client_log.h"

#include "services/logging/log_scrubber.h"

#include <QFile>
#include <QStringDecoder>

namespace tavrine {

qint64 ClientLog::beginRun()
{
    keepBounded();
    QFile file(m_path);
    return file.exists() ? file.size() : 0;
}

void ClientLog::keepBounded()
{
    QFile file(m_path);
    if (!file.exists() || file.size() <= kSizeLimitBytes)
        return;
    const auto older = m_path + QStringLiteral(".1");
    QFile::remove(older);
    file.copy(older);
    if (file.open(QIODevice::ReadWrite))
        file.resize(0);
}

QString ClientLog::textSince(qint64 offset) const
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Emptied in place since the run began: all that is there is this run's.
    if (offset > file.size())
        offset = 0;
    // A UTF-8 character takes at most four bytes, so this many bytes hold the newest text.
    const qint64 wanted = qint64(kErrorTextLimit) * 4;
    const auto available = file.size() - offset;
    file.seek(offset + qMax<qint64>(0, available - wanted));
    const QString text = QStringDecoder(QStringDecoder::Utf8).decode(file.readAll());
    return text.right(kErrorTextLimit);
}

QString ClientLog::newestOutput() const
{
    QByteArray newest;
    bool cut = false;
    // Oldest first, so the newest bytes are at the end.
    for (const auto &path : {m_path + QStringLiteral(".1"), m_path}) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const auto skipped = qMax<qint64>(0, file.size() - kExcerptBytes);
        cut = cut || skipped > 0;
        file.seek(skipped);
        newest += file.readAll();
    }
    if (newest.size() > kExcerptBytes) {
        newest = newest.right(kExcerptBytes);
        cut = true;
    }
    if (cut)
        newest.remove(0, newest.indexOf('\n') + 1);
    // Scrubbed as one text: a secret may span lines (a PEM block).
    return scrubSecrets(QStringDecoder(QStringDecoder::Utf8).decode(newest));
}

} // namespace tavrine
