#include "services/tunnel/client_log.h"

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

} // namespace tavrine
