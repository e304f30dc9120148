/*
 * Routes Qt's messages into a log file and on to the handler that was there before. install puts
 * handleMessage in front and remembers the earlier handler; uninstall puts that one back. Both
 * share one process-wide state with handleMessage, guarded by its mutex. The path functions build
 * on the user's data folder, and the tunnel client's log copy is written separately, without that
 * state.
 */
#include "services/logging/app_log.h"

#include "platform/platform.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QMutex>
#include <QMutexLocker>

#include <memory>

namespace tavrine::app_log {

namespace {

// The application's folder under the user's data folder, shared with the tunnel client's
// configuration.
const QString kAppFolderName = QStringLiteral("Tavrine");

struct Installed
{
    QMutex mutex;
    std::unique_ptr<LogFile> file;
    QtMessageHandler previous = nullptr;
};

// Created on first use, so a message logged during static initialisation finds it ready.
Installed &installed()
{
    static Installed state;
    return state;
}

QString levelName(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return QStringLiteral("debug");
    case QtInfoMsg:
        return QStringLiteral("info");
    case QtWarningMsg:
        return QStringLiteral("warning");
    case QtCriticalMsg:
        return QStringLiteral("critical");
    case QtFatalMsg:
        return QStringLiteral("fatal");
    }
    return QStringLiteral("unknown");
}

void handleMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // A message raised while a message is being written (a file error reported by Qt itself)
    // goes to the previous handler only, instead of waiting for the lock this thread holds.
    thread_local bool writing = false;
    auto &state = installed();
    QtMessageHandler previous = nullptr;
    if (!writing) {
        writing = true;
        // The lock covers the copy of the handler and the write to the file. It is released before
        // the handler is called, so a slow handler does not hold up other threads' file writes.
        QMutexLocker lock(&state.mutex);
        previous = state.previous;
        if (state.file)
            state.file->append(formatLine(type, context.category, message));
        writing = false;
    } else {
        // Read without locking: this thread already holds the mutex further up its call stack.
        previous = state.previous;
    }
    if (previous)
        previous(type, context, message);
}

} // namespace

QString folder()
{
    return QDir(platform::userDataBaseFolder()).filePath(kAppFolderName + QStringLiteral("/logs"));
}

QString filePath()
{
    return QDir(folder()).filePath(QStringLiteral("tavrine.log"));
}

QString tunnelClientLogPath()
{
    return QDir(platform::userDataBaseFolder()).filePath(kAppFolderName + QStringLiteral("/usque.log"));
}

QString tunnelClientLogCopyPath()
{
    return QDir(folder()).filePath(QStringLiteral("usque.log"));
}

bool writeTunnelClientLogCopy(const QString &newestOutput)
{
    const auto copyPath = tunnelClientLogCopyPath();
    if (newestOutput.isEmpty()) {
        QFile::remove(copyPath);
        return false;
    }
    QDir().mkpath(folder());
    // QSaveFile writes to a temporary file and renames it on commit, so a failed write leaves the
    // earlier copy in place and commit returns false.
    QSaveFile copy(copyPath);
    if (!copy.open(QIODevice::WriteOnly))
        return false;
    // Set before the content is written, so the text is not readable by others in the meantime.
    copy.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    copy.write(newestOutput.toUtf8());
    return copy.commit();
}

QString formatLine(QtMsgType type, const char *category, const QString &message)
{
    // The arguments are filled in together in one pass, so a "%1" inside the message stays as it
    // is.
    return QStringLiteral("%1 %2 %3: %4")
        .arg(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs), levelName(type),
             QString::fromLatin1(category ? category : "default"), message);
}

void install(const QString &file, LogFileLimits limits)
{
    auto &state = installed();
    QMutexLocker lock(&state.mutex);
    state.file = std::make_unique<LogFile>(file, limits);
    const QtMessageHandler previous = qInstallMessageHandler(handleMessage);
    // On a second install Qt returns handleMessage itself; storing that would make it call itself
    // without end.
    if (previous != handleMessage)
        state.previous = previous;
}

void uninstall()
{
    auto &state = installed();
    QMutexLocker lock(&state.mutex);
    state.file.reset();
    qInstallMessageHandler(state.previous);
    state.previous = nullptr;
}

} // namespace tavrine::app_log
