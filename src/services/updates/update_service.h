#pragma once

// Asks the release feed (GitHub's REST API) for the latest release, reads its build number from
// the tag and keeps it as `latest` when it is newer than the running build. Installing means
// handing the release's download (or page) to the browser; nothing is downloaded or run here.
//
// A feed answer whose body is over kMaxResponseBodyBytes is a broken response: the check fails
// with kCheckFailedMessage, whatever the status.
//
// `check`: an unforced check while one is under way returns the current `latest` at once and
// sends nothing; a forced check always sends its own request, and whichever check completes
// last decides `latest`, `error` and `checking`. Everything runs on the owning thread.

#include "services/updates/release_parser.h"
#include "services/updates/update_info.h"

#include "build_settings.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <optional>

class QNetworkAccessManager;

namespace tavrine {

class TlsTrust;

// Hands an address to the user's browser; true when it was opened.
using UrlOpener = std::function<bool(const QUrl &)>;

// The release asset built for the platform this runs on, e.g. "Tavrine-Linux.tar.gz".
QString platformReleaseAssetName();

// The "Update available" dialog's text: "Version 1.0.0 (build 45) → Build 46", an empty line,
// and the invitation to install.
QString updateDialogText(const UpdateInfo &info);

struct UpdateServiceOptions
{
    // The feed answers in well under a second; beyond this the check is given up as failed.
    static constexpr std::chrono::seconds kCheckTimeout{12};
    // Where downloads from GitHub release pages are served once the site redirects.
    static constexpr QStringView kGitHubAssetHost = u"objects.githubusercontent.com";

    // Scheme and host of the release API and of the release site, no trailing slash.
    QString releaseApiHost = build::kReleaseApiHost.toString();
    QString releaseSiteHost = build::kReleaseSiteHost.toString();
    // The whole exchange, up to the last byte of the body.
    std::chrono::milliseconds checkTimeout = kCheckTimeout;
    QString assetName = platformReleaseAssetName();
    // A PEM file of CAs trusted on top of the system's: by default the one embedded at build
    // time (the sandbox CA in sandbox builds); tests name their own. Ignored when empty or missing.
    QString extraCaFile = build::kExtraCaResource.toString();
    // None: QDesktopServices::openUrl.
    UrlOpener openUrl;
};

class UpdateService : public QObject
{
    Q_OBJECT
    // An UpdateInfo, or an invalid QVariant when the last check found nothing newer.
    Q_PROPERTY(QVariant latest READ latestValue NOTIFY latestChanged)
    Q_PROPERTY(bool hasUpdate READ hasUpdate NOTIFY latestChanged)
    Q_PROPERTY(bool checking READ checking NOTIFY checkingChanged)
    // Empty when the last check did not fail.
    Q_PROPERTY(QString error READ errorText NOTIFY errorChanged)
    Q_PROPERTY(bool promptShown READ promptShown NOTIFY promptShownChanged)

public:
    // In English; `error` holds it in the language shown.
    static constexpr const char *kCheckFailedMessage =
        QT_TRANSLATE_NOOP("UpdateMessages", "Could not check for updates");

    explicit UpdateService(UpdateServiceOptions options = {}, QObject *parent = nullptr);
    ~UpdateService() override;

    [[nodiscard]] QCoro::Task<std::optional<UpdateInfo>> check(bool force = false);
    // Opens the release's download, or its page when there is none or the download is not an
    // https address on the release site or GitHub's asset host; false when nothing was opened.
    [[nodiscard]] QCoro::Task<bool> install(UpdateInfo info);
    Q_INVOKABLE void markPromptShown();

    const std::optional<UpdateInfo> &latest() const { return m_latest; }
    QVariant latestValue() const;
    bool hasUpdate() const;
    bool checking() const { return m_checking; }
    const std::optional<QString> &error() const { return m_error; }
    QString errorText() const { return m_error.value_or(QString()); }
    bool promptShown() const { return m_promptShown; }

    QUrl releaseApiUrl() const;
    QString fallbackReleasePage() const;

Q_SIGNALS:
    void latestChanged();
    void checkingChanged();
    void errorChanged();
    void promptShownChanged();

private:
    struct Fetched
    {
        int statusCode = 0;
        QByteArray body;
    };

    // The status and body of one GET of the release feed; nothing on any transport failure.
    [[nodiscard]] QCoro::Task<std::optional<Fetched>> fetchRelease();
    std::optional<UpdateInfo> finish(std::optional<UpdateInfo> latest, std::optional<QString> error);
    bool isSafeToOpen(const QUrl &url) const;

    UpdateServiceOptions m_options;
    TlsTrust *m_tls = nullptr;
    QNetworkAccessManager *m_network = nullptr;
    std::optional<UpdateInfo> m_latest;
    std::optional<QString> m_error;
    bool m_checking = false;
    bool m_promptShown = false;
};

} // namespace tavrine
