/*
 * Carries out one console command, from arguments to exit code. run checks the arguments, builds a
 * JSON request and sends it to the running instance over a local socket; if no usable answer
 * comes, askService carries the same request out in this process against the system service. Both
 * routes give a reply of the same shape, which describeReply turns into an Outcome, and notRunning
 * supplies the Outcome when both fail. finish then prints the Outcome and passes on its exit code.
 */
#include "main/command_line.h"

#include "models/vpn_models.h"
#include "platform/instance_socket.h"
#include "services/connection/system_service_connection.h"
#include "services/connection/vpn_service.h"
#include "services/core/settings.h"
#include "services/desktop/instance_commands.h"
#include "services/desktop/instance_protocol.h"
#include "services/language/service_messages.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace tavrine::command_line {

namespace {

using namespace instance_protocol;

// describe registers this name and run reads it, but isCommand compares with the literal "--json",
// so the two have to change together.
const QString kJsonOptionName = QStringLiteral("json");

// What the command line prints for people is in the user's language (translation context
// "CommandLine"); the JSON for scripts keeps its keys and reasons in English.

const QStringList kCommands{kStatus, kConnect, kDisconnect, kLocations};

// A missing or null location converts to an empty object, so it reads "no location" rather than a
// pair of empty brackets.
QString locationText(const QJsonValue &location)
{
    const auto object = location.toObject();
    if (object.isEmpty())
        return QCoreApplication::translate("CommandLine", "no location");
    //: A location as the command line names it: its name, then its id in brackets.
    const auto text = QCoreApplication::translate("CommandLine", "%1 (%2)");
    // Passing both values in one call fills the places in a single pass, so a "%2" inside a
    // location's name stays as it is.
    return text.arg(object.value(QStringLiteral("name")).toString(), object.value(QStringLiteral("id")).toString());
}

// Works by elimination: connected, connecting and disconnecting return early, and whatever is
// left, an absent state included, is reported as disconnected with exit code 3.
Outcome statusOutcome(const QJsonObject &reply)
{
    const auto state = reply.value(QStringLiteral("state")).toString();
    const auto location = locationText(reply.value(QStringLiteral("location")));
    if (state == QLatin1String("connected")) {
        const auto stats = reply.value(QStringLiteral("stats")).toObject();
        // Filled only to borrow its formatting of times and amounts; a counter absent from the
        // reply reads as 0.
        ConnectionStats counters;
        counters.bytesSent = stats.value(QStringLiteral("bytesSent")).toInteger();
        counters.bytesReceived = stats.value(QStringLiteral("bytesReceived")).toInteger();
        counters.duration = std::chrono::seconds(stats.value(QStringLiteral("durationSeconds")).toInteger());
        //: %1 the location, %2 how long (hours:minutes:seconds), %3 and %4 amounts of data.
        const auto line = QCoreApplication::translate("CommandLine", "Connected to %1 for %2, %3 sent, %4 received");
        return {line.arg(location, counters.formattedDuration(), counters.formattedSent(), counters.formattedReceived())
                    + QLatin1Char('\n'),
                {}, kSuccess};
    }
    if (state == QLatin1String("connecting"))
        return {QCoreApplication::translate("CommandLine", "Connecting to %1...").arg(location) + QLatin1Char('\n'), {},
                kInBetween};
    if (state == QLatin1String("disconnecting"))
        return {QCoreApplication::translate("CommandLine", "Disconnecting...") + QLatin1Char('\n'), {}, kInBetween};
    // An absent "signedIn" counts as false. The sign-in is looked at only here, so the other
    // states never mention it.
    if (!reply.value(QStringLiteral("signedIn")).toBool())
        return {QCoreApplication::translate("CommandLine", "Disconnected. Not signed in.") + QLatin1Char('\n'), {},
                kNotConnected};
    return {QCoreApplication::translate("CommandLine", "Disconnected. Location: %1").arg(location) + QLatin1Char('\n'), {},
            kNotConnected};
}

// Takes two passes, since the width of the id column has to be known before the first line is
// written. An empty list gives empty output and still succeeds.
Outcome locationsOutcome(const QJsonObject &reply)
{
    const auto locations = reply.value(QStringLiteral("locations")).toArray();
    // With the ids "de" and "us-west" the width becomes 7; the negative field width below aligns
    // to the left, so "de" gets five spaces after it and the country codes line up.
    qsizetype idWidth = 0;
    for (const auto &entry : locations)
        idWidth = std::max(idWidth, entry.toObject().value(QStringLiteral("id")).toString().size());
    QString text;
    for (const auto &entry : locations) {
        const auto location = entry.toObject();
        // The selected location is marked, as in the window's list.
        text += QStringLiteral("%1 %2  %3  %4\n")
                    .arg(location.value(QStringLiteral("selected")).toBool() ? QLatin1Char('*') : QLatin1Char(' '))
                    .arg(location.value(QStringLiteral("id")).toString(), -int(idWidth))
                    .arg(location.value(QStringLiteral("countryCode")).toString(), -2)
                    .arg(location.value(QStringLiteral("name")).toString());
    }
    return {text, {}, kSuccess};
}

// Writes by byte count in the system's local encoding. The flush sends the text out before finish
// turns to the other stream.
void print(FILE *stream, const QString &text)
{
    const auto bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

int finish(const Outcome &outcome)
{
    print(stdout, outcome.standardOutput);
    print(stderr, outcome.standardError);
    return outcome.exitCode;
}

// Goes to standard error with nothing on standard output, also when --json was given.
Outcome usageError(const QString &text)
{
    const auto hint = QCoreApplication::translate("CommandLine", "See \"tavrine --help\".");
    return {{}, QStringLiteral("tavrine: %1\n%2\n").arg(text, hint), kUsage};
}

} // namespace

void describe(QCommandLineParser &parser)
{
    parser.addOption(QCommandLineOption(
        kJsonOptionName, QCoreApplication::translate("CommandLine", "Print a command's answer as JSON, for scripts.")));
    // The description is printed as written; option and argument texts are rewrapped. The
    // command names, LOCATION-ID and the exit codes stay as they are typed.
    parser.setApplicationDescription(
        parser.applicationDescription() + QStringLiteral("\n\n")
        + QCoreApplication::translate(
            "CommandLine",
            "Without a command the window opens, or comes forward when Tavrine VPN already runs.\n"
            "A command asks the running Tavrine VPN and prints its answer:\n"
            "  status                  the connection state and the location\n"
            "  connect [LOCATION-ID]   connect, at that location if one is given\n"
            "  disconnect              disconnect\n"
            "  locations               list the locations, the selected one marked *\n"
            "\n"
            "Exit codes of a command:\n"
            "  0  done; status: connected\n"
            "  1  refused or failed (not signed in, unknown location, no tunnel)\n"
            "  2  wrong usage\n"
            "  3  status: disconnected\n"
            "  4  status: connecting or disconnecting\n"
            "  5  Tavrine VPN is not running"));
    // This only feeds the help text: the parser does not check positional arguments against it, so
    // run checks the command's name and the number of arguments itself.
    parser.addPositionalArgument(
        QStringLiteral("command"),
        QCoreApplication::translate("CommandLine", "status, connect [LOCATION-ID], disconnect or locations."),
        QStringLiteral("[command]"));
}

// Works on the raw strings, as it is asked before a parser exists, and skips the program's name at
// index 0. The first argument other than --json decides: "--json status" is a command, while
// "--minimized status" and a lone "--json" are not.
bool isCommand(const QStringList &arguments)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const auto &argument = arguments.at(i);
        if (argument == QLatin1String("--json"))
            continue;
        return !argument.startsWith(QLatin1Char('-'));
    }
    return false;
}

