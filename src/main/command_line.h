#pragma once

// The command line beside the window: `tavrine status | connect [LOCATION-ID] | disconnect |
// locations [--json]` ask the running instance of this user (services/desktop/instance_server.h) and
// print its answer; a launch without a command that finds an instance running hands over to it
// (its window comes forward) instead of opening a second one. None of this opens a window.

#include <QCommandLineParser>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

namespace tavrine::command_line {

// Exit codes, as `tavrine --help` lists them.
enum ExitCode : int {
    kSuccess = 0,      // done; `status`: connected
    kFailed = 1,       // refused or failed: signed out, unknown location, the tunnel did not come up
    kUsage = 2,        // unknown command or wrong arguments
    kNotConnected = 3, // `status`: disconnected
    kInBetween = 4,    // `status`: connecting or disconnecting
    kNotRunning = 5,   // no instance of Tavrine VPN runs for this user, or it did not answer
};

// A reply the command line has not heard in this time counts as none. A connect waits for the
// instance to settle, which it bounds itself (InstanceCommands::kSettleTimeout).
inline constexpr std::chrono::seconds kReplyTimeout{100};
// A running instance accepts a connection at once; a launch does not wait longer to find out.
inline constexpr std::chrono::milliseconds kConnectTimeout{1500};

// The commands, the --json option and the exit codes, for --help.
void describe(QCommandLineParser &parser);

// True when the arguments name a command (the first argument that is not an option), so the
// process answers on the console and exits. Window options (--minimized, Qt's own) mean a launch.
bool isCommand(const QStringList &arguments);

// Parses the command, asks the running instance, prints the answer; returns the exit code.
// Needs a QCoreApplication; `parser` has been described already.
int run(QCommandLineParser &parser, const QStringList &arguments);

// For a launch: when an instance of this user runs, asks it to bring its window forward and
// returns true (this launch then ends).
bool handOverToRunningInstance();

// One request and its reply over this user's instance name; nothing when no instance answered.
std::optional<QJsonObject> askRunningInstance(const QJsonObject &request, std::chrono::milliseconds replyTimeout);

// What a reply to `command` prints and the code it exits with.
struct Outcome
{
    QString standardOutput;
    QString standardError;
    int exitCode = kSuccess;
};
Outcome describeReply(const QString &command, const QJsonObject &reply, bool json);
Outcome notRunning(bool json);

} // namespace tavrine::command_line
