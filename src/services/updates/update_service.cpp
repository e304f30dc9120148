/*
 * Looks up the latest release and, on request, opens it in the browser. check() has fetchRelease()
 * do one GET, reads the body with parseRelease() and leaves the outcome to finish(), which updates
 * the shared result, error and progress state and emits the signals. install() works on the
 * release it is handed, not on the stored one, and passes an address to the opener only after
 * isSafeToOpen() accepts it.
 */
#include "services/updates/update_service.h"

#include "platform/platform.h"
#include "services/logging/log_categories.h"
#include "services/core/next_emission.h"
#include "services/api/reply_body_limit.h"
#include "services/api/tls_trust.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

namespace tavrine {

namespace {

constexpr QStringView kReleaseApiPath = u"/repos/morrowfen/Tavrine/releases/latest";
constexpr QStringView kReleasePagePath = u"/morrowfen/Tavrine/releases/latest";
constexpr int kHttpOk = 200;
constexpr int kHttpsPort = 443;

} // namespace

QString platformReleaseAssetName()
{
    const QString platform = platform::platformName();
    if (platform == QLatin1String("windows"))
        return QStringLiteral("Tavrine-Windows.zip");
    if (platform == QLatin1String("macos"))
        return QStringLiteral("Tavrine-macOS.zip");
    // Every platform other than the two above gets the Linux archive.
    return QStringLiteral("Tavrine-Linux.tar.gz");
}

QString updateDialogText(const UpdateInfo &info)
{
    //: The "Update available" dialog: %1 the running version, %2 its build number, %3 the newer
    //: release ("Build 46").
    return QCoreApplication::translate("UpdateMessages",
                                       "Version %1 (build %2) → %3\n\nInstall the latest release to stay current.")
        .arg(build::kVersionName)
        .arg(build::kBuildNumber)
        .arg(info.label());
}

// The TLS helper reads m_options, not the moved-from parameter, so m_options must stay declared
// before m_tls.
UpdateService::UpdateService(UpdateServiceOptions options, QObject *parent)
    : QObject(parent), m_options(std::move(options)), m_tls(new TlsTrust(m_options.extraCaFile, this)),
      m_network(new QNetworkAccessManager(this))
{
    // Filled in once here, so install() can call the opener without testing it.
    if (!m_options.openUrl)
        m_options.openUrl = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
}

UpdateService::~UpdateService() = default;

QUrl UpdateService::releaseApiUrl() const
{
    return QUrl(m_options.releaseApiHost + kReleaseApiPath.toString(), QUrl::StrictMode);
}

QString UpdateService::fallbackReleasePage() const
{
    return m_options.releaseSiteHost + kReleasePagePath.toString();
}

QVariant UpdateService::latestValue() const
{
    return m_latest ? QVariant::fromValue(*m_latest) : QVariant();
}

bool UpdateService::hasUpdate() const
{
    return m_latest && m_latest->build() > build::kBuildNumber;
}

void UpdateService::markPromptShown()
{
    if (m_promptShown)
        return;
    m_promptShown = true;
    Q_EMIT promptShownChanged();
}

QCoro::Task<std::optional<UpdateInfo>> UpdateService::check(bool force)
{
    // A forced check goes on even while another is waiting, so two requests can be in flight.
    if (m_checking && !force)
        co_return m_latest;

    // The service may be destroyed during the wait below; members are touched again only if this
    // pointer still holds.
    QPointer self(this);
    if (!m_checking) {
        m_checking = true;
        Q_EMIT checkingChanged();
    }
    // The old error goes before the request starts, while the earlier release stays visible until
    // finish() replaces it.
    if (m_error) {
        m_error.reset();
        Q_EMIT errorChanged();
    }

    const auto fetched = co_await fetchRelease();
    if (!self)
        co_return std::nullopt;
    if (!fetched)
        co_return finish(std::nullopt, QCoreApplication::translate("UpdateMessages", kCheckFailedMessage));
    if (fetched->statusCode != kHttpOk)
        co_return finish(std::nullopt,
                         QCoreApplication::translate("UpdateMessages", "GitHub returned %1").arg(fetched->statusCode));

    auto release = parseRelease(QString::fromUtf8(fetched->body), m_options.assetName, fallbackReleasePage());
    // With build 45 running, "build-45" ends here and "build-46" goes on. An unreadable tag also
    // ends here, without an error.
    if (!release || release->build() <= build::kBuildNumber)
        co_return finish(std::nullopt, std::nullopt);
    co_return finish(std::move(release), std::nullopt);
}

std::optional<UpdateInfo> UpdateService::finish(std::optional<UpdateInfo> latest, std::optional<QString> error)
{
    if (latest != m_latest) {
        // Copied, not moved, because the value is still returned at the end.
        m_latest = latest;
        Q_EMIT latestChanged();
    }
    if (error != m_error) {
        m_error = std::move(error);
        Q_EMIT errorChanged();
    }
    // Changed last, so whoever reacts to this signal already finds the new release and error in
    // place.
    m_checking = false;
    Q_EMIT checkingChanged();
    return latest;
}

QCoro::Task<std::optional<UpdateService::Fetched>> UpdateService::fetchRelease()
{
    const QUrl url = releaseApiUrl();
    if (!url.isValid() || url.scheme() != QLatin1String("https")) {
        qCDebug(lcUpdate).noquote() << QStringLiteral("Release feed address %1 is malformed").arg(m_options.releaseApiHost);
        co_return std::nullopt;
    }
    QPointer self(this);
    const auto tls = co_await m_tls->configuration();
    if (!self || !tls)
        co_return std::nullopt; // the service went away first
    QNetworkRequest request(url);
    request.setSslConfiguration(*tls);
    request.setRawHeader("Accept", "application/vnd.github+json");
    request.setRawHeader("User-Agent", "Tavrine-" + build::kVersionName.toString().toLatin1());

    QNetworkReply *reply = m_network->get(request);
    bool expired = false;
    auto *deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    // The flag is set before abort(), which itself emits finished and may resume the waiting
    // coroutine at once. The timer belongs to the reply, so it cannot fire after the reply is
    // gone.
    QObject::connect(deadline, &QTimer::timeout, reply, [reply, &expired] {
        expired = true;
        reply->abort();
    });
    deadline->start(m_options.checkTimeout);
    const auto *sizeLimit = new ReplyBodyLimit(reply);

    NextEmission finished(reply, &QNetworkReply::finished);
    // A reply that has already finished will not emit again, so waiting for it would never end.
    if (!reply->isFinished() && !co_await finished)
        co_return std::nullopt; // the HTTP client went away with the service
    deadline->stop();
    // Deletion waits for the event loop, so the reply can still be read below as long as no
    // further co_await is added.
    reply->deleteLater();

    // This and the size check must come before the status check: a 500 whose body was cut off
    // would pass there as a complete answer.
    if (expired) {
        qCDebug(lcUpdate).noquote() << QStringLiteral("Release feed: no complete answer in time");
        co_return std::nullopt;
    }
    if (sizeLimit->exceeded()) {
        qCDebug(lcUpdate).noquote() << QStringLiteral("Release feed: response body over %1 bytes, refused").arg(kMaxResponseBodyBytes);
        co_return std::nullopt;
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Without a status no HTTP answer arrived. Qt also reports an error for statuses such as 404,
    // so the error counts only with 200, where it means a broken transfer; other statuses go to
    // check() for its message.
    if (!status.isValid() || (status.toInt() == kHttpOk && reply->error() != QNetworkReply::NoError)) {
        qCDebug(lcUpdate).noquote() << QStringLiteral("Release feed: %1").arg(reply->errorString());
        co_return std::nullopt;
    }
    co_return Fetched{status.toInt(), reply->readAll()};
}

bool UpdateService::isSafeToOpen(const QUrl &url) const
{
    // User info is refused because a name before the "@" can pass for the host.
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty() || !url.userInfo().isEmpty())
        return false;
    const QUrl site(m_options.releaseSiteHost, QUrl::StrictMode);
    // A missing port counts as 443, so an address with ":443" matches a site written without it,
    // while ":8443" does not.
    const bool onReleaseSite = site.isValid() && site.scheme() == QLatin1String("https") && url.host() == site.host()
                               && url.port(kHttpsPort) == site.port(kHttpsPort);
    const bool onAssetHost = url.host() == UpdateServiceOptions::kGitHubAssetHost && url.port(kHttpsPort) == kHttpsPort;
    return onReleaseSite || onAssetHost;
}

QCoro::Task<bool> UpdateService::install(UpdateInfo info)
{
    // The addresses come from the release feed's text as written: only the release site and
    // its asset host are handed to the browser, never another scheme or host.
    std::optional<QUrl> target;
    // An absent or refused download address leaves the target empty, and the release page is tried
    // next.
    if (info.downloadUrl()) {
        const QUrl download(*info.downloadUrl(), QUrl::StrictMode);
        if (isSafeToOpen(download))
            target = download;
    }
    if (!target) {
        const QUrl page(info.pageUrl(), QUrl::StrictMode);
        if (isSafeToOpen(page))
            target = page;
    }
    if (!target) {
        qCDebug(lcUpdate).noquote() << QStringLiteral("Release %1: no address that may be opened").arg(info.build());
        co_return false;
    }
    // The opener can be supplied by the caller; an exception from it counts as not opened.
    try {
        co_return m_options.openUrl(*target);
    } catch (...) {
        co_return false;
    }
}

} // namespace tavrine
