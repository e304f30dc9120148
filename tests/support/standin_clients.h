#pragma once

// What a test knows of the tunnel clients: the stand-in logs every invocation with its pid, so
// a test can tell which of its clients still run and end them. A foreign program under the
// client's name stands for someone else's process that must never be counted or stopped.

#include "platform/platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace tavrine::test {

// Process ids of the clients the stand-in logged, in start order ("run" invocations only).
inline QList<qint64> runningClientPids(const QString &logPath)
{
    QList<qint64> pids;
    QFile log(logPath);
    if (!log.open(QIODevice::ReadOnly))
        return pids;
    for (const auto &line : log.readAll().split('\n')) {
        const auto object = QJsonDocument::fromJson(line).object();
        if (object.value(QStringLiteral("args")).toArray().first().toString() == QLatin1String("run"))
            pids.append(object.value(QStringLiteral("pid")).toInteger());
    }
    return pids;
}

inline int clientRuns(const QString &logPath)
{
    return int(runningClientPids(logPath).size());
}

// The logged clients that still run (a recycled pid of another program does not count).
inline QList<qint64> liveClients(const QString &logPath)
{
    QList<qint64> live;
    for (const auto pid : runningClientPids(logPath)) {
        const auto details = platform::processDetails(pid);
        if (details && QFileInfo(details->executablePath).fileName() == platform::tunnelClientFileName())
            live.append(pid);
    }
    return live;
}

// Ends every logged client that still runs; no client of a test may outlive it.
inline void killClients(const QString &logPath)
{
    for (const auto pid : liveClients(logPath)) {
        if (const auto details = platform::processDetails(pid))
            platform::killProcess(details->identity);
    }
}

// A harmless long-running program (a copy of `sleep`) under the tunnel client's name, as
// another user's or another program's process would be.
class ForeignClientNamesake
{
public:
    ForeignClientNamesake()
    {
        const auto sleep = QStandardPaths::findExecutable(QStringLiteral("sleep"));
        const auto copy = QDir(m_folder.path()).filePath(platform::tunnelClientFileName());
        if (sleep.isEmpty() || !QFile::copy(sleep, copy))
            return;
        m_process.start(copy, {QStringLiteral("600")});
        m_process.waitForStarted();
    }
    ~ForeignClientNamesake()
    {
        m_process.kill();
        m_process.waitForFinished();
    }

    bool runs() const { return m_process.state() == QProcess::Running; }
    qint64 pid() const { return m_process.processId(); }

private:
    QTemporaryDir m_folder;
    QProcess m_process;
};

} // namespace tavrine::test
