#include "main/maintenance.h"

#ifdef Q_OS_WIN
#include "platform/firewall.h"
#endif
#include "platform/launch_at_login.h"
#include "services/language/service_messages.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>

#include <cstdio>

namespace tavrine::maintenance {

namespace {

#ifdef Q_OS_WIN
// On Linux the system service owns the block and lifts it itself (tavrine-service --lift-block).
const QString kLiftBlock = QStringLiteral("lift-block");
#endif
const QString kRemoveLaunchAtLogin = QStringLiteral("remove-launch-at-login");

// What is printed is in the user's language (translation context "Maintenance"), like the rest
// of the command line: the uninstaller shows it to the person removing the app.
void print(FILE *stream, const QString &line)
{
    const auto bytes = (line + QLatin1Char('\n')).toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

} // namespace

void describe(QCommandLineParser &parser)
{
#ifdef Q_OS_WIN
    parser.addOption(QCommandLineOption(
        kLiftBlock, QCoreApplication::translate("Maintenance", "Lift any block of Tavrine VPN in the firewall and put "
                                                               "DNS back (the uninstaller runs this).")));
#endif
    parser.addOption(QCommandLineOption(
        kRemoveLaunchAtLogin, QCoreApplication::translate("Maintenance", "Remove every user's Launch at Login entry "
                                                                         "(the uninstaller runs this).")));
}

bool isAsked(const QStringList &arguments)
{
    for (const auto &argument : arguments) {
#ifdef Q_OS_WIN
        const auto options = {kLiftBlock, kRemoveLaunchAtLogin};
#else
        const auto options = {kRemoveLaunchAtLogin};
#endif
        for (const auto &option : options) {
            if (argument == QLatin1String("--") + option)
                return true;
        }
    }
    return false;
}

int run(const QCommandLineParser &parser)
{
    bool done = true;
#ifdef Q_OS_WIN
    if (parser.isSet(kLiftBlock)) {
        // Waited for here: no window and nothing else runs meanwhile.
        const auto failure = QCoro::waitFor(platform::liftEveryBlock());
        if (failure.isEmpty()) {
            print(stdout,
                  QCoreApplication::translate("Maintenance", "No block of Tavrine VPN is left in the firewall."));
        } else {
            print(stderr, QCoreApplication::translate("Maintenance", "The block could not be lifted: %1")
                              .arg(localizedServiceMessage(failure)));
            done = false;
        }
    }
#endif
    if (parser.isSet(kRemoveLaunchAtLogin)) {
        if (platform::removeLaunchAtLoginEverywhere()) {
            print(stdout,
                  QCoreApplication::translate("Maintenance", "No Launch at Login entry of Tavrine VPN is left."));
        } else {
            print(stderr, QCoreApplication::translate("Maintenance", "A Launch at Login entry could not be removed."));
            done = false;
        }
    }
    return done ? 0 : 1;
}

} // namespace tavrine::maintenance
