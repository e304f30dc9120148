#include "main/maintenance.h"

#include "platform/launch_at_login.h"

#include <QCoreApplication>

#include <cstdio>

namespace tavrine::maintenance {

namespace {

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
    parser.addOption(QCommandLineOption(
        kRemoveLaunchAtLogin, QCoreApplication::translate("Maintenance", "Remove every user's Launch at Login entry "
                                                                         "(the uninstaller runs this).")));
}

bool isAsked(const QStringList &arguments)
{
    return arguments.contains(QLatin1String("--") + kRemoveLaunchAtLogin);
}

int run(const QCommandLineParser &parser)
{
    bool done = true;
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
