#include "platform/launch_at_login.h"

#include <QDir>
#include <QSettings>

namespace tavrine::platform {

namespace {

const QString kRunKey = QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run");
const QString kValueName = QStringLiteral("Tavrine VPN");

} // namespace

QString launchAtLoginLocation()
{
    return kRunKey + QLatin1Char('\\') + kValueName;
}

bool launchAtLoginEnabled()
{
    return QSettings(kRunKey, QSettings::NativeFormat).contains(kValueName);
}

bool setLaunchAtLogin(bool enabled, const QString &program)
{
    QSettings run(kRunKey, QSettings::NativeFormat);
    if (enabled)
        run.setValue(kValueName, QStringLiteral("\"%1\" %2").arg(QDir::toNativeSeparators(program), kMinimizedOption));
    else
        run.remove(kValueName);
    run.sync();
    return run.status() == QSettings::NoError;
}

} // namespace tavrine::platform
