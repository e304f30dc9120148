#include "screens/settings_screen_model.h"

#include "main/build_info.h"
#include "platform/launch_at_login.h"
#include "services/logging/log_categories.h"
#include "services/desktop/support_service.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace tavrine {

namespace {
const QString kUpdateSuffix = QStringLiteral(" · Update");
const QString kAccountCreatedNotice = QStringLiteral("Account created. ID: ");
const QString kCouldNotOpenNotice = QStringLiteral("Could not open download — ");
const QString kLaunchAtLoginFailedNotice = QStringLiteral("Could not change Launch at Login");

QString latestVersionNotice()
{
    return QStringLiteral("You are on the latest version (%1)").arg(BuildInfo::versionText());
}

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

QString SettingsScreenModel::versionText() const
{
    return hasUpdate() ? BuildInfo::versionText() + kUpdateSuffix : BuildInfo::versionText();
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
    static const QRegularExpression kFourDigits(QStringLiteral("^[0-9]{4}$"));
    return kFourDigits.match(text).hasMatch();
}

void SettingsScreenModel::createAccount(const QString &pin)
{
    if (!m_accountService || !isAcceptablePin(pin))
        return;
    QCoro::connect(createAccountFlow(this, m_accountService, pin), this, [] {});
}

QCoro::Task<> SettingsScreenModel::createAccountFlow(QPointer<SettingsScreenModel> model,
                                                     QPointer<AccountService> account, QString pin)
{
    const bool created = co_await account->createAccount(std::move(pin));
    if (!created || !model || !account)
        co_return;
    Q_EMIT model->notice(kAccountCreatedNotice + account->accountIdText().toUpper());
}

void SettingsScreenModel::runAutomaticUpdateCheck()
{
    if (m_automaticCheckStarted || !m_updateService)
        return;
    m_automaticCheckStarted = true;
    if (m_updateService->promptShown())
        return;
    QCoro::connect(automaticCheck(this, m_updateService), this, [] {});
}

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
    const auto &error = updates->error();
    Q_EMIT model->notice(error ? *error : latestVersionNotice());
}

void SettingsScreenModel::offer(const UpdateInfo &info)
{
    // Marked first, so an automatic check never offers what the user has already seen.
    m_updateService->markPromptShown();
    m_offered = info;
    Q_EMIT updateOffered();
}

void SettingsScreenModel::installOfferedUpdate()
{
    if (m_updateService && m_offered)
        QCoro::connect(install(this, m_updateService, *m_offered), this, [] {});
}

QCoro::Task<> SettingsScreenModel::install(QPointer<SettingsScreenModel> model, QPointer<UpdateService> updates,
                                           UpdateInfo info)
{
    const bool opened = co_await updates->install(info);
    if (!opened && model)
        Q_EMIT model->notice(kCouldNotOpenNotice + info.pageUrl());
}

void SettingsScreenModel::reportBug()
{
    SupportService::reportBug();
}

void SettingsScreenModel::sendSuggestion()
{
    SupportService::sendSuggestion();
}

void SettingsScreenModel::openLogFolder()
{
    SupportService::openLogFolder();
}

void SettingsScreenModel::setLaunchAtLogin(bool enabled)
{
    if (!platform::setLaunchAtLogin(enabled, QCoreApplication::applicationFilePath())) {
        qCWarning(lcApp).noquote() << "Could not change the login entry" << platform::launchAtLoginLocation();
        Q_EMIT notice(kLaunchAtLoginFailedNotice);
    }
    m_launchAtLogin = platform::launchAtLoginEnabled();
    Q_EMIT launchAtLoginChanged();
}

} // namespace tavrine
