#pragma once

#include <QString>

class QHttpServer;

namespace tavrine::sandbox {

// Writes a release file announcing the running build (build-45) when none exists yet. Its
// addresses point at this sandbox on sitePort. Returns false, with *error, when it cannot.
bool ensureReleaseFile(const QString &path, quint16 sitePort, QString *error);

// GET /repos/morrowfen/Tavrine/releases/latest: the release file's text, read afresh on every
// request so that an operator can announce a newer build by editing the file.
void addReleaseRoute(QHttpServer &server, const QString &releaseFile);

} // namespace tavrine::sandbox
