#pragma once

#include <QString>

// The client's configuration file holds the WARP identity; the app only ever
// looks for a non-empty "private_key", at the top level or inside "account".

struct IdentityDetails
{
    QString deviceName;
    QString model;
    bool nestedInAccount = false;
    bool withPrivateKey = true;
};

// Writes a fresh identity to path; returns an empty text or the reason it failed.
QString writeIdentityFile(const QString& path, const IdentityDetails& details);

bool holdsPrivateKey(const QString& path);
