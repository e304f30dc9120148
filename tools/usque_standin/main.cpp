// Stand-in for the MASQUE tunnel client "usque": honours the two command lines
// the app uses and lets tests pick its behaviour through switches (see
// standin_switches.h). It never builds a real tunnel.

#include "console_output.h"
#include "register_command.h"
#include "run_command.h"
#include "standin_switches.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace {

constexpr int kUsageExitCode = 2; // the customary code for a bad command line

constexpr auto kUsage =
    "usage: usque register -c CONFIG -a -n NAME -m MODEL\n"
    "       usque run -c CONFIG\n";

bool isRegisterCommand(const QStringList& args)
{
    return args.size() == 8 && args[0] == "register"_L1 && args[1] == "-c"_L1 && args[3] == "-a"_L1
        && args[4] == "-n"_L1 && args[6] == "-m"_L1;
}

bool isRunCommand(const QStringList& args)
{
    return args.size() == 3 && args[0] == "run"_L1 && args[1] == "-c"_L1;
}

// One JSON line per invocation, so tests can check exact argument lists and pids.
void appendInvocationLog(const QString& logPath, const QStringList& args)
{
    QFile log(logPath);
    if (!log.open(QIODevice::WriteOnly | QIODevice::Append)) {
        printError(QStringLiteral("usque-standin: cannot open log %1: %2\n").arg(logPath, log.errorString()));
        return;
    }
    const QJsonObject line{{"pid"_L1, QCoreApplication::applicationPid()},
                           {"args"_L1, QJsonArray::fromStringList(args)}};
    log.write(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
    log.flush();
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const LoadedSwitches loaded = loadStandinSwitches();
    const StandinSwitches& switches = loaded.switches;

    if (!switches.logPath.isEmpty())
        appendInvocationLog(switches.logPath, args);
    if (!loaded.error.isEmpty()) {
        printError(u"usque-standin: "_s + loaded.error + u'\n');
        return kUsageExitCode;
    }

    if (isRegisterCommand(args))
        return runRegisterCommand(args[2], args[5], args[7], switches);
    if (isRunCommand(args))
        return runTunnelCommand(args[2], switches);
    printError(QLatin1String(kUsage));
    return kUsageExitCode;
}
