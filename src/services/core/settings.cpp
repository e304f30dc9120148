/*
 * Turns stored texts and booleans into properties, with shared helpers that settle defaults, skip
 * needless writes and decide when to signal. Getters hold no copy: they ask the store on each
 * call, and a text that is absent or of another type reads as empty. Setters look at the old
 * value, write, and only then emit, so a slot that reads the property back gets the new one. A
 * change written by another process shows at the next read but raises no signal here.
 */
#include "services/core/settings.h"

namespace tavrine {

namespace {

// The stored names: kept as they are, since stores of earlier versions hold them.
const QString kKillSwitchKey = QStringLiteral("killSwitch");
const QString kAutoConnectKey = QStringLiteral("autoConnect");
const QString kSelectedLocationKey = QStringLiteral("selectedServer");
const QString kLanguageKey = QStringLiteral("language");
const QString kAppearanceKey = QStringLiteral("appearance");
const QString kTrayNoticeShownKey = QStringLiteral("trayNoticeShown");
const QString kKeptLocationsKey = QStringLiteral("locationCatalogue");
const QString kAccountRecordKey = QStringLiteral("user_account");
const QString kPinSetUpKey = QStringLiteral("pin_setup_complete");
const QString kAccountIdKey = QStringLiteral("account_id");
const QString kDeviceIdKey = QStringLiteral("device_id");
const QString kFingerprintSeedKey = QStringLiteral("device_fp_seed");
const QString kPreferredApiBaseKey = QStringLiteral("api_base_preferred");
const QString kBlockStoodKey = QStringLiteral("blockStood");
const QString kTunnelRoutesKey = QStringLiteral("tunnelRoutes");
// The device's id follows this prefix. None of the fixed keys here begins with it, so they stay
// out of a listing by prefix.
const QString kDeviceNamePrefix = QStringLiteral("device_name_");
const QString kTokenInTheClearKey = QStringLiteral("jwt_token");

} // namespace

Settings::Settings(QObject *parent)
    : QObject(parent)
{
}

QString Settings::text(const QString &key) const
{
    return m_store.text(key).value_or(QString());
}

bool Settings::boolean(const QString &key, bool fallback) const
{
    try {
        return m_store.boolean(key).value_or(fallback);
    } catch (const PreferenceTypeError &) {
        // Hides the difference between a wrong type and an absent key; connectionChoicesReadable()
        // is there to tell them apart.
        return fallback;
    }
}

void Settings::storeText(const QString &key, const QString &value, Signal changed, bool emptyRemoves)
{
    // Stays an optional so that an absent key and a stored empty text differ: that decides the
    // write, while the signal goes by the text as readers see it. Without removal, storing ""
    // under an absent key writes but emits nothing.
    const auto before = m_store.text(key);
    if (emptyRemoves && value.isEmpty()) {
        // Asks for the key, not for a text, because a value of another type gives no text yet must
        // still be removed.
        if (!m_store.contains(key))
            return;
        m_store.remove(key);
    } else {
        if (before == value)
            return;
        m_store.setText(key, value);
    }
    if (before.value_or(QString()) != value)
        Q_EMIT(this->*changed)();
}

void Settings::storeBoolean(const QString &key, bool value, bool fallback, Signal changed)
{
    // Uses the getter's fallback, so the comparison matches what readers saw. With the kill switch
    // absent and reading as true, storing true writes without a signal, while storing false writes
    // and signals.
    const auto before = boolean(key, fallback);
    // Written also when it reads as `value` only by default: the choice is kept from now on.
    if (m_store.contains(key) && before == value)
        return;
    m_store.setBoolean(key, value);
    if (before != value)
        Q_EMIT(this->*changed)();
}

bool Settings::killSwitch() const { return boolean(kKillSwitchKey, kKillSwitchDefault); }
void Settings::setKillSwitch(bool value)
{
    storeBoolean(kKillSwitchKey, value, kKillSwitchDefault, &Settings::killSwitchChanged);
}

bool Settings::autoConnect() const { return boolean(kAutoConnectKey, kAutoConnectDefault); }
void Settings::setAutoConnect(bool value)
{
    storeBoolean(kAutoConnectKey, value, kAutoConnectDefault, &Settings::autoConnectChanged);
}

QString Settings::selectedLocation() const { return text(kSelectedLocationKey); }
void Settings::setSelectedLocation(const QString &id)
{
    storeText(kSelectedLocationKey, id, &Settings::selectedLocationChanged);
}

QString Settings::language() const { return text(kLanguageKey); }
void Settings::setLanguage(const QString &choice) { storeText(kLanguageKey, choice, &Settings::languageChanged); }

QString Settings::appearance() const { return text(kAppearanceKey); }
void Settings::setAppearance(const QString &choice)
{
    storeText(kAppearanceKey, choice, &Settings::appearanceChanged);
}

bool Settings::trayNoticeShown() const { return boolean(kTrayNoticeShownKey, false); }
void Settings::setTrayNoticeShown(bool value)
{
    storeBoolean(kTrayNoticeShownKey, value, false, &Settings::trayNoticeShownChanged);
}

QString Settings::keptLocations() const { return text(kKeptLocationsKey); }
void Settings::setKeptLocations(const QString &json)
{
    storeText(kKeptLocationsKey, json, &Settings::keptLocationsChanged);
}

QString Settings::accountRecord() const { return text(kAccountRecordKey); }
void Settings::setAccountRecord(const QString &json)
{
    storeText(kAccountRecordKey, json, &Settings::accountRecordChanged, true);
}

bool Settings::pinSetUp() const { return boolean(kPinSetUpKey, false); }
void Settings::setPinSetUp(bool value)
{
    if (!value) {
        // Read before the removal, after which it would be false in any case. The key is removed
        // even when it read as false, which also clears a stored false or a value of another type.
        const bool before = pinSetUp();
        m_store.remove(kPinSetUpKey);
        if (before)
            Q_EMIT pinSetUpChanged();
        return;
    }
    storeBoolean(kPinSetUpKey, true, false, &Settings::pinSetUpChanged);
}

QString Settings::accountId() const { return text(kAccountIdKey); }
void Settings::setAccountId(const QString &id) { storeText(kAccountIdKey, id, &Settings::accountIdChanged, true); }

// Tests for a stored text, not a non-empty one; setDeviceId() keeps an empty id instead of
// removing the key, so this then still gives true.
bool Settings::hasDeviceId() const { return m_store.text(kDeviceIdKey).has_value(); }
QString Settings::deviceId() const { return text(kDeviceIdKey); }
void Settings::setDeviceId(const QString &id) { storeText(kDeviceIdKey, id, &Settings::deviceIdChanged); }

QString Settings::fingerprintSeed() const { return text(kFingerprintSeedKey); }
void Settings::setFingerprintSeed(const QString &seed)
{
    storeText(kFingerprintSeedKey, seed, &Settings::fingerprintSeedChanged);
}

QString Settings::preferredApiBase() const { return text(kPreferredApiBaseKey); }
void Settings::setPreferredApiBase(const QString &base)
{
    storeText(kPreferredApiBaseKey, base, &Settings::preferredApiBaseChanged);
}

bool Settings::blockStood() const { return boolean(kBlockStoodKey, false); }
void Settings::setBlockStood(bool value)
{
    storeBoolean(kBlockStoodKey, value, false, &Settings::blockStoodChanged);
}

QString Settings::tunnelRoutes() const { return text(kTunnelRoutesKey); }
void Settings::setTunnelRoutes(const QString &json)
{
    storeText(kTunnelRoutesKey, json, &Settings::tunnelRoutesChanged, true);
}

bool Settings::connectionChoicesReadable() const
{
    try {
        // Goes to the store directly, as this class's own boolean() would swallow the exception.
        // Only a throw matters, so the results are dropped; an absent key does not throw and
        // counts as readable.
        m_store.boolean(kKillSwitchKey);
        m_store.boolean(kAutoConnectKey);
    } catch (const PreferenceTypeError &) {
        return false;
    }
    return true;
}

QMap<QString, QString> Settings::deviceNames() const
{
    QMap<QString, QString> names;
    for (const auto &key : m_store.keysWithPrefix(kDeviceNamePrefix)) {
        // Yields nothing when the value is of another type or the key went away since the listing;
        // such devices are left out. An empty name stays in the map.
        if (const auto name = m_store.text(key))
            names.insert(key.mid(kDeviceNamePrefix.size()), *name);
    }
    return names;
}

void Settings::setDeviceName(const QString &deviceId, const QString &name)
{
    storeText(kDeviceNamePrefix + deviceId, name, &Settings::deviceNamesChanged);
}

QString Settings::tokenInTheClear() const { return text(kTokenInTheClearKey); }
// Reading the token leaves it stored, so it remains until this call; no signal is emitted.
void Settings::forgetTokenInTheClear() { m_store.remove(kTokenInTheClearKey); }

} // namespace tavrine
