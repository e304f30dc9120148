/*
 * Turns decoded JSON objects into typed records and stops with an exception at the first member
 * that breaks a rule. Each fromJson wraps its object in a Members reader, whose lookups go through
 * find(), where missing and null become the same. Date members are read as text and handed to
 * parseIsoDateTime, which reports failure as an empty result; the strict or lenient reader then
 * decides whether that throws.
 */
#include "services/api/api_records.h"

#include "services/api/api_exception.h"

#include <QRegularExpression>
#include <QTime>

#include <algorithm>
#include <limits>
#include <string>

namespace tavrine {

namespace {

// Reads the members of one record by the shared rules. `record` only names the record in errors.
class Members
{
public:
    // The reader keeps a reference to the object and the bare name pointer, so both must outlive
    // it. The fromJson functions use it as a local with a literal name.
    Members(const Json &object, const char *record)
        : m_object(object)
        , m_record(record)
    {
        if (!object.is_object())
            throw ApiFormatError(std::string(record) + ": expected a JSON object");
    }

    QString text(const char *key, const QString &fallback) const
    {
        return optionalText(key).value_or(fallback);
    }

    std::optional<QString> optionalText(const char *key) const
    {
        const Json *value = find(key);
        if (!value)
            return std::nullopt;
        if (!value->is_string())
            wrongType(key, "text");
        return QString::fromStdString(value->get_ref<const std::string &>());
    }

    // Only a missing or null member fails here; an empty text counts as present.
    QString requiredText(const char *key) const
    {
        const auto value = optionalText(key);
        if (!value)
            throw ApiFormatError(std::string(m_record) + ": \"" + key + "\" is missing");
        return *value;
    }

    int integer(const char *key, int fallback) const
    {
        const Json *value = find(key);
        if (!value)
            return fallback;
        if (!value->is_number_integer())
            wrongType(key, "an integer");
        // Unsigned values are compared before any signed read: 18446744073709551615 read as a
        // signed 64-bit number would be -1 and pass the range test below.
        if (value->is_number_unsigned()) {
            if (value->get<std::uint64_t>() > std::uint64_t(std::numeric_limits<int>::max()))
                wrongType(key, "an integer in range");
            return int(value->get<std::uint64_t>());
        }
        const auto number = value->get<std::int64_t>();
        if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
            wrongType(key, "an integer in range");
        return int(number);
    }

    double number(const char *key, double fallback) const
    {
        const Json *value = find(key);
        if (!value)
            return fallback;
        if (!value->is_number())
            wrongType(key, "a number");
        return value->get<double>();
    }

    bool boolean(const char *key, bool fallback) const
    {
        const Json *value = find(key);
        if (!value)
            return fallback;
        if (!value->is_boolean())
            wrongType(key, "a boolean");
        return value->get<bool>();
    }

    // A date member that must parse when present.
    std::optional<QDateTime> strictDate(const char *key) const
    {
        const auto value = optionalText(key);
        if (!value)
            return std::nullopt;
        auto date = parseIsoDateTime(*value);
        if (!date)
            throw ApiFormatError(std::string(m_record) + ": \"" + key + "\" is not an ISO-8601 date");
        return date;
    }

    // A date member that gives no date when it does not parse (but must still be text).
    std::optional<QDateTime> lenientDate(const char *key) const
    {
        const auto value = optionalText(key);
        return value ? parseIsoDateTime(*value) : std::nullopt;
    }

    // Members that are not held still have to have their type.
    void checkText(const char *key) const { (void)optionalText(key); }
    // The int range is part of this check, so 3000000000 in a member that is not even held fails
    // the record.
    void checkInteger(const char *key) const { (void)integer(key, 0); }
    void checkBoolean(const char *key) const { (void)boolean(key, false); }

private:
    // The member's value, or null when it is missing or JSON null.
    const Json *find(const char *key) const
    {
        // The returned pointer refers into the object itself, so it is valid only while the object
        // is unchanged.
        const auto member = m_object.find(key);
        if (member == m_object.end() || member->is_null())
            return nullptr;
        return &*member;
    }

    // Being [[noreturn]], this ends a failed check, and the code after the call may rely on the
    // type.
    [[noreturn]] void wrongType(const char *key, const char *expected) const
    {
        throw ApiFormatError(std::string(m_record) + ": \"" + key + "\" must be " + expected);
    }

