/*
 * Creates the release file on first use and serves it as the latest release. ensureReleaseFile
 * needs the port actually bound, so it runs after the server listens, while the route can be added
 * earlier because it opens the file only when a request comes in. The file on disk is the only
 * link between the two.
 */
#include "release_route.h"

#include "http_json.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHttpServer>
#include <QSaveFile>

namespace tavrine::sandbox {
namespace {

constexpr std::string_view kReleaseTag = "build-45"; // the build the client reports as running

Json asset(const std::string &downloadBase, std::string_view name, std::string_view contentType)
{
    return Json{{"name", name},
                {"content_type", contentType},
                {"browser_download_url", downloadBase + std::string(name)}};
}

Json defaultRelease(quint16 sitePort)
{
    const std::string site = "https://127.0.0.1:" + std::to_string(sitePort) + "/morrowfen/Tavrine/releases";
    const std::string tag(kReleaseTag);
    const std::string downloadBase = site + "/download/" + tag + "/";
    return Json{
        {"tag_name", tag},
        {"name", "Build 45"},
        {"html_url", site + "/tag/" + tag},
        {"draft", false},
        {"prerelease", false},
        {"published_at", QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toStdString()},
        {"body", "Sandbox release. Edit tag_name (for example to build-46) to announce a newer build."},
        {"assets", Json::array({asset(downloadBase, "Tavrine-Windows.zip", "application/zip"),
                                asset(downloadBase, "Tavrine-Linux.tar.gz", "application/gzip")})}};
}

} // namespace

bool ensureReleaseFile(const QString &path, quint16 sitePort, QString *error)
{
    // An existing file is left untouched whatever it holds, so an operator's edits survive a
    // restart. So do the addresses in it, including the port they were first written with.
    if (QFileInfo::exists(path))
        return true;
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QSaveFile writes to a temporary file and puts it in place on commit(), so a failed write
    // leaves no half-written release behind. Errors from the write() calls below also make
    // commit() fail, which is why their results aren't checked one by one.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    file.write(QByteArray::fromStdString(defaultRelease(sitePort).dump(2)));
    file.write("\n");
    if (!file.commit()) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

void addReleaseRoute(QHttpServer &server, const QString &releaseFile)
{
    server.route(QStringLiteral("/repos/morrowfen/Tavrine/releases/latest"), QHttpServerRequest::Method::Get,
                 [releaseFile] {
                     // The path is captured by value, so the route doesn't depend on the caller's
                     // string. A file deleted while the sandbox runs gives a 404 until it is back.
                     QFile file(releaseFile);
                     if (!file.open(QIODevice::ReadOnly))
                         return errorResponse(StatusCode::NotFound, "not_found", "Not Found");
                     // Served as written, even when the operator broke the JSON: the client's
                     // handling of a broken release is worth seeing too.
                     return QHttpServerResponse(QByteArrayLiteral("application/json"), file.readAll());
                 });
}

} // namespace tavrine::sandbox
