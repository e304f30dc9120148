#include "main/maintenance.h"

#include "platform/firewall.h"
#include "platform/launch_at_login.h"

#include <QCoro/QCoroTask>

#include <cstdio>

namespace tavrine::maintenance {

namespace {

const QCommandLineOption kLiftBlock(QStringLiteral("lift-block"),
                                    QStringLiteral("Lift any block of Tavrine VPN in the firewall and put DNS back "
                                                   "(the uninstaller runs this)."));
const QCommandLineOption kRemoveLaunchAtLogin(QStringLiteral("remove-launch-at-login"),
                                              QStringLiteral("Remove every user's Launch at Login entry (the "
                                                             "uninstaller runs this)."));

void print(FILE *stream, const QString &line)
{
    const auto bytes = (line + QLatin1Char('\n')).toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

} // namespace

void describe(QCommandLineParser &parser)
{
    parser.addOption(kLiftBlock);
    parser.addOption(kRemoveLaunchAtLogin);
}

bool isAsked(const QStringList &arguments)
{
    for (const auto &argument : arguments) {
        for (const auto &option : {kLiftBlock, kRemoveLaunchAtLogin}) {
            if (argument == QLatin1String("--") + option.names().constFirst())
                return true;
        }
    }
    return false;
}

int run(const QCommandLineParser &parser)
{
    bool done = true;
    if (parser.isSet(kLiftBlock)) {
        // Waited for here: no window and nothing else runs meanwhile.
        const auto failure = QCoro::waitFor(platform::liftEveryBlock());
        if (failure.isEmpty()) {
            print(stdout, QStringLiteral("No block of Tavrine VPN is left in the firewall."));
        } else {
            print(stderr, QStringLiteral("The block could not be lifted: ") + failure);
            done = false;
        }
    }
    if (parser.isSet(kRemoveLaunchAtLogin)) {
        if (platform::removeLaunchAtLoginEverywhere()) {
            print(stdout, QStringLiteral("No Launch at Login entry of Tavrine VPN is left."));
        } else {
            print(stderr, QStringLiteral("A Launch at Login entry could not be removed."));
            done = false;
        }
    }
    return done ? 0 : 1;
}

} // namespace tavrine::maintenance
