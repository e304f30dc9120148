#pragma once

// A bounded, rotating log file. Lines are appended to `path`; once it has grown past the size
// limit it is renamed to "<path>.1", older generations move up one ("<path>.2", ...), the
// oldest beyond the kept count is deleted, and a new file begins. So the log never takes more
// than (generations + 1) x the size limit on disk, and the newest lines are always in `path`.
// Every line is scrubbed of secrets before it is written (log_scrubber.h). Safe to call from
// any thread.

#include <QFile>
#include <QMutex>
#include <QString>

namespace tavrine {

struct LogFileLimits
{
    // Enough for a few days of normal use, small enough to attach to a mail.
    qint64 fileBytes = 512 * 1024;
    // Older files kept besides the current one.
    int olderGenerations = 2;
};

class LogFile
{
public:
    explicit LogFile(QString path, LogFileLimits limits = {});

    const QString &path() const { return m_path; }
    const LogFileLimits &limits() const { return m_limits; }

    // Appends one line (a newline is added); the secrets in it are hidden first. False when the
    // file cannot be written (a full disk, a folder that cannot be made): the line is lost.
    bool append(const QString &line);

    // "<path>.<generation>"; generation 0 is the current file.
    QString generationPath(int generation) const;

private:
    bool openLocked();
    void rotateLocked();

    QString m_path;
    LogFileLimits m_limits;
    QMutex m_mutex;
    QFile m_file;
};

} // namespace tavrine
