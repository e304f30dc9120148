/*
 * Writes and inspects the JSON file that holds the client's identity. Writing puts the members at
 * the top level or inside "account", and the two readers understand both layouts. They treat a
 * file that cannot be opened or parsed like one without the members they look for.
 */
#include "identity_file.h"

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype kPrivateKeyBytes = 32; // a WireGuard-style key is 32 bytes

QByteArray randomBytes(qsizetype count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    // system() draws from the operating system's generator; the call overwrites the whole
    // uninitialised buffer.
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    return bytes;
}

bool hasNonEmptyKey(const QJsonObject& object)
{
    // A missing member, one that is not a string and an empty string all come out as empty text,
    // so all three count as no key.
    return !object.value("private_key"_L1).toString().isEmpty();
}

} // namespace

QString writeIdentityFile(const QString& path, const IdentityDetails& details)
{
    QJsonObject identity{
        {"id"_L1, QUuid::createUuid().toString(QUuid::WithoutBraces)},
        {"name"_L1, details.deviceName},
        {"model"_L1, details.model},
        {"registered_at"_L1, QDateTime::currentDateTimeUtc().toString(Qt::ISODate)},
    };
    // The members the real client writes for its peer (documentation addresses by default:
    // the stand-in never talks to a real peer).
    if (!details.endpointV4.isEmpty())
        identity.insert("endpoint_v4"_L1, details.endpointV4);
    if (!details.endpointV6.isEmpty())
        identity.insert("endpoint_v6"_L1, details.endpointV6);
    // The 32 random bytes become 44 Base64 characters. Without this member holdsPrivateKey()
    // returns false for the file.
    if (details.withPrivateKey)
        identity.insert("private_key"_L1, QString::fromLatin1(randomBytes(kPrivateKeyBytes).toBase64()));
    const QJsonObject root = details.nestedInAccount ? QJsonObject{{"account"_L1, identity}} : identity;

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    file.write(QJsonDocument(root).toJson());
    // Write errors surface here too, and the old file at path stays untouched until the commit
    // succeeds.
    if (!file.commit())
        return file.errorString();
    return {};
}

QStringList endpointsIn(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    // Once "account" exists, endpoints are read only from there, even if the top level names some
    // as well.
    const QJsonObject identity = root.contains("account"_L1) ? root.value("account"_L1).toObject() : root;
    QStringList endpoints;
    for (const auto member : {"endpoint_v4"_L1, "endpoint_v6"_L1}) {
        const QString value = identity.value(member).toString();
        if (!value.isEmpty())
            endpoints.append(value);
    }
    return endpoints;
}

bool holdsPrivateKey(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    // Unlike the endpoint lookup, a key in either place is enough.
    return hasNonEmptyKey(root) || hasNonEmptyKey(root.value("account"_L1).toObject());
}
