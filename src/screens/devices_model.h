#pragma once

// What the devices page shows and does: the account's devices as the backend lists them,
// joined with the names this machine keeps for them, the header counts, and the rename and
// remove flows. The page creates one per visit and drops it when it closes; a call still
// under way then finishes without touching anything.

#include "services/account/account_service.h"
#include "services/api/api_records.h"
#include "services/language/language_service.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace tavrine {

class ApiService;

// One row of the list.
struct DeviceEntry
{
    QString id;
    QString name; // "This Device", else the local name, else the backend's name
    QString platform;
    bool isCurrent = false;
};

// The rows for `records` in the backend's order: the record whose id is `currentDeviceId` is
// this machine; `localNames` (device id to name) replace the backend's names of the others.
QList<DeviceEntry> joinDeviceEntries(const QList<DeviceInfoData> &records, const QString &currentDeviceId,
                                     const QMap<QString, QString> &localNames);

class DevicesModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // Setting it starts the first load.
    Q_PROPERTY(tavrine::AccountService *accountService READ accountService WRITE setAccountService NOTIFY
                   accountServiceChanged)
    // Its texts follow the language chosen.
    Q_PROPERTY(tavrine::LanguageService *languageService READ languageService WRITE setLanguageService NOTIFY
                   accountServiceChanged)

    // Maps with "id", "name", "platform" and "isCurrent", in the backend's order.
    Q_PROPERTY(QVariantList devices READ devices NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    // Empty when the last load succeeded.
    Q_PROPERTY(QString error READ error NOTIFY changed)

    // The header: "<n> of 3 devices", "<k> left" (k may be negative), red once the limit is met.
    Q_PROPERTY(QString countText READ countText NOTIFY changed)
    Q_PROPERTY(QString remainingText READ remainingText NOTIFY changed)
    Q_PROPERTY(bool atLimit READ atLimit NOTIFY changed)

public:
    static constexpr int kMaxDevices = 3; // the backend links at most this many devices to an account

    // In the language shown when they are asked for.
    static QString currentDeviceName();
    static QString loadFailedMessage();
    static QString removedNotice();
    static QString removeFailedNotice();

    explicit DevicesModel(QObject *parent = nullptr);

    AccountService *accountService() const { return m_accountService; }
    void setAccountService(AccountService *service);
    LanguageService *languageService() const { return m_language; }
    void setLanguageService(LanguageService *service);

    const QList<DeviceEntry> &entries() const { return m_entries; }
    QVariantList devices() const;
    bool loading() const { return m_loading; }
    QString error() const { return m_loadFailed ? loadFailedMessage() : QString(); }
    QString countText() const;
    QString remainingText() const;
    bool atLimit() const { return m_entries.size() >= kMaxDevices; }

    // The glyph name for a platform, whatever its capitals; unknown platforms get a device
    // with a question mark.
    Q_INVOKABLE static QString platformIcon(const QString &platform);

    // Loads the list again (the "Retry" of the error view).
    Q_INVOKABLE void reload();
    // Takes `newText` without surrounding white space. False when nothing is left: the dialog
    // stays open. Otherwise true; a name other than `currentName` is stored and the list reloaded.
    Q_INVOKABLE bool rename(const QString &id, const QString &currentName, const QString &newText);
    // Asks the backend to remove the device; on success reloads, then announces it.
    Q_INVOKABLE void remove(const QString &id);

Q_SIGNALS:
    void accountServiceChanged();
    void changed();
    // A transient message for the page; `failure` ones are shown in the error colour.
    void notice(const QString &text, bool failure);

private:
    ApiService *api() const;
    void finishLoad(int generation, std::optional<QList<DeviceEntry>> entries);

    // Each flow holds the model only through a guarded pointer: the page may close mid-call.
    [[nodiscard]] static QCoro::Task<> load(QPointer<DevicesModel> model);
    [[nodiscard]] static QCoro::Task<> removeFlow(QPointer<DevicesModel> model, QString id);

    QPointer<AccountService> m_accountService;
    QList<DeviceEntry> m_entries;
    bool m_loading = true;
    QPointer<LanguageService> m_language;
    bool m_loadFailed = false;
    // Only the newest of overlapping loads decides what is shown.
    int m_loadGeneration = 0;
};

} // namespace tavrine
