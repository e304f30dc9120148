// The backend calls of ApiService and its local store of device names.

#include "services/api/api_exception.h"
#include "services/api/api_service.h"
#include "services/core/settings.h"

#include <QPointer>
#include <QUrl>

namespace tavrine {

namespace {

template <typename Record>
QList<Record> recordsOf(const Json &array)
{
    QList<Record> records;
    records.reserve(qsizetype(array.size()));
    for (const Json &element : array)
        records.append(Record::fromJson(element)); // one bad element fails the whole list
    return records;
}

} // namespace

Json ApiService::signInBody(std::optional<QString> accountId, const QString &pin, const QString &deviceName,
                            const QString &platform, const QString &fingerprint) const
{
    Json body = Json::object();
    if (accountId)
        body["account_id"] = accountId->trimmed().toUpper().toStdString();
    body["pin"] = pin.toStdString();
    body["device_id"] = m_deviceId.toStdString();
    body["device_name"] = deviceName.toStdString();
    body["platform"] = platform.toStdString();
    if (!fingerprint.isEmpty())
        body["fingerprint"] = fingerprint.toStdString();
    return body;
}

// Register and login answer alike: a token and the account ID, which sign this client in.
QCoro::Task<QString> ApiService::signIn(QString path, Json body)
{
    QPointer self(this);
    const ApiResponse response = co_await post(path, std::move(body), publicHeaders());
    if (!self)
        throw ApiException(kUnreachableMessage);
    const auto answer = IssuedSignIn::fromJson(handleResponse(response));
    co_await saveAuth(answer.accessToken, answer.accountId);
    co_return answer.accountId.toUpper();
}

QCoro::Task<RegisterResult> ApiService::registerAccount(QString pin, QString deviceName, QString platform,
                                                        QString fingerprint)
{
    QPointer self(this);
    co_await untilInitialized(); // the body carries the device ID that init sets
    if (!self)
        throw ApiException(kUnreachableMessage);
    auto body = signInBody(std::nullopt, pin, deviceName, platform, fingerprint);
    // Awaited into a local: GCC 12 destroys a co_await result inside a braced initialiser twice.
    QString accountId = co_await signIn(QStringLiteral("/api/accounts/register"), std::move(body));
    co_return RegisterResult{accountId};
}

QCoro::Task<LoginResult> ApiService::login(QString accountId, QString pin, QString deviceName, QString platform,
                                           QString fingerprint)
{
    QPointer self(this);
    co_await untilInitialized();
    if (!self)
        throw ApiException(kUnreachableMessage);
    auto body = signInBody(accountId, pin, deviceName, platform, fingerprint);
    QString signedInId = co_await signIn(QStringLiteral("/api/accounts/login"), std::move(body));
    co_return LoginResult{signedInId};
}

QCoro::Task<AccountInfo> ApiService::getAccountInfo()
{
    const ApiResponse response = co_await get(QStringLiteral("/api/accounts/me"));
    co_return AccountInfo::fromJson(handleResponse(response));
}

QCoro::Task<QList<DeviceInfoData>> ApiService::getDevices()
{
    const ApiResponse response = co_await get(QStringLiteral("/api/accounts/me/devices"));
    co_return recordsOf<DeviceInfoData>(handleListResponse(response));
}

QCoro::Task<> ApiService::removeDevice(QString id)
{
    // The id comes from the backend; it must address that one device and nothing above it.
    if (id.isEmpty() || id == QLatin1String(".") || id == QLatin1String(".."))
        throw ApiFormatError("a device id must name exactly one path segment");
    const QString segment = QString::fromLatin1(QUrl::toPercentEncoding(id));
    const ApiResponse response = co_await del(QStringLiteral("/api/accounts/me/devices/") + segment);
    (void)handleResponse(response);
}

QCoro::Task<QList<ServerData>> ApiService::getAllServersPublic()
{
    const ApiResponse response = co_await get(QStringLiteral("/api/servers/all"), publicHeaders());
    co_return recordsOf<ServerData>(handleListResponse(response));
}

QCoro::Task<QList<ServerData>> ApiService::getAvailableServers()
{
    const ApiResponse response = co_await get(QStringLiteral("/api/servers/")); // with the token, once init is done
    co_return recordsOf<ServerData>(handleListResponse(response));
}

QMap<QString, QString> ApiService::getDeviceNames() const
{
    // Before init the settings are not this client's to use yet.
    return m_initStarted ? m_settings->deviceNames() : QMap<QString, QString>();
}

void ApiService::saveDeviceName(const QString &id, const QString &name)
{
    if (m_initStarted)
        m_settings->setDeviceName(id, name);
}

} // namespace tavrine
