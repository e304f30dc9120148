/*
 * Saves the identity of a started client as a small JSON object and later decides whether a
 * running process is still that client. Reading yields either a validated record or nothing, so
 * callers need not handle half-filled ones. A match then rests on process identity, executable
 * path and, where known, arguments.
 */
#include "services/tunnel/client_record.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>

namespace tavrine {

namespace {

const QString kPid = QStringLiteral("pid");
const QString kStartTime = QStringLiteral("startTime");
const QString kExecutable = QStringLiteral("executable");
const QString kConfiguration = QStringLiteral("configuration");
const QString kNotes = QStringLiteral("notes");

// A record is a few hundred bytes; anything much larger is not ours to parse.
constexpr qint64 kRecordSizeLimit = 64 * 1024;

// Linux marks the executable of a running process whose file was replaced (an update).
const QString kReplacedSuffix = QStringLiteral(" (deleted)");

QStringList runArguments(const QString &configuration)
{
    // describes() compares this whole list, order included, so it has to equal the arguments the
    // client is really started with.
    return {QStringLiteral("run"), QStringLiteral("-c"), configuration};
}

} // namespace

QJsonObject ClientRecord::toJson() const
{
    // Start times are 64-bit; as text they survive JSON's doubles exactly.
    return {{kPid, process.pid},
            {kStartTime, QString::number(process.startTime)},
            {kExecutable, executable},
            {kConfiguration, configuration},
            {kNotes, notes}};
}

std::optional<ClientRecord> ClientRecord::fromJson(const QJsonObject &json)
{
    const auto pid = json.value(kPid);
    const auto startTime = json.value(kStartTime);
    const auto executable = json.value(kExecutable);
    const auto configuration = json.value(kConfiguration);
    if (!pid.isDouble() || !startTime.isString() || !executable.isString() || !configuration.isString())
        return std::nullopt;
    bool ok = false;
    const auto start = startTime.toString().toULongLong(&ok);
    // A pid that isn't a whole number, such as 12.5, becomes -1 here and is rejected below along
    // with zero and negatives.
    const auto pidValue = pid.toInteger(-1);
    if (!ok || pidValue <= 0)
        return std::nullopt;
    ClientRecord record;
    record.process = platform::ProcessIdentity{pidValue, start};
    record.executable = executable.toString();
    record.configuration = configuration.toString();
    // Notes are optional: a missing or non-object value becomes an empty object and doesn't
    // invalidate the record.
    record.notes = json.value(kNotes).toObject();
    return record;
}

bool ClientRecord::describes(const platform::ProcessDetails &details, Qt::CaseSensitivity pathCase) const
{
    if (!(details.identity == process))
        return false;
    const auto path = QDir::cleanPath(details.executablePath);
    const auto recorded = QDir::cleanPath(executable);
    // With "/opt/x/client" recorded, both that path and "/opt/x/client (deleted)" match.
    if (path.compare(recorded, pathCase) != 0 && path.compare(recorded + kReplacedSuffix, pathCase) != 0)
        return false;
    // An empty list counts as unknown and is accepted on the strength of the earlier checks.
    return details.arguments.isEmpty() || details.arguments == runArguments(configuration);
}

std::optional<ClientRecord> ClientRecordFile::read() const
{
    QFile file(m_path);
    // The size is checked before reading, so an oversized file is never loaded into memory.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kRecordSizeLimit)
        return std::nullopt;
    const auto document = QJsonDocument::fromJson(file.readAll());
    if (!document.isObject())
        return std::nullopt;
    return ClientRecord::fromJson(document.object());
}

bool ClientRecordFile::write(const ClientRecord &record) const
{
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QJsonDocument(record.toJson()).toJson(QJsonDocument::Compact));
    // QSaveFile remembers an earlier write error and makes commit() fail, so this one result
    // covers the write above too.
    return file.commit();
}

void ClientRecordFile::remove() const
{
    QFile::remove(m_path);
}

} // namespace tavrine
