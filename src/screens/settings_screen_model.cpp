/*
 * Gathers what the settings tab shows from the account, update, VPN and language services, and
 * runs the tab's longer actions as coroutines. Texts are computed when they are read; signals from
 * the services are passed on as changed, which makes QML read them again. Both update checks end
 * in offer, which stores the release that installOfferedUpdate later uses. The coroutines are
 * static and take guarded pointers, because the model or a service can be destroyed while they
 * wait.
 */
#include "screens/settings_screen_model.h"

#include "main/build_info.h"
#include "platform/launch_at_login.h"
#include "services/connection/tunnel_control.h"
#include "services/core/detached_task.h"
#include "services/desktop/support_service.h"
#include "services/language/service_messages.h"
#include "services/logging/log_categories.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace tavrine {

namespace {

QString latestVersionNotice()
{
    return QCoreApplication::translate("SettingsScreen", "You are on the latest version (%1)")
        .arg(BuildInfo::versionText());
}

// An absent info counts as not newer, and so does an equal build: with build 45 running, a latest
// of 45 gives false and 46 gives true.
bool isNewer(const std::optional<UpdateInfo> &info)
{
    return info && info->build() > BuildInfo::buildNumber();
}
} // namespace

SettingsScreenModel::SettingsScreenModel(QObject *parent)
    : QObject(parent)
    , m_launchAtLogin(platform::launchAtLoginEnabled())
{
}

void SettingsScreenModel::setAccountService(AccountService *service)
{
    if (service == m_accountService)
        return;
    // Cuts only the stored link to the former service. On the first call the handle is still
    // empty, and disconnecting it has no effect.
    QObject::disconnect(m_accountConnection);
    m_accountService = service;
    if (service)
        m_accountConnection = connect(service, &AccountService::changed, this, &SettingsScreenModel::changed);
    Q_EMIT servicesChanged();
    Q_EMIT changed();
}

void SettingsScreenModel::setUpdateService(UpdateService *service)
{
    if (service == m_updateService)
        return;
    QObject::disconnect(m_updateConnection);
    m_updateService = service;
    if (service)
        m_updateConnection = connect(service, &UpdateService::latestChanged, this, &SettingsScreenModel::changed);
    Q_EMIT servicesChanged();
    Q_EMIT changed();
}

void SettingsScreenModel::setVpnService(VPNService *service)
{
    if (service == m_vpn)
        return;
    QObject::disconnect(m_vpnConnection);
    m_vpn = service;
    // The subtitle comes from the tunnel's side (the system service, in English) and can change
    // when the service comes or goes.
    if (service)
        m_vpnConnection = connect(service, &VPNService::protectionChanged, this, &SettingsScreenModel::changed);
    Q_EMIT servicesChanged();
    Q_EMIT changed();
}

QString SettingsScreenModel::killSwitchSubtitle() const
{
    return m_vpn ? localizedServiceMessage(m_vpn->killSwitchSubtitle()) : QString();
}

void SettingsScreenModel::setLanguageService(LanguageService *service)
{
    if (service == m_language)
        return;
    // Two connections come from this service, so all links to this object are cut at once instead
    // of through a stored handle.
    if (m_language)
        disconnect(m_language, nullptr, this, nullptr);
    m_language = service;
    if (service) {
        connect(service, &LanguageService::languageChanged, this, &SettingsScreenModel::changed);
        // The offer's text is written in the language of the moment it is read.
        connect(service, &LanguageService::languageChanged, this, [this] {
            if (m_offered)
                Q_EMIT offeredUpdateTextChanged();
        });
    }
    Q_EMIT servicesChanged();
}

QString SettingsScreenModel::versionText() const
{
    if (!hasUpdate())
        return BuildInfo::versionText();
    //: The Version row while a newer release is known: %1 is the running version, "1.0.0 (45)".
    return QCoreApplication::translate("SettingsScreen", "%1 · Update").arg(BuildInfo::versionText());
}

bool SettingsScreenModel::hasUpdate() const
{
    return m_updateService && m_updateService->hasUpdate();
}

QString SettingsScreenModel::accountIdCaption() const
{
    return m_accountService ? m_accountService->accountIdText().toUpper() : QString();
}

bool SettingsScreenModel::signedIn() const
{
    return m_accountService && m_accountService->isSignedIn();
}

QString SettingsScreenModel::offeredUpdateText() const
{
    return m_offered ? updateDialogText(*m_offered) : QString();
}

bool SettingsScreenModel::isAcceptablePin(const QString &text)
{
    // The class [0-9] admits ASCII digits only: "0420" passes, while "123" and "12a4" do not.
    static const QRegularExpression kFourDigits(QStringLiteral("^[0-9]{4}$"));
    return kFourDigits.match(text).hasMatch();
}

void SettingsScreenModel::createAccount(const QString &pin)
{
    if (!m_accountService || !isAcceptablePin(pin))
        return;
    // The flow reports its own outcome through notice, so the completion callback has nothing left
    // to do.
    QCoro::connect(createAccountFlow(this, m_accountService, pin), this, [] {});
}

QCoro::Task<> SettingsScreenModel::createAccountFlow(QPointer<SettingsScreenModel> model,
                                                     QPointer<AccountService> account, QString pin)
{
    const bool created = co_await account->createAccount(std::move(pin));
    // Both objects are needed after the wait: the model to emit the notice, the account service to
    // read the new ID.
    if (!created || !model || !account)
        co_return;
    Q_EMIT model->notice(QCoreApplication::translate("SettingsScreen", "Account created. ID: %1")
                             .arg(account->accountIdText().toUpper()));
}

