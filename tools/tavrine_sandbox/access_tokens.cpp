/*
 * Draws tokens and account IDs from the operating system's random generator, and turns a token
 * into the digest that stands in for it.
 */
#include "access_tokens.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

#include <array>

namespace tavrine::sandbox {
namespace {

constexpr int kTokenWords = 8;         // 8 x 32 bits = 256 random bits per token
constexpr int kAccountIdDigits = 16;   // what the client's help text promises the user

} // namespace

QString newAccessToken()
{
    std::array<quint32, kTokenWords> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    const QByteArray raw(reinterpret_cast<const char *>(words.data()),
                         static_cast<qsizetype>(sizeof(words)));
    // 32 bytes encode to 44 base64 characters, the last a padding '=', so a token is 43 characters
    // long and fits a header or URL unescaped.
    return QString::fromLatin1(
        raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QByteArray accessTokenDigest(const QString &token)
{
    return QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256).toHex();
}

QString newAccountId()
{
    auto *random = QRandomGenerator::system();
    QString id;
    id.reserve(kAccountIdDigits);
    // bounded(9) gives 0 to 8, so this digit is 1 to 9.
    id.append(QChar(u'1' + random->bounded(9)));
    while (id.size() < kAccountIdDigits)
        id.append(QChar(u'0' + random->bounded(10)));
    return id;
}

} // namespace tavrine::sandbox
