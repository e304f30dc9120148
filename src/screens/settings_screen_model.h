#pragma once

// What the Settings tab does beyond showing the services' values: the version text with the
// update state, the account ID as the account card shows it, the create-account flow behind the
// PIN dialog, the automatic and the manual update check with the "Update available" offer, and
// the two mail links.
//
// The tab lives as long as the main window; flows still running when it goes away finish on
// their own and show nothing (they hold the model only through a guarded pointer).

#include "services/account/account_service.h"
#include "services/connection/vpn_service.h"
#include "services/language/language_service.h"
#include "services/updates/update_info.h"
#include "services/updates/update_service.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>

#include <optional>

namespace tavrine {

class SettingsScreenModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tavrine::AccountService *accountService READ accountService WRITE setAccountService NOTIFY
                   servicesChanged)
    Q_PROPERTY(tavrine::UpdateService *updateService READ updateService WRITE setUpdateService NOTIFY
                   servicesChanged)
    Q_PROPERTY(tavrine::VPNService *vpnService READ vpnService WRITE setVpnService NOTIFY servicesChanged)
    // Its texts follow the language chosen.
    Q_PROPERTY(tavrine::LanguageService *languageService READ languageService WRITE setLanguageService NOTIFY
                   servicesChanged)

    // "1.0.0 (45)", or "1.0.0 (45) · Update" while a newer release is known.
    Q_PROPERTY(QString versionText READ versionText NOTIFY changed)
    // The Kill Switch row's subtitle: what it does, or that this run cannot block at all.
    Q_PROPERTY(QString killSwitchSubtitle READ killSwitchSubtitle NOTIFY changed)
    Q_PROPERTY(bool hasUpdate READ hasUpdate NOTIFY changed)
    // The signed-in account's ID in capitals; empty when signed out.
    Q_PROPERTY(QString accountIdCaption READ accountIdCaption NOTIFY changed)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY changed)
    // The text of the update on offer, for the "Update available" dialog.
    Q_PROPERTY(QString offeredUpdateText READ offeredUpdateText NOTIFY offeredUpdateTextChanged)
    // Whether the application starts in the tray when the user logs in; the system's entry says.
    Q_PROPERTY(bool launchAtLogin READ launchAtLogin NOTIFY launchAtLoginChanged)

public:
    explicit SettingsScreenModel(QObject *parent = nullptr);

    AccountService *accountService() const { return m_accountService; }
    void setAccountService(AccountService *service);
    UpdateService *updateService() const { return m_updateService; }
    void setUpdateService(UpdateService *service);
    VPNService *vpnService() const { return m_vpn; }
    void setVpnService(VPNService *service);
    LanguageService *languageService() const { return m_language; }
    void setLanguageService(LanguageService *service);

    QString versionText() const;
    QString killSwitchSubtitle() const;
    bool hasUpdate() const;
    QString accountIdCaption() const;
    bool signedIn() const;
    QString offeredUpdateText() const;

    // Exactly four digits 0-9; anything else keeps the PIN dialog open.
    Q_INVOKABLE static bool isAcceptablePin(const QString &text);
    // Creates an account with an acceptable PIN; on success notices "Account created. ID: ...".
    // A failure shows nothing here: the account service keeps the reason.
    Q_INVOKABLE void createAccount(const QString &pin);

    // Runs once per tab, after its first frame: an unforced check that offers a newer release
    // unless an offer was already shown during this run. Stays silent on failure.
    Q_INVOKABLE void runAutomaticUpdateCheck();
    // The same, once `window` has drawn its next frame (at once without a window).
    Q_INVOKABLE void runAutomaticUpdateCheckAfterNextFrame(QQuickWindow *window);
    // The update entry: a forced check that offers a newer release, or notices why not.
    Q_INVOKABLE void checkForUpdates();
    // "Update" in the offer: opens the download; notices the release page when that fails.
    Q_INVOKABLE void installOfferedUpdate();

    // Both first fetch the newest part of the tunnel client's log (from the system service
    // where it runs the client), for the copy in the log folder.
    Q_INVOKABLE void reportBug();
    Q_INVOKABLE static void sendSuggestion();
    // Opens the folder of the application's log in the file manager.
    Q_INVOKABLE void openLogFolder();

    bool launchAtLogin() const { return m_launchAtLogin; }
    // Writes or removes the login entry for this program; a failure is noticed and the switch
    // shows what the system holds.
    Q_INVOKABLE void setLaunchAtLogin(bool enabled);

Q_SIGNALS:
    void servicesChanged();
    void changed();
    // A transient notice for the tab to show.
    void notice(const QString &text);
    // The tab should show the "Update available" dialog; the offer is already marked as shown.
    void updateOffered();
    void offeredUpdateTextChanged();
    void launchAtLoginChanged();

private:
    void offer(const UpdateInfo &info);

    [[nodiscard]] static QCoro::Task<> createAccountFlow(QPointer<SettingsScreenModel> model,
                                                         QPointer<AccountService> account, QString pin);
    [[nodiscard]] static QCoro::Task<> automaticCheck(QPointer<SettingsScreenModel> model,
                                                      QPointer<UpdateService> updates);
    [[nodiscard]] static QCoro::Task<> manualCheck(QPointer<SettingsScreenModel> model,
                                                   QPointer<UpdateService> updates);
    // Hands the tunnel client's newest output (empty without a tunnel controller) to `then`.
    [[nodiscard]] static QCoro::Task<> withClientLog(QPointer<VPNService> vpn, std::function<void(const QString &)> then);
    [[nodiscard]] static QCoro::Task<> install(QPointer<SettingsScreenModel> model, QPointer<UpdateService> updates,
                                               UpdateInfo info);

    QPointer<AccountService> m_accountService;
    QPointer<UpdateService> m_updateService;
    QPointer<VPNService> m_vpn;
    QPointer<LanguageService> m_language;
    QMetaObject::Connection m_accountConnection;
    QMetaObject::Connection m_updateConnection;
    QMetaObject::Connection m_vpnConnection;
    std::optional<UpdateInfo> m_offered;
    bool m_automaticCheckStarted = false;
    bool m_launchAtLogin = false;
};

} // namespace tavrine
