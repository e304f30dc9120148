#pragma once

#include <QByteArray>
#include <QString>

namespace tavrine::sandbox {

// A PIN as the sandbox keeps it: PBKDF2-HMAC-SHA256 over the PIN with a per-account salt.
struct PinHash {
    int iterations = 0;
    QByteArray salt;
    QByteArray digest;
};

// True for exactly four ASCII digits, the only PIN shape the client lets users choose.
bool isWellFormedPin(const QString &pin);

PinHash hashPin(const QString &pin);
bool pinMatches(const QString &pin, const PinHash &stored);

} // namespace tavrine::sandbox
