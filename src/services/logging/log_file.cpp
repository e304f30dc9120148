#include "services/logging/log_file.h"

#include "services/logging/log_scrubber.h"

#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>

namespace tavrine {

LogFile::LogFile(QString path, LogFileLimits limits)
    : m_path(std::move(path))
    , m_limits(limits)
{
}

QString LogFile::generationPath(int generation) const
{
    return generation == 0 ? m_path : QStringLiteral("%1.%2").arg(m_path).arg(generation);
}

bool LogFile::append(const QString &line)
{
    const QByteArray bytes = (scrubSecrets(line) + QLatin1Char('\n')).toUtf8();
    QMutexLocker lock(&m_mutex);
    if (!m_file.isOpen() && !openLocked())
        return false;
    if (m_file.size() > 0 && m_file.size() + bytes.size() > m_limits.fileBytes) {
        rotateLocked();
        if (!openLocked())
            return false;
    }
    if (m_file.write(bytes) != bytes.size())
        return false;
    // A crash must not lose the lines that explain it.
    return m_file.flush();
}

bool LogFile::openLocked()
{
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    m_file.setFileName(m_path);
    // Only the user reads what the application says about their connection.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    m_file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

void LogFile::rotateLocked()
{
    m_file.close();
    QFile::remove(generationPath(m_limits.olderGenerations));
    for (int generation = m_limits.olderGenerations - 1; generation >= 0; --generation) {
        if (QFile::exists(generationPath(generation)))
            QFile::rename(generationPath(generation), generationPath(generation + 1));
    }
    // With no older generations kept, the current file is simply started afresh.
    QFile::remove(m_path);
}

} // namespace tavrine
