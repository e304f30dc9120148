#include "pin_hash.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace tavrine::sandbox {
namespace {

// Ten thousand PINs fall to any stretching; the login throttle is the real defence, and this
// only keeps a copied state file from being read back in a blink.
constexpr int kPinHashIterations = 20000;
constexpr int kPinSaltBytes = 16;   // per account, so equal PINs hash differently
constexpr int kPinDigestBytes = 32; // one SHA-256 block

QByteArray derive(const QString &pin, const QByteArray &salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, pin.toUtf8(), salt,
                                              iterations, kPinDigestBytes);
}

// Equal-time comparison, so that a wrong PIN's timing says nothing about the stored digest.
bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

} // namespace

bool isWellFormedPin(const QString &pin)
{
    static const QRegularExpression fourDigits(QStringLiteral("^[0-9]{4}$"));
    return fourDigits.match(pin).hasMatch();
}

PinHash hashPin(const QString &pin)
{
    PinHash hash;
    hash.iterations = kPinHashIterations;
    hash.salt.resize(kPinSaltBytes);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(hash.salt.data()),
                                          kPinSaltBytes / sizeof(quint32));
    hash.digest = derive(pin, hash.salt, hash.iterations);
    return hash;
}

bool pinMatches(const QString &pin, const PinHash &stored)
{
    if (stored.iterations <= 0 || stored.salt.isEmpty())
        return false;
    return sameBytes(derive(pin, stored.salt, stored.iterations), stored.digest);
}

} // namespace tavrine::sandbox
