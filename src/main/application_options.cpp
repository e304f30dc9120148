/*
 * Gives the process its identity and fills a parser with the options it accepts. The name and
 * version go into QCoreApplication's global state, while describe appends to the parser it is
 * given: the window's options first, then those of command_line and maintenance.
 */
#include "main/application_options.h"

#include "build_settings.h"
#include "main/command_line.h"
#include "main/maintenance.h"

#include <QCoreApplication>

namespace tavrine::application_options {

void nameApplication()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Tavrine"));
    QCoreApplication::setApplicationName(QStringLiteral("Tavrine"));
    // Same form as BuildInfo::versionText, so --version and the window show the same text.
    QCoreApplication::setApplicationVersion(
        QStringLiteral("%1 (%2)").arg(build::kVersionName).arg(build::kBuildNumber));
}

void describe(QCommandLineParser &parser)
{
    parser.setApplicationDescription(QCoreApplication::translate("CommandLine", "Tavrine VPN desktop client"));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption(QCommandLineOption(
        kQuitAfter, QCoreApplication::translate("CommandLine", "Close the window after <ms> milliseconds (smoke tests)."),
        QStringLiteral("ms")));
    parser.addOption(QCommandLineOption(
        kQuitAfterFirstFrame, QCoreApplication::translate("CommandLine", "Close the window once its first frame is on "
                                                                         "screen (start-up benchmark, smoke tests).")));
    parser.addOption(QCommandLineOption(
        kMinimized,
        QCoreApplication::translate("CommandLine", "Start in the tray without showing the window (Launch at Login).")));
    // Has to follow setApplicationDescription: command_line::describe reads the description back
    // from the parser and appends the command list to it.
    command_line::describe(parser);
    maintenance::describe(parser);
}

} // namespace tavrine::application_options
