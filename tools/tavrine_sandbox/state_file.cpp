/*
 * Translates the account list to and from one JSON document. Reading builds the accounts from
 * parsed JSON, and the converters let library exceptions escape to readStateFile(), which turns
 * them into an error text. Writing runs the converters the other way and replaces the file in one
 * step. The key names in each pair of converters must stay the same, or files written here can no
 * longer be read.
 */
#include "state_file.h"

#include <nlohmann/json.hpp>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace tavrine::sandbox {
namespace {

using Json = nlohmann::ordered_json;

constexpr int kStateFormat = 1; // bump when the layout changes incompatibly

std::string utf8(const QString &text) { return text.toStdString(); }
QString text(const Json &value) { return QString::fromStdString(value.get<std::string>()); }

// Times are stored in UTC, so 14:30 at +02:00 becomes 12:30:00.000Z. An invalid time becomes an
// empty string, which parseTime() turns back into an invalid time.
std::string isoTime(const QDateTime &time)
{
    return time.isValid() ? utf8(time.toUTC().toString(Qt::ISODateWithMs)) : std::string();
}

QDateTime parseTime(const Json &value)
{
    // Text that is not a date gives an invalid QDateTime instead of an exception, so it does not
    // reject the file.
    return QDateTime::fromString(text(value), Qt::ISODateWithMs).toUTC();
}

Json deviceToJson(const LinkedDevice &device)
{
    return Json{{"id", utf8(device.id)},
                {"device_name", utf8(device.name)},
                {"platform", utf8(device.platform)},
                {"fingerprint", utf8(device.fingerprint)},
                {"linked_at", isoTime(device.linkedAt)},
                {"last_seen", isoTime(device.lastSeen)},
                {"token_sha256", device.tokenDigest.toStdString()}};
}

// at() throws on a missing key and get() on a wrong type, so each key here is mandatory. Reading
// another one makes files written without it unreadable.
LinkedDevice deviceFromJson(const Json &json)
{
    LinkedDevice device;
    device.id = text(json.at("id"));
    device.name = text(json.at("device_name"));
    device.platform = text(json.at("platform"));
    device.fingerprint = text(json.at("fingerprint"));
    device.linkedAt = parseTime(json.at("linked_at"));
    device.lastSeen = parseTime(json.at("last_seen"));
    device.tokenDigest = QByteArray::fromStdString(json.at("token_sha256").get<std::string>());
    return device;
}

Json accountToJson(const Account &account)
{
    // Starting from an explicit array writes an account without devices as [] and not as null.
    Json devices = Json::array();
    for (const LinkedDevice &device : account.devices)
        devices.push_back(deviceToJson(device));
    // Salt and digest are raw bytes, while JSON strings must be valid UTF-8, hence the Base64. The
    // iteration count is stored with each PIN, so accounts with different counts can share a file.
    return Json{{"id", utf8(account.id)},
                {"created_at", isoTime(account.createdAt)},
                {"display_name", utf8(account.displayName)},
                {"pin_pbkdf2_sha256",
                 {{"iterations", account.pin.iterations},
                  {"salt", account.pin.salt.toBase64().toStdString()},
                  {"digest", account.pin.digest.toBase64().toStdString()}}},
                {"devices", std::move(devices)}};
}

Account accountFromJson(const Json &json)
{
    Account account;
    account.id = text(json.at("id"));
    account.createdAt = parseTime(json.at("created_at"));
    account.displayName = text(json.at("display_name"));
    const Json &pin = json.at("pin_pbkdf2_sha256");
    account.pin.iterations = pin.at("iterations").get<int>();
    account.pin.salt = QByteArray::fromBase64(QByteArray::fromStdString(pin.at("salt").get<std::string>()));
    account.pin.digest = QByteArray::fromBase64(QByteArray::fromStdString(pin.at("digest").get<std::string>()));
    for (const Json &device : json.at("devices"))
        account.devices.push_back(deviceFromJson(device));
    return account;
}

} // namespace

std::optional<std::vector<Account>> readStateFile(const QString &path, QString *error)
{
    QFile file(path);
    // Only a missing file counts as a fresh start. One that exists but cannot be read is an error,
    // because treating it as empty would let the next save replace its accounts.
    if (!file.exists())
        return std::vector<Account>{};
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    try {
        const Json json = Json::parse(file.readAll().toStdString());
        // The format is compared before the accounts are touched, so another layout gets this
        // clear message and not a complaint about some missing key.
        if (json.at("format").get<int>() != kStateFormat) {
            *error = QStringLiteral("%1 has an unknown format; move it away to start afresh").arg(path);
            return std::nullopt;
        }
        // Filled locally, so an exception at a later account discards the earlier ones too and the
        // caller never sees half a list.
        std::vector<Account> accounts;
        for (const Json &account : json.at("accounts"))
            accounts.push_back(accountFromJson(account));
        return accounts;
    } catch (const Json::exception &failure) {
        *error = QStringLiteral("%1 is not a sandbox state file: %2")
                     .arg(path, QString::fromUtf8(failure.what()));
        return std::nullopt;
    }
}

bool writeStateFile(const QString &path, const std::vector<Account> &accounts, QString *error)
{
    Json all = Json::array();
    for (const Account &account : accounts)
        all.push_back(accountToJson(account));
    const Json document{{"format", kStateFormat}, {"accounts", std::move(all)}};

    // The result is not tested here; if the directory could not be made, opening the file below
    // fails and reports it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QSaveFile writes to a temporary file and renames it over the target in commit(), so an
    // interrupted or failed save leaves the previous state file intact.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    // Only hashes are inside, but there is no reason for other users to read them.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(QByteArray::fromStdString(document.dump(2)));
    file.write("\n");
    // QSaveFile remembers a failed write and makes commit() fail, so this one check covers both
    // writes above.
    if (!file.commit()) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

} // namespace tavrine::sandbox
