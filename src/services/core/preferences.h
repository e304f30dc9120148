#pragma once

// The one preferences store of the application: QSettings under organisation and
// application "Tavrine" (the registry on Windows, ~/.config/Tavrine/Tavrine.conf on Linux).
// Texts and booleans only. Keys may carry outside ids, so "/" and "\" in keys are escaped
// (QSettings would read them as group separators). On Linux the file is readable by its owner
// only (0600), also when it was found with wider rights.
//
// Every read first looks whether the file changed on disk (one stat when it did not), so a value
// another process of the app wrote is seen at once, as with a store opened per read.

#include <QSettings>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

namespace tavrine {

// A stored value that is not of the type asked for.
class PreferenceTypeError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class Preferences
{
public:
    Preferences();

    bool contains(const QString &key) const;

    // The stored text, or nothing when the key is absent or holds something else than text.
    std::optional<QString> text(const QString &key) const;

    // The stored boolean, or nothing when absent. Throws PreferenceTypeError for any
    // other stored value.
    std::optional<bool> boolean(const QString &key) const;

    // Writes reach the store before these return.
    void setText(const QString &key, const QString &value);
    void setBoolean(const QString &key, bool value);
    void remove(const QString &key);

    // Every stored key that begins with `prefix`, unescaped.
    QStringList keysWithPrefix(const QString &prefix) const;

    static QString escapeKey(const QString &key);
    static QString unescapeKey(const QString &key);

private:
    // The file as it is now on disk.
    void refresh() const;

    mutable QSettings m_settings;
};

} // namespace tavrine
