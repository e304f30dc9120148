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
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    return bytes;
}

bool hasNonEmptyKey(const QJsonObject& object)
{
    return !object.value("private_key"_L1).toString().isEmpty();
}

} // namespace

QString writeIdentityFile(const QString& path, const IdentityDetails& details)
{
    // Documentation addresses: the stand-in never talks to a real peer.
    QJsonObject identity{
        {"id"_L1, QUuid::createUuid().toString(QUuid::WithoutBraces)},
        {"name"_L1, details.deviceName},
        {"model"_L1, details.model},
        {"endpoint_v4"_L1, "192.0.2.1"_L1},
        {"endpoint_v6"_L1, "2001:db8::1"_L1},
        {"registered_at"_L1, QDateTime::currentDateTimeUtc().toString(Qt::ISODate)},
    };
    if (details.withPrivateKey)
        identity.insert("private_key"_L1, QString::fromLatin1(randomBytes(kPrivateKeyBytes).toBase64()));
    const QJsonObject root = details.nestedInAccount ? QJsonObject{{"account"_L1, identity}} : identity;

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    file.write(QJsonDocument(root).toJson());
    if (!file.commit())
        return file.errorString();
    return {};
}

bool holdsPrivateKey(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    return hasNonEmptyKey(root) || hasNonEmptyKey(root.value("account"_L1).toObject());
}
