#pragma once

// What this program keeps between runs, one property and one change signal per stored value,
// over the one preferences store (Preferences). The composition root owns it and hands it to
// whoever reads or writes a value; nothing opens the store on its own.
//
// Reading goes to the store each time (QSettings keeps it in memory), so a value written by
// another part of the same program is seen at once. Writes reach the store before the setter
// returns, and the change signal follows only when the value changed. A stored value of another
// type than the one a property has reads as that property's default.

#include "services/core/preferences.h"

#include <QMap>
#include <QObject>
#include <QString>

namespace tavrine {

class Settings : public QObject
{
    Q_OBJECT
    // The user's choices.
    Q_PROPERTY(bool killSwitch READ killSwitch WRITE setKillSwitch NOTIFY killSwitchChanged)
    Q_PROPERTY(bool autoConnect READ autoConnect WRITE setAutoConnect NOTIFY autoConnectChanged)
    Q_PROPERTY(QString selectedLocation READ selectedLocation WRITE setSelectedLocation NOTIFY selectedLocationChanged)
    Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY languageChanged)
    Q_PROPERTY(QString appearance READ appearance WRITE setAppearance NOTIFY appearanceChanged)
    // What the program remembers for them.
    Q_PROPERTY(bool trayNoticeShown READ trayNoticeShown WRITE setTrayNoticeShown NOTIFY trayNoticeShownChanged)
    Q_PROPERTY(QString keptLocations READ keptLocations WRITE setKeptLocations NOTIFY keptLocationsChanged)
    Q_PROPERTY(QString accountRecord READ accountRecord WRITE setAccountRecord NOTIFY accountRecordChanged)
    Q_PROPERTY(bool pinSetUp READ pinSetUp WRITE setPinSetUp NOTIFY pinSetUpChanged)
    Q_PROPERTY(QString accountId READ accountId WRITE setAccountId NOTIFY accountIdChanged)
    Q_PROPERTY(QString deviceId READ deviceId WRITE setDeviceId NOTIFY deviceIdChanged)
    Q_PROPERTY(QString fingerprintSeed READ fingerprintSeed WRITE setFingerprintSeed NOTIFY fingerprintSeedChanged)
    Q_PROPERTY(QString preferredApiBase READ preferredApiBase WRITE setPreferredApiBase NOTIFY preferredApiBaseChanged)
    // The tunnel's owner: whether its block stood, and the routes it put up.
    Q_PROPERTY(bool blockStood READ blockStood WRITE setBlockStood NOTIFY blockStoodChanged)
    Q_PROPERTY(QString tunnelRoutes READ tunnelRoutes WRITE setTunnelRoutes NOTIFY tunnelRoutesChanged)

public:
    static constexpr bool kKillSwitchDefault = true;
    static constexpr bool kAutoConnectDefault = false;

    explicit Settings(QObject *parent = nullptr);

    bool killSwitch() const;
    void setKillSwitch(bool value);
    bool autoConnect() const;
    void setAutoConnect(bool value);
    // The chosen location's id; empty when none was chosen.
    QString selectedLocation() const;
    void setSelectedLocation(const QString &id);
    // "system" or a language code; empty when never chosen.
    QString language() const;
    void setLanguage(const QString &choice);
    // "system", "light" or "dark"; empty when never chosen.
    QString appearance() const;
    void setAppearance(const QString &choice);

    bool trayNoticeShown() const;
    void setTrayNoticeShown(bool value);
    // The backend's last location list, as JSON.
    QString keptLocations() const;
    void setKeptLocations(const QString &json);
    // The signed-in account as last known, as JSON; empty when signed out. Emptied, it is removed.
    QString accountRecord() const;
    void setAccountRecord(const QString &json);
    // Removed when false.
    bool pinSetUp() const;
    void setPinSetUp(bool value);
    // Empty when signed out. Emptied, it is removed.
    QString accountId() const;
    void setAccountId(const QString &id);
    // This installation's device id. Drawn once: an empty stored id counts as drawn.
    bool hasDeviceId() const;
    QString deviceId() const;
    void setDeviceId(const QString &id);
    QString fingerprintSeed() const;
    void setFingerprintSeed(const QString &seed);
    QString preferredApiBase() const;
    void setPreferredApiBase(const QString &base);

    bool blockStood() const;
    void setBlockStood(bool value);
    // JSON; empty when no route of ours stands. Emptied, it is removed.
    QString tunnelRoutes() const;
    void setTunnelRoutes(const QString &json);

    // False when the kill switch or auto-connect is stored as something else than a boolean.
    // A start reads the connection's choices in order and stops at such a value: the location
    // choice and the kept list after them are then not read.
    bool connectionChoicesReadable() const;

    // The names the user gave devices, by device id.
    QMap<QString, QString> deviceNames() const;
    void setDeviceName(const QString &deviceId, const QString &name);

    // A sign-in token older versions kept here in the clear. Not a property: a secret is read
    // once, to move it into the credential store, and then forgotten.
    QString tokenInTheClear() const;
    void forgetTokenInTheClear();

Q_SIGNALS:
    void killSwitchChanged();
    void autoConnectChanged();
    void selectedLocationChanged();
    void languageChanged();
    void appearanceChanged();
    void trayNoticeShownChanged();
    void keptLocationsChanged();
    void accountRecordChanged();
    void pinSetUpChanged();
    void accountIdChanged();
    void deviceIdChanged();
    void fingerprintSeedChanged();
    void preferredApiBaseChanged();
    void blockStoodChanged();
    void tunnelRoutesChanged();
    void deviceNamesChanged();

private:
    using Signal = void (Settings::*)();

    QString text(const QString &key) const;
    bool boolean(const QString &key, bool fallback) const;
    // An empty text removes the key when `emptyRemoves`.
    void storeText(const QString &key, const QString &value, Signal changed, bool emptyRemoves = false);
    // `fallback` is what the key reads as while nothing (or another type) is stored.
    void storeBoolean(const QString &key, bool value, bool fallback, Signal changed);

    mutable Preferences m_store;
};

} // namespace tavrine