// A failed connection, another user's process, a reply that is late and one that is not a JSON
// object all come back as nothing, so callers cannot tell them apart.
std::optional<QJsonObject> askRunningInstance(const QJsonObject &request, std::chrono::milliseconds replyTimeout)
{
    // A command-line process has nothing else to do while it waits: blocking waits, each bounded.
    QLocalSocket socket;
    socket.connectToServer(platform::instanceServerName());
    if (!socket.waitForConnected(int(kConnectTimeout.count())))
        return std::nullopt;
    // Only this user's instance is told anything.
    if (!platform::isPeerOfCurrentUser(socket.socketDescriptor(), true))
        return std::nullopt;
    // The newline ends the message. Compact JSON has none of its own, because line breaks inside
    // strings are escaped.
    socket.write(QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n');
    // One deadline for the whole reply, so data arriving in pieces does not extend it. It starts
    // after the connection is made, which makes the longest wait kConnectTimeout plus
    // replyTimeout.
    const QDeadlineTimer deadline(replyTimeout);
    // Ends on a full line, too much data without one, the deadline or a closed connection. The
    // check after the loop tells the first case from the rest, so a reply is still read when the
    // other side closed right after sending it.
    while (!socket.canReadLine()) {
        if (socket.bytesAvailable() > kMaxMessageBytes || deadline.hasExpired()
            || socket.state() != QLocalSocket::ConnectedState)
            break;
        // Kept at 1 ms or more because Qt takes a negative timeout as no limit.
        socket.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
    }
    if (!socket.canReadLine())
        return std::nullopt;
    // Reads at most kMaxMessageBytes; a reply cut before its closing brace does not parse and
    // counts as none.
    const auto document = QJsonDocument::fromJson(socket.readLine(kMaxMessageBytes));
    if (!document.isObject())
        return std::nullopt;
    return document.object();
}

// The short timeout applies to connecting and to the reply in turn, so a launch is held up for
// about 3 seconds at worst. Without a reply whose "ok" is true it returns false, and the caller
// carries on with its own start.
bool handOverToRunningInstance()
{
    const auto reply = askRunningInstance({{QStringLiteral("command"), QString(kShow)}}, kConnectTimeout);
    return reply && reply->value(QStringLiteral("ok")).toBool();
}

// Without a window, the command is carried out here, against the system service itself: the
// same commands as the window's, with the locations as last fetched and the account as stored.
std::optional<QJsonObject> askService(const QJsonObject &request)
{
    const std::unique_ptr<TunnelControl> tunnel(connectToSystemService(nullptr));
    // Serves two waits in turn: first for the service to become reachable, then for the answer.
    QEventLoop loop;
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(tunnel.get(), &TunnelControl::reachableChanged, &loop, &QEventLoop::quit);
    giveUp.start(kConnectTimeout);
    // If the service is reachable already, no further signal may come, and entering the loop would
    // sit out the whole timeout.
    if (!tunnel->reachable())
        loop.exec();
    // The timer and the signal have to be detached before the loop is used again, or a late
    // timeout or change of reachability would end the second wait without an answer.
    giveUp.stop();
    QObject::disconnect(tunnel.get(), nullptr, &loop, nullptr);
    if (!tunnel->reachable())
        return std::nullopt;
    // Each object from here on is given pointers to earlier ones. Locals are destroyed in reverse
    // order, so commands goes before vpn, and vpn before settings and tunnel.
    Settings settings;
    VPNService vpn(tunnel.get(), &settings);
    vpn.useStoredAccountOnly();
    InstanceCommands commands(&vpn);
    std::optional<QJsonObject> reply;
    QCoro::connect(commands.handle(request), &loop, [&reply, &loop](QJsonObject answer) {
        reply = std::move(answer);
        loop.quit();
    });
    // The answer may already have arrived during the call above. Its quit then had no running loop
    // to end, and starting the loop now would wait for a quit that has already passed.
    if (!reply)
        loop.exec();
    return reply;
}

// The JSON form carries the same "ok", "error" and "reason" keys that describeReply reads from a
// refusal, so scripts handle one shape. It goes to standard output, the plain text to standard
// error; the exit code is 5 either way.
Outcome notRunning(bool json)
{
#ifdef Q_OS_WIN
    const auto text = QCoreApplication::translate(
        "CommandLine", "The Tavrine VPN service is not running. Start the “Tavrine VPN” service in Services.");
#else
    const auto text = QCoreApplication::translate(
        "CommandLine", "The Tavrine VPN service is not running. Start it with “sudo systemctl start tavrine”.");
#endif
    if (json) {
        const QJsonObject reply{{QStringLiteral("ok"), false}, {QStringLiteral("error"), text},
                                {QStringLiteral("reason"), QStringLiteral("not-running")}};
        return {QString::fromUtf8(QJsonDocument(reply).toJson(QJsonDocument::Indented)), {}, kNotRunning};
    }
    return {{}, QStringLiteral("tavrine: %1\n").arg(text), kNotRunning};
}

// Settles the exit code from the reply first and the output format last, so --json changes what is
// printed but not the code.
Outcome describeReply(const QString &command, const QJsonObject &reply, bool json)
{
    Outcome outcome;
    if (!reply.value(QStringLiteral("ok")).toBool()) {
        // Only a bad request counts as wrong usage (2); another reason, or none, gives 1.
        outcome.exitCode = reply.value(QStringLiteral("reason")).toString() == kReasonBadRequest ? kUsage : kFailed;
        if (!json)
            outcome.standardError = QStringLiteral("tavrine: %1\n")
                                        .arg(localizedServiceMessage(reply.value(QStringLiteral("error")).toString()));
    } else if (command == kLocations) {
        outcome = locationsOutcome(reply);
    } else if (command == kStatus) {
        outcome = statusOutcome(reply);
    } else {
        // connect and disconnect answer with the state they reached; either succeeded.
        outcome = statusOutcome(reply);
        // A disconnect that worked ends in the state "disconnected", for which statusOutcome gives
        // 3; as the answer to this command it is a success, so the code becomes 0.
        outcome.exitCode = kSuccess;
    }
    if (json) {
        // Replaces the text built above with the whole reply. Refusals go to standard output too,
        // leaving a script one stream to read.
        outcome.standardOutput = QString::fromUtf8(QJsonDocument(reply).toJson(QJsonDocument::Indented));
        outcome.standardError.clear();
    }
    return outcome;
}

int run(QCommandLineParser &parser, const QStringList &arguments)
{
    // parse reports errors back, whereas process would print them and exit by itself; this way an
    // unknown option ends with the same format and exit code 2 as other wrong usage.
    if (!parser.parse(arguments))
        return finish(usageError(parser.errorText()));
    const bool json = parser.isSet(kJsonOptionName);
    const auto positional = parser.positionalArguments();
    // Yields an empty string when no command was given, which the check below rejects as unknown.
    const auto command = positional.value(0);
    if (!kCommands.contains(command))
        return finish(
            usageError(QCoreApplication::translate("CommandLine", "unknown command \"%1\"").arg(command)));
    // The count includes the command itself: "connect de" has two and passes, "status de" has two
    // where one is allowed and is refused.
    const qsizetype allowed = command == kConnect ? 2 : 1;
    if (positional.size() > allowed)
        return finish(
            usageError(QCoreApplication::translate("CommandLine", "too many arguments for \"%1\"").arg(command)));

    QJsonObject request{{QStringLiteral("command"), command}};
    if (command == kConnect && positional.size() == 2)
        request.insert(QStringLiteral("location"), positional.at(1));
    auto reply = askRunningInstance(request, kReplyTimeout);
    if (!reply)
        reply = askService(request);
    if (!reply)
        return finish(notRunning(json));
    return finish(describeReply(command, *reply, json));
}

} // namespace tavrine::command_line
