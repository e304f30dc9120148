/*
 * Converts the account record to and from JSON, with its creation date as ISO-8601 text. toJson
 * writes that date through isoDateTimeText and fromJson reads it through parseIsoDateTime, so the
 * two must stay compatible: a trailing "Z" brings back a UTC time, no zone a local one.
 */
#include "services/account/user_account.h"

#include "services/api/api_exception.h"
#include "services/api/api_records.h"

namespace tavrine {

QString isoDateTimeText(const QDateTime &time)
{
    // A time with a fixed offset is converted first: 12:20 at +02:00 is written as 10:20:00.000Z.
    if (time.timeSpec() == Qt::UTC || time.timeSpec() == Qt::OffsetFromUTC)
        return time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
    return time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

nlohmann::ordered_json UserAccount::toJson() const
{
    auto ids = nlohmann::ordered_json::array();
    for (const auto &id : deviceIds)
        ids.push_back(id.toStdString());
    return nlohmann::ordered_json{
        {"accountId", accountId.toStdString()},
        {"deviceIds", ids},
        {"createdAt", isoDateTimeText(createdAt).toStdString()},
        {"deviceCount", deviceCount},
    };
}

UserAccount UserAccount::fromJson(const nlohmann::ordered_json &json)
{
    const auto present = [&json](const char *key) { return json.contains(key) && !json.at(key).is_null(); };
    UserAccount account;
    if (present("accountId"))
        account.accountId = QString::fromStdString(json.at("accountId").get<std::string>());
    if (present("deviceIds")) {
        for (const auto &id : json.at("deviceIds").get<std::vector<std::string>>())
            account.deviceIds.append(QString::fromStdString(id));
    }
    // A record without a creation date gets the moment of reading, so two reads of it give
    // different dates.
    account.createdAt = QDateTime::currentDateTime();
    if (present("createdAt")) {
        const auto text = QString::fromStdString(json.at("createdAt").get<std::string>());
        const auto parsed = parseIsoDateTime(text);
        if (!parsed)
            throw ApiFormatError("createdAt is not an ISO-8601 date");
        account.createdAt = *parsed;
    }
    if (present("deviceCount")) {
        // get<int>() would quietly cut 2.5 to 2, so a fraction is refused before the conversion.
        if (!json.at("deviceCount").is_number_integer())
            throw ApiFormatError("deviceCount is not an integer");
        account.deviceCount = json.at("deviceCount").get<int>();
    }
    return account;
}

} // namespace tavrine
