#pragma once

#include <QString>
#include <QStringList>

// The client's configuration file holds the WARP identity; the app looks for a
// non-empty "private_key" and the peer endpoints, at the top level or inside "account".

struct IdentityDetails
{
    QString deviceName;
    QString model;
    bool nestedInAccount = false;
    bool withPrivateKey = true;
    QString endpointV4; // empty: left out
    QString endpointV6;
};

// The peer endpoints a configuration file names, as written (IPv4 first).
QStringList endpointsIn(const QString& path);

// Writes a fresh identity to path; returns an empty text or the reason it failed.
QString writeIdentityFile(const QString& path, const IdentityDetails& details);

bool holdsPrivateKey(const QString& path);
