#pragma once

// The records the backend answers with, each read from one decoded JSON object by `fromJson`.
// Reading rules shared by all of them:
//  - a missing member and a JSON null alike give the field its default;
//  - a present member of another JSON type throws ApiFormatError (for lists, one bad element
//    fails the whole list);
//  - "integer" is a JSON number written without fraction; "number" takes integers and reals;
//  - members a record does not hold are still type-checked when present;
//  - dates are ISO-8601 texts: strict ones must parse, lenient ones give no date when not.
// Every function here throws ApiFormatError, whose text names the member, never its value.

#include <QDateTime>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace tavrine {

using Json = nlohmann::ordered_json;

// ISO-8601 date ("2024-05-01", local midnight) or date-time ("2024-05-01T10:20:30.123+02:00"),
// extended or basic form, "T" or a space between date and time, seconds and fraction optional.
// With "Z" or an offset the result is in UTC; without, it is local time. Nothing when the text
// is not such a date.
std::optional<QDateTime> parseIsoDateTime(const QString &text);

// The longest bearer token taken. A JWT with the usual claims is well under 1 KiB, and common
// servers refuse a request header line over 8 KiB; a longer token is not one the backend issues.
inline constexpr qsizetype kMaxAccessTokenLength = 4096;

// A token that may go into an "Authorization" header as it is: 1 to kMaxAccessTokenLength
// visible ASCII characters. No space or control character (CR and LF would end the header and
// start another), nothing beyond ASCII.
bool isUsableAccessToken(const QString &token);

// "access_token" and "account_id" of a register or login answer; both must be texts, and the
// token must be usable (isUsableAccessToken).
struct IssuedSignIn
{
    QString accessToken;
    QString accountId;

    static IssuedSignIn fromJson(const Json &object);
};

struct RegisterResult
{
    QString accountId; // upper case
};

struct LoginResult
{
    QString accountId; // upper case
};

// "/api/accounts/me". "display_name" (text) and "max_devices" (integer) are checked, not held.
struct AccountInfo
{
    QString id;
    int deviceCount = 0;
    QDateTime createdAt; // strict date; the current local time when absent

    static AccountInfo fromJson(const Json &object);
};

// One element of "/api/accounts/me/devices".
struct DeviceInfoData
{
    QString id;
    // Shown in the user's language by the devices page when the backend gives no name.
    QString deviceName = QStringLiteral(QT_TRANSLATE_NOOP("ApiMessages", "Unknown Device"));
    QString platform = QStringLiteral("unknown");
    std::optional<QDateTime> lastSeen; // lenient date
    bool isActive = true;

    static DeviceInfoData fromJson(const Json &object);
};

// One element of the server lists. "city" (text), "is_active" (boolean), "speed_mbps" and
// "ping_ms" (integers) are checked, not held.
struct ServerData
{
    QString id;
    QString name;
    QString country;
    QString countryCode;
    double latitude = 0.0;
    double longitude = 0.0;
    std::optional<QString> ipAddress;

    static ServerData fromJson(const Json &object);
};

} // namespace tavrine
