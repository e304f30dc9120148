#pragma once

// The record of the tunnel client this application started, kept beside the client's
// configuration while the client runs. A tunnel outlives the window by design; the record is
// how a later start finds that client again, and tells it apart from any other process that
// happens to carry the same name or a recycled pid.

#include "platform/platform.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace tavrine {

struct ClientRecord
{
    platform::ProcessIdentity process;
    QString executable;    // the path it was started from
    QString configuration; // the configuration file it was started with
    // What the connection controller keeps about this tunnel (when it came up, its interface).
    QJsonObject notes;

    QJsonObject toJson() const;
    // Nothing when the object lacks a member or has one of the wrong type.
    static std::optional<ClientRecord> fromJson(const QJsonObject &json);

    // True when `details` (what the system says of the recorded pid) is this very client: the
    // same start time, started from the same executable (also when that file has since been
    // replaced) and, where the system tells arguments, with the run command on our configuration.
    // Paths compare as the system's file names do (`pathCase`).
    bool describes(const platform::ProcessDetails &details,
                   Qt::CaseSensitivity pathCase = platform::filePathCaseSensitivity()) const;
};

// Reads and writes the record file. Writing replaces it whole; a failed write leaves no record,
// which only means the client is not found again by a later start.
class ClientRecordFile
{
public:
    explicit ClientRecordFile(QString path) : m_path(std::move(path)) {}

    const QString &path() const { return m_path; }
    std::optional<ClientRecord> read() const;
    bool write(const ClientRecord &record) const;
    void remove() const;

private:
    QString m_path;
};

} // namespace tavrine
