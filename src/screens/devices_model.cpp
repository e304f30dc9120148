#include "screens/devices_model.h"

#include "services/api/api_service.h"
#include "services/core/user_facing_error.h"
#include "services/language/service_messages.h"
#include "services/logging/log_categories.h"

#include <QCoreApplication>
#include <QVariantMap>

#include <exception>

namespace tavrine {

namespace {

// For the debug log: the backend client's own message where it has one.
QString failureText(const std::exception &error)
{
    if (const auto *userFacing = dynamic_cast<const UserFacingError *>(&error))
        return userFacing->displayText();
    return QString::fromUtf8(error.what());
}

} // namespace

QString DevicesModel::currentDeviceName()
{
    //: The name this machine's row always shows in the devices list.
    return QCoreApplication::translate("DevicesScreen", "This Device");
}

QString DevicesModel::loadFailedMessage()
{
    return QCoreApplication::translate("DevicesScreen", "Failed to load devices");
}

QString DevicesModel::removedNotice()
{
    return QCoreApplication::translate("DevicesScreen", "Device removed");
}

QString DevicesModel::removeFailedNotice()
{
    return QCoreApplication::translate("DevicesScreen", "Failed to remove device");
}

QList<DeviceEntry> joinDeviceEntries(const QList<DeviceInfoData> &records, const QString &currentDeviceId,
                                     const QMap<QString, QString> &localNames)
{
    QList<DeviceEntry> entries;
    entries.reserve(records.size());
    for (const DeviceInfoData &record : records) {
        DeviceEntry entry;
        entry.id = record.id;
        entry.platform = record.platform;
        entry.isCurrent = record.id == currentDeviceId;
        // This machine is always "This Device": a local name stored for it is not shown.
        if (entry.isCurrent)
            entry.name = DevicesModel::currentDeviceName();
        else
            entry.name = localNames.value(record.id, record.deviceName == DeviceInfoData().deviceName
                                                         ? localizedServiceMessage(record.deviceName)
                                                         : record.deviceName);
        entries.append(entry);
    }
    return entries;
}

DevicesModel::DevicesModel(QObject *parent)
    : QObject(parent)
{
}

void DevicesModel::setAccountService(AccountService *service)
{
    if (service == m_accountService)
        return;
    m_accountService = service;
    Q_EMIT accountServiceChanged();
    if (service)
        reload();
}

void DevicesModel::setLanguageService(LanguageService *service)
{
    if (service == m_language)
        return;
    if (m_language)
        disconnect(m_language, nullptr, this, nullptr);
    m_language = service;
    if (service)
        connect(service, &LanguageService::languageChanged, this, &DevicesModel::changed);
    Q_EMIT accountServiceChanged();
}

ApiService *DevicesModel::api() const
{
    return m_accountService ? m_accountService->api() : nullptr;
}

QVariantList DevicesModel::devices() const
{
    QVariantList list;
    list.reserve(m_entries.size());
    for (const DeviceEntry &entry : m_entries) {
        list.append(QVariantMap{{QStringLiteral("id"), entry.id},
                                // This machine's name is in the language shown now.
                                {QStringLiteral("name"), entry.isCurrent ? currentDeviceName() : entry.name},
                                {QStringLiteral("platform"), entry.platform},
                                {QStringLiteral("isCurrent"), entry.isCurrent}});
    }
    return list;
}

QString DevicesModel::countText() const
{
    //: The devices page's summary: how many devices are linked out of the most an account may link.
    return QCoreApplication::translate("DevicesScreen", "%1 of %2 devices").arg(m_entries.size()).arg(kMaxDevices);
}

QString DevicesModel::remainingText() const
{
    // Not clamped: an account over the limit reads as a negative number left.
    const auto left = int(kMaxDevices - m_entries.size());
    if (left < 0) {
        //: The account is over its limit of devices: %1 is how far, as a negative number ("-1").
        return QCoreApplication::translate("DevicesScreen", "%1 left").arg(left);
    }
    //: How many more devices may be linked.
    return QCoreApplication::translate("DevicesScreen", "%n left", nullptr, left);
}

QString DevicesModel::platformIcon(const QString &platform)
{
    const QString key = platform.toLower();
    if (key == QLatin1String("android"))
        return QStringLiteral("android");
    if (key == QLatin1String("ios"))
        return QStringLiteral("phone");
    if (key == QLatin1String("linux"))
        return QStringLiteral("computer");
    if (key == QLatin1String("windows"))
        return QStringLiteral("monitor");
    if (key == QLatin1String("macos"))
        return QStringLiteral("laptop");
    return QStringLiteral("device-unknown");
}

void DevicesModel::reload()
{
    QCoro::connect(load(this), this, [] {});
}

bool DevicesModel::rename(const QString &id, const QString &currentName, const QString &newText)
{
    const QString name = newText.trimmed();
    if (name.isEmpty())
        return false;
    if (name == currentName)
        return true;
    if (auto *client = api()) {
        client->saveDeviceName(id, name);
        reload();
    }
    return true;
}

void DevicesModel::remove(const QString &id)
{
    QCoro::connect(removeFlow(this, id), this, [] {});
}

QCoro::Task<> DevicesModel::load(QPointer<DevicesModel> model)
{
    if (!model)
        co_return;
    const int generation = ++model->m_loadGeneration;
    model->m_loading = true;
    model->m_loadFailed = false;
    Q_EMIT model->changed();

    std::optional<QList<DeviceEntry>> entries;
    QPointer<ApiService> client = model->api();
    if (client) {
        try {
            const QList<DeviceInfoData> records = co_await client->getDevices();
            if (!model || !client)
                co_return;
            entries = joinDeviceEntries(records, client->deviceId(), client->getDeviceNames());
        } catch (const std::exception &error) {
            qCDebug(lcAccount).noquote() << "devices: the list did not load:" << failureText(error);
        }
    }
    if (model)
        model->finishLoad(generation, std::move(entries));
}

void DevicesModel::finishLoad(int generation, std::optional<QList<DeviceEntry>> entries)
{
    if (generation != m_loadGeneration)
        return; // a newer load is under way and will decide
    if (entries)
        m_entries = std::move(*entries);
    else
        m_loadFailed = true; // the rows of the last good load stay
    m_loading = false;
    Q_EMIT changed();
}

QCoro::Task<> DevicesModel::removeFlow(QPointer<DevicesModel> model, QString id)
{
    QPointer<ApiService> client = model ? model->api() : nullptr;
    bool removed = false;
    if (client) {
        try {
            co_await client->removeDevice(id);
            removed = true;
        } catch (const std::exception &error) {
            qCDebug(lcAccount).noquote() << "devices: the removal failed:" << failureText(error);
        }
    }
    if (!model)
        co_return;
    if (!removed) {
        Q_EMIT model->notice(removeFailedNotice(), true); // the list stays as it was
        co_return;
    }
    co_await load(model);
    // The removal happened even when the reload failed; the reload shows its own error.
    if (model)
        Q_EMIT model->notice(removedNotice(), false);
}

} // namespace tavrine
