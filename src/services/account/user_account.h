#pragma once

// The account record kept in the preferences, and its JSON form. What is read back may have been
// changed outside the application, so reading it is strict (and fuzzed).

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

namespace tavrine {

// The signed-in account as stored locally under "user_account".
struct UserAccount
{
    QString accountId;
    QStringList deviceIds;
    QDateTime createdAt;
    int deviceCount = 0;

    // "accountId", "deviceIds", "createdAt", "deviceCount", in this order.
    nlohmann::ordered_json toJson() const;
    // Absent or null members take their defaults; a wrong type or an unreadable date throws.
    static UserAccount fromJson(const nlohmann::ordered_json &json);
};

// ISO-8601 with milliseconds; a UTC time ends in "Z", a local time has no zone.
QString isoDateTimeText(const QDateTime &time);

} // namespace tavrine
