/*
 * Turns starting at login on and off through a desktop entry in the user's autostart folder. The
 * file on disk is the only state, and the query, the writer and the removal take its path from one
 * function, so they cannot disagree about it. A desktop may switch an entry off by a key inside
 * it, so the query reads the content too.
 */
#include "platform/launch_at_login.h"

#include "build_settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>

namespace tavrine::platform {

namespace {

// A desktop entry's Exec argument, quoted as its specification asks: inside double quotes,
// `"`, `` ` ``, `$` and `\` are escaped with a backslash, and a literal `%` is written `%%`.
QString quotedExecArgument(const QString &argument)
{
    QString quoted;
    for (const QChar c : argument) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        // For example, a program at /opt/50%/app is written as "/opt/50%%/app".
        if (c == u'%')
            quoted += u'%';
        quoted += c;
    }
    return u'"' + quoted + u'"';
}

} // namespace

QString launchAtLoginLocation()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("autostart/%1.desktop").arg(build::kAppId));
}

bool launchAtLoginEnabled()
{
    const auto path = launchAtLoginLocation();
    if (!QFileInfo::exists(path))
        return false;
    // Desktops switch an entry off in place rather than delete it.
    QSettings entry(path, QSettings::IniFormat);
    entry.beginGroup(QStringLiteral("Desktop Entry"));
    // A missing Hidden key reads as empty and a missing GNOME key as "true", so an entry with
    // neither counts as enabled.
    return entry.value(QStringLiteral("Hidden")).toString() != QLatin1String("true")
           && entry.value(QStringLiteral("X-GNOME-Autostart-enabled"), QStringLiteral("true")).toString()
                  != QLatin1String("false");
}

bool setLaunchAtLogin(bool enabled, const QString &program)
{
    const auto path = launchAtLoginLocation();
    // Switching off what is already off succeeds.
    if (!enabled)
        return !QFileInfo::exists(path) || QFile::remove(path);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    // The target is replaced only by commit(), which also reports a failed write, so an earlier
    // entry survives any error.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    const auto entry = QStringLiteral("[Desktop Entry]\n"
                                      "Type=Application\n"
                                      "Name=Tavrine VPN\n"
                                      "Comment=Starts Tavrine VPN in the tray when you log in\n"
                                      "Exec=%1 %2\n"
                                      "Icon=%3\n"
                                      "Terminal=false\n"
                                      "X-GNOME-Autostart-enabled=true\n")
                           .arg(quotedExecArgument(program), kMinimizedOption, build::kAppId);
    file.write(entry.toUtf8());
    return file.commit();
}

bool removeLaunchAtLoginEverywhere()
{
    return setLaunchAtLogin(false, QString());
}

} // namespace tavrine::platform
