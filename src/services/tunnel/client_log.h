#pragma once

// The tunnel client's own output, written by the client straight into a file in the private
// configuration folder. The client may outlive the application, so its output must never
// depend on our pipes. The file is kept bounded: once it grows too large its content is copied
// to "<name>.1" (one older generation) and the file is emptied in place. The client writes in
// append mode, so it simply goes on at the new end; a rename would not do, since an open file
// follows its rename on Linux and would grow on under the old name.

#include <QString>

namespace tavrine {

class ClientLog
{
public:
    // Past this size the log is moved aside and started afresh.
    static constexpr qint64 kSizeLimitBytes = 1024 * 1024;
    // The error text taken from a run's output is at most this long: only the newest part is kept.
    static constexpr qsizetype kErrorTextLimit = 8000;
    // What newestOutput() gives is at most this long.
    static constexpr qint64 kExcerptBytes = 1024 * 1024;

    explicit ClientLog(QString path) : m_path(std::move(path)) {}

    const QString &path() const { return m_path; }

    // Call before a client starts: bounds the file and returns where this run's output begins.
    qint64 beginRun();
    // Keeps the file bounded while a client writes to it (what arrives during the copy is lost).
    void keepBounded();
    // This run's output from `offset` on, decoded as UTF-8: the newest kErrorTextLimit characters.
    QString textSince(qint64 offset) const;
    // The newest kExcerptBytes of the output (the older generation first, then the file; a line
    // cut by the bound is dropped), with secrets hidden, for a user to read or send with a bug
    // report. Empty when the client has written nothing yet.
    QString newestOutput() const;

private:
    QString m_path;
};

} // namespace tavrine