    const Json &m_object;
    const char *m_record;
};

// Extended form (with "-" and ":") or basic form, each consistently within date and time.
const QRegularExpression kIsoDateTime(QStringLiteral(
    R"(^(\d{4})(-?)(\d{2})\2(\d{2}))"                        // date: 1 year, 2 separator, 3 month, 4 day
    R"((?:[Tt ](\d{2})(?:(:?)(\d{2})(?:\6(\d{2})(?:[.,](\d+))?)?)?)"  // 5 hour, 6 sep, 7 min, 8 s, 9 fraction
    R"(([Zz]|[+-]\d{2}(?::?\d{2})?)?)?$)"));                   // 10 zone

// Seconds east of UTC for "Z", "+hh", "+hhmm" or "+hh:mm"; nothing when out of range.
std::optional<int> offsetSeconds(const QString &zone)
{
    if (zone.compare(QLatin1String("z"), Qt::CaseInsensitive) == 0)
        return 0;
    // For "+05:30" the digits are "0530": 5 hours and 30 minutes, 19800 seconds. "-05:30" gives
    // -19800, and "+05" has no minute digits and counts 0 minutes.
    const QString digits = zone.mid(1).remove(QLatin1Char(':'));
    const int hours = digits.left(2).toInt();
    const int minutes = digits.size() > 2 ? digits.mid(2).toInt() : 0;
    if (hours > 23 || minutes > 59)
        return std::nullopt;
    const int seconds = hours * 3600 + minutes * 60;
    return zone.startsWith(QLatin1Char('-')) ? -seconds : seconds;
}

} // namespace

std::optional<QDateTime> parseIsoDateTime(const QString &text)
{
    // The pattern captures each separator and demands the same one again: "2024-05-01" and
    // "20240501" match, "2024-0501" does not. It checks digits only, so 2024-02-30 gets through
    // and is refused by the QDate test.
    const auto match = kIsoDateTime.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QDate date(match.captured(1).toInt(), match.captured(3).toInt(), match.captured(4).toInt());
    if (!date.isValid())
        return std::nullopt;
    // No hour means a date alone. startOfDay() is used instead of 00:00 because a daylight-saving
    // change can skip midnight in some zones.
    if (!match.hasCaptured(5)) {
        const QDateTime midnight = date.startOfDay();
        return midnight.isValid() ? std::optional(midnight) : std::nullopt;
    }
    // Milliseconds are what QDateTime holds; further digits are cut off.
    const int milliseconds = match.captured(9).leftJustified(3, QLatin1Char('0')).left(3).toInt();
    // Parts left out are empty texts, which toInt() reads as 0, so "T10" is 10:00:00.000. The
    // fraction is padded before it is cut: ".5" becomes "500", where a plain toInt() would give 5
    // ms.
    const QTime time(match.captured(5).toInt(), match.captured(7).toInt(), match.captured(8).toInt(),
                     milliseconds);
    // QTime knows neither hour 24 nor second 60, so "24:00" and "23:59:60" give no date.
    if (!time.isValid())
        return std::nullopt;
    const QString zone = match.captured(10);
    if (zone.isEmpty()) {
        const QDateTime local(date, time, Qt::LocalTime);
        return local.isValid() ? std::optional(local) : std::nullopt;
    }
    const auto offset = offsetSeconds(zone);
    if (!offset)
        return std::nullopt;
    // The offset says how far the written time is ahead of UTC, so it is subtracted: 01:00 at
    // +02:00 is 7200 seconds ahead and becomes 23:00 UTC of the day before.
    return QDateTime(date, time, Qt::UTC).addSecs(-*offset);
}

bool isUsableAccessToken(const QString &token)
{
    // all_of() is true for an empty text, so emptiness has to be refused here.
    if (token.isEmpty() || token.size() > kMaxAccessTokenLength)
        return false;
    return std::ranges::all_of(token, [](QChar c) { return c.unicode() > 0x20 && c.unicode() < 0x7f; });
}

IssuedSignIn IssuedSignIn::fromJson(const Json &object)
{
    const Members members(object, "sign-in answer");
    // Braced initialisers run left to right, so when both members are missing the error names the
    // token.
    IssuedSignIn answer{members.requiredText("access_token"), members.requiredText("account_id")};
    // Throwing here means that ApiService::signIn does not reach saveAuth with such a token.
    if (!isUsableAccessToken(answer.accessToken))
        throw ApiFormatError("sign-in answer: \"access_token\" is not a usable bearer token");
    return answer;
}

AccountInfo AccountInfo::fromJson(const Json &object)
{
    const Members members(object, "account");
    AccountInfo account;
    account.id = members.text("id", {});
    account.deviceCount = members.integer("device_count", 0);
    // The current time stands in only for an absent or null date; an unreadable one has already
    // thrown in strictDate.
    account.createdAt = members.strictDate("created_at").value_or(QDateTime::currentDateTime());
    members.checkText("display_name");
    members.checkInteger("max_devices");
    return account;
}

DeviceInfoData DeviceInfoData::fromJson(const Json &object)
{
    const Members members(object, "device");
    DeviceInfoData device;
    // Passing a field as its own fallback keeps the defaults in the struct alone. An empty
    // "device_name" is a present text and replaces the default.
    device.id = members.text("id", device.id);
    device.deviceName = members.text("device_name", device.deviceName);
    device.platform = members.text("platform", device.platform);
    // An unreadable date costs only this field; a strict one would make getDevices() fail for the
    // whole list.
    device.lastSeen = members.lenientDate("last_seen");
    device.isActive = members.boolean("is_active", device.isActive);
    return device;
}

ServerData ServerData::fromJson(const Json &object)
{
    const Members members(object, "server");
    ServerData server;
    server.id = members.text("id", {});
    server.name = members.text("name", {});
    server.country = members.text("country", {});
    server.countryCode = members.text("country_code", {});
    // An absent coordinate becomes 0.0 and cannot be told from a real 0.
    server.latitude = members.number("latitude", server.latitude);
    server.longitude = members.number("longitude", server.longitude);
    // Unlike the texts above, an absent address stays distinct from an empty one.
    server.ipAddress = members.optionalText("ip_address");
    // These checks can still reject the server after its held fields were read.
    members.checkText("city");
    members.checkBoolean("is_active");
    members.checkInteger("speed_mbps");
    members.checkInteger("ping_ms");
    return server;
}

} // namespace tavrine
