/*
 * Keeps texts and booleans in one QSettings store, syncing before a read and after a write. Keys
 * are escaped on the way in and unescaped when listed, so callers see plain keys throughout.
 * Because no escaped key forms a group, listing the top level is enough to find them. Several
 * reads in a row are not one snapshot, as the file may change between them.
 */
#include "services/core/preferences.h"

#include "platform/owner_only_file.h"
#include "services/logging/log_categories.h"

namespace tavrine {

Preferences::Preferences()
    : m_settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Tavrine"),
                 QStringLiteral("Tavrine"))
{
    // It holds the account ID and the device ID. Writes replace the file by a new one that
    // takes over the rights of the old, so making it private once here is enough.
    if (!platform::restrictToOwner(m_settings.fileName()))
        qCDebug(lcApp).noquote() << QStringLiteral("Could not make %1 private to its owner").arg(m_settings.fileName());
}

void Preferences::refresh() const
{
    m_settings.sync();
}

bool Preferences::contains(const QString &key) const
{
    refresh();
    return m_settings.contains(escapeKey(key));
}

std::optional<QString> Preferences::text(const QString &key) const
{
    refresh();
    const auto value = m_settings.value(escapeKey(key));
    // An absent key gives an invalid variant and fails this check too, as does an INI value that
    // QSettings reads back as a string list.
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

std::optional<bool> Preferences::boolean(const QString &key) const
{
    refresh();
    const auto value = m_settings.value(escapeKey(key));
    if (!value.isValid())
        return std::nullopt;
    // QSettings can hand back the variant it was given until it reads the file again, so a value
    // set by this process may still be a real bool.
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    // Both the INI file and the registry keep booleans as the texts "true" and "false".
    if (value.typeId() == QMetaType::QString) {
        const auto text = value.toString();
        if (text == QLatin1String("true"))
            return true;
        if (text == QLatin1String("false"))
            return false;
    }
    throw PreferenceTypeError("stored value of " + key.toStdString() + " is not a boolean");
}

void Preferences::setText(const QString &key, const QString &value)
{
    m_settings.setValue(escapeKey(key), value);
    m_settings.sync();
}

void Preferences::setBoolean(const QString &key, bool value)
{
    m_settings.setValue(escapeKey(key), value);
    m_settings.sync();
}

void Preferences::remove(const QString &key)
{
    m_settings.remove(escapeKey(key));
    m_settings.sync();
}

QStringList Preferences::keysWithPrefix(const QString &prefix) const
{
    refresh();
    QStringList keys;
    const auto stored = m_settings.childKeys();
    for (const auto &key : stored) {
        const auto plain = unescapeKey(key);
        if (plain.startsWith(prefix))
            keys.append(plain);
    }
    return keys;
}

QString Preferences::escapeKey(const QString &key)
{
    QString escaped;
    escaped.reserve(key.size());
    for (const auto c : key) {
        // The percent sign is escaped too, or a key that already holds "%2F" would look like an
        // escaped slash: "a/b" becomes "a%2Fb", while "a%2Fb" becomes "a%252Fb".
        if (c == QLatin1Char('%'))
            escaped += QLatin1String("%25");
        else if (c == QLatin1Char('/'))
            escaped += QLatin1String("%2F");
        else if (c == QLatin1Char('\\'))
            escaped += QLatin1String("%5C");
        else
            escaped += c;
    }
    return escaped;
}

QString Preferences::unescapeKey(const QString &key)
{
    QString plain;
    plain.reserve(key.size());
    for (qsizetype i = 0; i < key.size(); ++i) {
        const auto code = key.mid(i, 3);
        if (code == QLatin1String("%25") || code == QLatin1String("%2F") || code == QLatin1String("%5C")) {
            plain += QChar(code.mid(1).toUShort(nullptr, 16));
            // Skips the two digits just decoded, so output is not decoded again: "%252F" gives "%"
            // and then plain "2F", hence "%2F" and not "/".
            i += 2;
        } else {
            plain += key.at(i);
        }
    }
    return plain;
}

} // namespace tavrine