void SettingsScreenModel::runAutomaticUpdateCheck()
{
    // Without an update service the flag stays unset, so a later call can still run the check.
    if (m_automaticCheckStarted || !m_updateService)
        return;
    // Set before the prompt test and before the first wait, so a repeated call returns above
    // whatever becomes of this one.
    m_automaticCheckStarted = true;
    if (m_updateService->promptShown())
        return;
    QCoro::connect(automaticCheck(this, m_updateService), this, [] {});
}

// frameSwapped fires for each frame drawn; the single-shot flag drops the connection after the
// first delivery, so later frames cost nothing here.
void SettingsScreenModel::runAutomaticUpdateCheckAfterNextFrame(QQuickWindow *window)
{
    if (!window) {
        runAutomaticUpdateCheck();
        return;
    }
    // Queued: the threaded render loop swaps frames on its own thread.
    connect(window, &QQuickWindow::frameSwapped, this, &SettingsScreenModel::runAutomaticUpdateCheck,
            Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
}

QCoro::Task<> SettingsScreenModel::automaticCheck(QPointer<SettingsScreenModel> model,
                                                  QPointer<UpdateService> updates)
{
    co_await updates->check();
    // isNewer is false for an empty optional, so latest() holds a value when it is dereferenced
    // below.
    if (!model || !updates || !isNewer(updates->latest()))
        co_return;
    model->offer(*updates->latest());
}

void SettingsScreenModel::checkForUpdates()
{
    if (m_updateService)
        QCoro::connect(manualCheck(this, m_updateService), this, [] {});
}

QCoro::Task<> SettingsScreenModel::manualCheck(QPointer<SettingsScreenModel> model, QPointer<UpdateService> updates)
{
    const std::optional<UpdateInfo> found = co_await updates->check(true);
    if (!model || !updates)
        co_return;
    if (found && isNewer(updates->latest())) {
        model->offer(*found);
        co_return;
    }
    // Reached when the check failed or found nothing newer. The service's error text takes
    // precedence; without one the user is told that the running version is the latest.
    const auto &error = updates->error();
    Q_EMIT model->notice(error ? *error : latestVersionNotice());
}

void SettingsScreenModel::offer(const UpdateInfo &info)
{
    // Marked first, so an automatic check never offers what the user has already seen.
    m_updateService->markPromptShown();
    m_offered = info;
    // The text signal goes out before updateOffered, so bindings have the new release's text by
    // the time the dialog is asked for.
    Q_EMIT offeredUpdateTextChanged();
    Q_EMIT updateOffered();
}

void SettingsScreenModel::installOfferedUpdate()
{
    // The coroutine takes its own copy of the offer, so a later offer cannot change the release
    // being installed.
    if (m_updateService && m_offered)
        QCoro::connect(install(this, m_updateService, *m_offered), this, [] {});
}

QCoro::Task<> SettingsScreenModel::install(QPointer<SettingsScreenModel> model, QPointer<UpdateService> updates,
                                           UpdateInfo info)
{
    const bool opened = co_await updates->install(info);
    // The page address comes from the coroutine's own info, so only the model has to be tested
    // after the wait.
    if (!opened && model)
        Q_EMIT model->notice(QCoreApplication::translate("SettingsScreen", "Could not open download — %1")
                                 .arg(info.pageUrl()));
}

// A missing service or tunnel leaves the log empty, and `then` still runs with the empty text, so
// the action does not depend on a tunnel being there.
QCoro::Task<> SettingsScreenModel::withClientLog(QPointer<VPNService> vpn, std::function<void(const QString &)> then)
{
    QString clientLog;
    if (vpn && vpn->tunnel())
        clientLog = co_await vpn->tunnel()->clientLog();
    then(clientLog);
}

void SettingsScreenModel::reportBug()
{
    // The lambda captures nothing of this model, so it can still run if the tab goes away while
    // the log is being fetched.
    startDetached(withClientLog(m_vpn, [](const QString &clientLog) { SupportService::reportBug(clientLog); }), lcApp,
                  QStringLiteral("The bug report"));
}

void SettingsScreenModel::sendSuggestion()
{
    SupportService::sendSuggestion();
}

void SettingsScreenModel::openLogFolder()
{
    startDetached(withClientLog(m_vpn, [](const QString &clientLog) { SupportService::openLogFolder(clientLog); }),
                  lcApp, QStringLiteral("Opening the log folder"));
}

void SettingsScreenModel::setLaunchAtLogin(bool enabled)
{
    if (!platform::setLaunchAtLogin(enabled, QCoreApplication::applicationFilePath())) {
        qCWarning(lcApp).noquote() << "Could not change the login entry" << platform::launchAtLoginLocation();
        Q_EMIT notice(QCoreApplication::translate("SettingsScreen", "Could not change Launch at Login"));
    }
    // Read back from the system instead of copied from `enabled`, so a failed write leaves the
    // true state here. The signal goes out even when the value is unchanged, which lets a switch
    // that has already moved return to it.
    m_launchAtLogin = platform::launchAtLoginEnabled();
    Q_EMIT launchAtLoginChanged();
}

} // namespace tavrine
