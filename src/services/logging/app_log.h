#pragma once

// Where the application's log lives and how messages reach it. `install` makes every Qt
// message of the process (qCDebug and friends, and Qt's own warnings) go to a bounded, rotating
// file in the user's data folder as well as to wherever it went before (the console). A user
// sends that file with a bug report; Settings opens its folder.
//
// The tunnel client writes its own output into a file of its own in the private configuration
// folder, beside its identity's private key: a user must not be sent there to collect logs. So
// its newest part is copied, scrubbed like our own lines, into the log folder whenever the user
// is about to look at or send the logs (the Settings entry, the bug report).

#include "services/logging/log_file.h"

#include <QString>

namespace tavrine::app_log {

// "<user data>/Tavrine/logs": the folder the Settings entry opens.
QString folder();
// "<folder>/tavrine.log": the newest messages; older ones in "tavrine.log.1", ".2".
QString filePath();
// "<user data>/Tavrine/usque.log": the tunnel client's own output where the app runs it
// itself (UsqueService::logPath()); the system service keeps its client's output in its own
// folder and hands out the newest part (TunnelControl::clientLog()).
QString tunnelClientLogPath();
// "<folder>/usque.log": the copy of its newest part.
QString tunnelClientLogCopyPath();

// Replaces the copy with `newestOutput` (ClientLog::newestOutput(): secrets already hidden),
// readable by the user only. False when it is empty: then there is no copy, so that an earlier
// client's output cannot pass for this one's.
bool writeTunnelClientLogCopy(const QString &newestOutput);

// From here on every message is also written to `file` (by default filePath()); the previous
// handler still gets it too. Call once, early in main; later calls replace the file.
void install(const QString &file = filePath(), LogFileLimits limits = {});
// Stops writing to the file; messages go only to the previous handler again.
void uninstall();

// One line as it is written: "2026-01-02T03:04:05.678Z warning tavrine.api: text".
QString formatLine(QtMsgType type, const char *category, const QString &message);

} // namespace tavrine::app_log
