/*
 * Translates between the service's values and the JSON lines on the socket. line() and message()
 * write and parse one line; propertiesToJson() and propertiesFromJson() carry a property set each
 * way, with Statistics handled apart because the struct has no JSON form of its own. Nothing here
 * keeps state or measures a line, so the byte limits are for the reader of the socket to apply.
 */
#include "service/protocol/pipe_protocol.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace tavrine::pipe_protocol {

namespace {

constexpr QLatin1String kStatistics{"Statistics"};

} // namespace

QByteArray line(const QJsonObject &message)
{
    // Compact JSON escapes newlines inside strings, so the only raw newline is the one that ends
    // the line.
    return QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n';
}

std::optional<QJsonObject> message(const QByteArray &line)
{
    QJsonParseError error{};
    const auto document = QJsonDocument::fromJson(line, &error);
    // A top-level array such as [1] parses without error but is still turned away; an empty object
    // {} passes, so the fields remain for the caller to check.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

QJsonObject propertiesToJson(const QVariantMap &properties)
{
    QJsonObject json;
    for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
        if (it.key() == kStatistics) {
            const auto statistics = it.value().value<ServiceStatistics>();
            // Counters fit a double's 53 bits for longer than any tunnel stays up.
            json.insert(it.key(), QJsonObject{{QStringLiteral("sent"), double(statistics.sent)},
                                              {QStringLiteral("received"), double(statistics.received)},
                                              {QStringLiteral("connectedSince"), double(statistics.connectedSinceMsecs)}});
        } else {
            json.insert(it.key(), QJsonValue::fromVariant(it.value()));
        }
    }
    return json;
}

QVariantMap propertiesFromJson(const QJsonObject &properties)
{
    QVariantMap values;
    for (auto it = properties.constBegin(); it != properties.constEnd(); ++it) {
        if (it.key() == kStatistics) {
            const auto json = it.value().toObject();
            ServiceStatistics statistics;
            // A missing or non-numeric field reads as 0. A negative one, say -5, is raised to 0
            // first, because converting a negative double to an unsigned integer is undefined.
            statistics.sent = quint64(std::max(0.0, json.value(QLatin1String("sent")).toDouble()));
            statistics.received = quint64(std::max(0.0, json.value(QLatin1String("received")).toDouble()));
            statistics.connectedSinceMsecs = qint64(json.value(QLatin1String("connectedSince")).toDouble());
            values.insert(it.key(), QVariant::fromValue(statistics));
        } else if (it.value().isArray()) {
            // Any array is taken as a list of strings; an item that is not a string becomes an
            // empty one, so the count stays the same.
            QStringList texts;
            for (const auto &item : it.value().toArray())
                texts.append(item.toString());
            values.insert(it.key(), texts);
        } else {
            values.insert(it.key(), it.value().toVariant());
        }
    }
    return values;
}

} // namespace tavrine::pipe_protocol
