/*
 * Hands the constants of build_settings.h to QML through static getters that touch no instance
 * state, turning the text ones into a QString at each call.
 */
#include "main/build_info.h"

#include "build_settings.h"

namespace tavrine {

BuildInfo::BuildInfo(QObject *parent)
    : QObject(parent)
{
}

bool BuildInfo::isSandbox()
{
    return build::kIsSandbox;
}

QString BuildInfo::versionName()
{
    return build::kVersionName.toString();
}

int BuildInfo::buildNumber()
{
    return build::kBuildNumber;
}

QString BuildInfo::versionText()
{
    return QStringLiteral("%1 (%2)").arg(versionName()).arg(buildNumber());
}

QString BuildInfo::supportEmail()
{
    return build::kSupportEmail.toString();
}

} // namespace tavrine
