// The update checker against a local release feed: what it makes of each kind of release,
// its failures, overlapping checks, and which addresses `install` hands to the browser.

#include "services/api/reply_body_limit.h"
#include "services/updates/update_service.h"

#include "json_test_server.h"
#include "loopback_https_server.h"
#include "test_environment.h"
#include "wait_for.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QSslCertificate>
#include <QSslKey>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

using tavrine::UpdateInfo;
using tavrine::UpdateService;
using tavrine::UpdateServiceOptions;
using tavrine::test::JsonTestServer;


namespace {

// Plays the release feed on loopback servers and checks what UpdateService makes of it. A typical
// test starts a server, points optionsFor() at its address, waits for check() and then reads the
// state the service keeps: latest release, error text and checking flag. The running build is 45
// throughout, so 46 is the smallest number that counts as an update. The install tests need no
// feed; they replace the browser opener with a recorder and look at which address reaches it.
const QString kFeedPath = QStringLiteral("/repos/morrowfen/Tavrine/releases/latest");
const QString kSiteHost = QStringLiteral("https://github.com");
// Expected as the page of a release that names none itself.
const QString kFallbackPage = QStringLiteral("https://github.com/morrowfen/Tavrine/releases/latest");
const QString kAssetName = QStringLiteral("Tavrine-Windows.zip");
const QString kPage46 = QStringLiteral("https://github.com/morrowfen/Tavrine/releases/tag/build-46");
// Ends in a slash because asset names are appended directly.
const QString kDownloadBase = QStringLiteral("https://github.com/morrowfen/Tavrine/releases/download/build-46/");
// Long enough for a loopback answer on a busy machine, short enough for a test that waits it out.
constexpr auto kShortCheckTimeout = std::chrono::milliseconds(600);

// A release as the feed writes it, with the given tag and asset names.
QByteArray release(const QString &tag, const QStringList &assets, bool withPage = true)
{
    QStringList assetTexts;
    // "%1" stands twice in the template, so the name also ends the download address: "a.zip" gives
    // kDownloadBase followed by "a.zip".
    for (const auto &asset : assets)
        assetTexts << QStringLiteral("{\"name\": \"%1\", \"size\": 1024, \"browser_download_url\": \"%2%1\"}")
                          .arg(asset, kDownloadBase);
    // The fragment brings its own trailing comma, so leaving it out still gives valid JSON.
    const QString page = withPage ? QStringLiteral("\"html_url\": \"%1\", ").arg(kPage46) : QString();
    // The extra "url" and "name" keys would give wrong results if they were read in place of
    // "html_url" and "tag_name". The three-argument arg() fills all places in one pass, so a
    // percent sign in an inserted text is not taken for a placeholder.
    return QStringLiteral("{\"url\": \"https://api.github.com/x\", %1\"tag_name\": \"%2\", \"name\": \"Build\","
                          "\n  \"assets\": [%3]}")
        .arg(page, tag, assetTexts.join(QStringLiteral(",\n    ")))
        .toUtf8();
}

UpdateServiceOptions optionsFor(const QString &apiHost)
{
    UpdateServiceOptions options;
    options.releaseApiHost = apiHost;
    options.releaseSiteHost = kSiteHost;
    options.assetName = kAssetName;
    // The feed servers are reached over TLS, and the check succeeds only with this CA added;
    // untrustedCertificateFails() clears it to show that.
    options.extraCaFile = QStringLiteral(TAVRINE_TEST_SANDBOX_DIR "/ca.crt");
    // Refuses every address, so a test that sets no opener of its own cannot start a browser.
    options.openUrl = [](const QUrl &) { return false; };
    return options;
}

} // namespace

class TestUpdateService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void releaseFeed_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        // The value also steers releaseFeed(): with 0 it expects no release and skips the checks
        // on its fields.
        QTest::addColumn<qint64>("build"); // 0: no newer release
        QTest::addColumn<QString>("pageUrl");
        QTest::addColumn<QString>("downloadUrl"); // empty: none
        QTest::addColumn<QString>("error");       // empty: none

        // The other platform's asset comes first, so taking the first entry without looking at its
        // name would fail.
        const QStringList windowsAsset{QStringLiteral("Tavrine-Linux.tar.gz"), kAssetName};
        QTest::addRow("build-46") << 200 << release(QStringLiteral("build-46"), windowsAsset) << qint64(46) << kPage46
                                  << kDownloadBase + kAssetName << QString();
        QTest::addRow("bare 46") << 200 << release(QStringLiteral("46"), windowsAsset) << qint64(46) << kPage46
                                 << kDownloadBase + kAssetName << QString();
        // The same number as the running build is not an update; it has to be greater.
        QTest::addRow("build-45") << 200 << release(QStringLiteral("build-45"), windowsAsset) << qint64(0)
                                  << QString() << QString() << QString();
        QTest::addRow("bare 45") << 200 << release(QStringLiteral("45"), windowsAsset) << qint64(0) << QString()
                                 << QString() << QString();
        // A tag that is no build number means no update, but is not an error either.
        QTest::addRow("dotted version") << 200 << release(QStringLiteral("1.2.0"), windowsAsset) << qint64(0)
                                        << QString() << QString() << QString();
        // Holds a 46, yet must not be read as build 46: the tag has to match as a whole.
        QTest::addRow("dotted version with v") << 200 << release(QStringLiteral("v46.0"), windowsAsset) << qint64(0)
                                               << QString() << QString() << QString();
        // 50 would be newer, so this row fails if "build-" is searched for anywhere in the tag.
        QTest::addRow("build- in the middle") << 200 << release(QStringLiteral("x-build-50"), windowsAsset)
                                              << qint64(0) << QString() << QString() << QString();
        QTest::addRow("no tag") << 200 << QByteArray("{\"html_url\": \"https://github.com/a\"}") << qint64(0)
                                << QString() << QString() << QString();
        QTest::addRow("404") << 404 << QByteArray("{\"message\": \"Not Found\"}") << qint64(0) << QString()
                             << QString() << QStringLiteral("GitHub returned 404");
        // The body would pass as build 46; the status alone must decide.
        QTest::addRow("rate limit") << 403 << release(QStringLiteral("build-46"), windowsAsset) << qint64(0)
                                    << QString() << QString() << QStringLiteral("GitHub returned 403");
        // The asset is matched by the end of its name, so a prefix is allowed, and the feed's
        // order decides between two matches.
        QTest::addRow("two matching assets, first taken")
            << 200
            << release(QStringLiteral("build-46"), {QStringLiteral("first-Tavrine-Windows.zip"), kAssetName})
            << qint64(46) << kPage46 << kDownloadBase + QStringLiteral("first-Tavrine-Windows.zip") << QString();
        // The name has to end with the wanted text. Without a match the release is still reported,
        // only with no download address.
        QTest::addRow("asset name followed by more text")
            << 200 << release(QStringLiteral("build-46"), {QStringLiteral("Tavrine-Windows.zip.sha256")})
            << qint64(46) << kPage46 << QString() << QString();
        // Would match if the asset name were used as a regular expression without escaping.
        QTest::addRow("dot matches only a dot")
            << 200 << release(QStringLiteral("build-46"), {QStringLiteral("Tavrine-Windows-zip")}) << qint64(46)
            << kPage46 << QString() << QString();
        QTest::addRow("no release page") << 200 << release(QStringLiteral("build-47"), windowsAsset, false)
                                         << qint64(47) << kFallbackPage << kDownloadBase + kAssetName << QString();
    }

    void releaseFeed()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(qint64, build);
        QFETCH(QString, pageUrl);
        QFETCH(QString, downloadUrl);
        QFETCH(QString, error);
        JsonTestServer feed;
        feed.answer(kFeedPath, status, body);
        UpdateService service(optionsFor(feed.base()));
        // Attached before the check starts, so that the change to "checking" is counted as well as
        // the change back.
        QSignalSpy checkingChanges(&service, &UpdateService::checkingChanged);

        const auto found = tavrine::test::waitFor(service.check());

        QCOMPARE(feed.requests(kFeedPath), 1);
        QCOMPARE(found.has_value(), build != 0);
        // The caller's result and the stored state must agree, also when both are empty.
        QCOMPARE(service.latest(), found);
        QCOMPARE(service.hasUpdate(), build != 0);
        QCOMPARE(service.errorText(), error);
        QCOMPARE(service.error().has_value(), !error.isEmpty());
        QVERIFY(!service.checking());
        // One change when the check starts and one when it ends, on failures too.
        QCOMPARE(checkingChanges.size(), 2);
        // Everything below reads the found release, which an empty result does not have.
        if (!found)
            return;
        QCOMPARE(found->build(), build);
        QCOMPARE(found->pageUrl(), pageUrl);
        // A missing download shows as empty text here and as an empty optional in the next line;
        // both forms are held to the same row.
        QCOMPARE(found->downloadUrlText(), downloadUrl);
        QCOMPARE(found->downloadUrl().has_value(), !downloadUrl.isEmpty());
        QCOMPARE(tavrine::updateDialogText(*found),
                 QStringLiteral("Version 1.0.0 (build 45) → Build %1\n\nInstall the latest release to stay current.")
                     .arg(build));
    }

    void requestCarriesTheFeedHeaders()
    {
        // The feed refuses requests without a user agent and answers in its own format only
        // when asked for it, so both headers are checked as they arrive.
        QHttpServer feed;
        QFile cert(QStringLiteral(TAVRINE_TEST_SANDBOX_DIR "/server.crt"));
        QFile key(QStringLiteral(TAVRINE_TEST_SANDBOX_DIR "/server.key"));
        QVERIFY(cert.open(QIODevice::ReadOnly) && key.open(QIODevice::ReadOnly));
        // Read once and kept, since a second readAll() on the same file would return nothing for
        // the RSA attempt.
        const auto keyPem = key.readAll();
        // QSslKey has to be told the algorithm and is null when the PEM holds another kind, so EC
        // is tried first and RSA after it.
        auto privateKey = QSslKey(keyPem, QSsl::Ec);
        if (privateKey.isNull())
            privateKey = QSslKey(keyPem, QSsl::Rsa);
        feed.sslSetup(QSslCertificate(cert.readAll()), privateKey);
        QList<QPair<QString, QByteArray>> seen; // path, "Accept|User-Agent"
        // A QUrl placeholder takes the whole rest of the path, slashes included. A request to a
        // wrong path is thus recorded and fails the path comparison below, instead of getting a
        // 404.
        feed.route(QStringLiteral("/<arg>"), [&seen](const QUrl &, const QHttpServerRequest &request) {
            seen.append({request.url().path(), request.value("Accept") + '|' + request.value("User-Agent")});
            return QHttpServerResponse(QByteArrayLiteral("application/json"),
                                       release(QStringLiteral("build-46"), {kAssetName}));
        });
        // Port 0 lets the system pick a free one, so tests running side by side do not collide.
        const auto port = feed.listen(QHostAddress::LocalHost, 0);
        QVERIFY(port != 0);
        UpdateService service(optionsFor(QStringLiteral("https://127.0.0.1:%1").arg(port)));

        QVERIFY(tavrine::test::waitFor(service.check()));

        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen.first().first, kFeedPath);
        QCOMPARE(seen.first().second, QByteArray("application/vnd.github+json|Tavrine-1.0.0"));
    }

    void dialogTextForBuild46()
    {
        QCOMPARE(tavrine::updateDialogText(UpdateInfo(46, kPage46, std::nullopt)).section(QLatin1Char('\n'), 0, 0),
                 QStringLiteral("Version 1.0.0 (build 45) → Build 46"));
    }

    void failedCheckClearsTheLastRelease()
    {
        JsonTestServer feed;
        feed.answer(kFeedPath, 200, release(QStringLiteral("build-46"), {kAssetName}));
        UpdateService service(optionsFor(feed.base()));
        QVERIFY(tavrine::test::waitFor(service.check()));
        QVERIFY(service.hasUpdate());

        // Replaces the answer for the same path; the service is kept, so it still holds build 46
        // when the second check starts.
        feed.answer(kFeedPath, 500, QByteArray("{}"));
        QVERIFY(!tavrine::test::waitFor(service.check()));
        QVERIFY(!service.hasUpdate());
        // The variant form has to become invalid along with hasUpdate(), or its readers would
        // still see the old release.
        QVERIFY(!service.latestValue().isValid());
        QCOMPARE(service.errorText(), QStringLiteral("GitHub returned 500"));
    }

    void unreachableFeed()
    {
        // Listening briefly yields a port number that was free a moment ago, without a fixed one
        // that might be in use.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        const auto port = closed.serverPort();
        closed.close(); // nothing listens there any more: the connection is refused
        UpdateService service(optionsFor(QStringLiteral("https://127.0.0.1:%1").arg(port)));

        QVERIFY(!tavrine::test::waitFor(service.check()));
        // Failures below HTTP share this general text; only an answer with an error status names
        // its code.
        QCOMPARE(service.errorText(), QStringLiteral("Could not check for updates"));
        QVERIFY(!service.checking());
    }

    void silentFeedTimesOut()
    {
        // The TCP connection succeeds but the TLS handshake gets no reply, so nothing except the
        // time-out can end this check.
        QTcpServer silent; // accepts and never says a word
        QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
        auto options = optionsFor(QStringLiteral("https://127.0.0.1:%1").arg(silent.serverPort()));
        options.checkTimeout = kShortCheckTimeout;
        UpdateService service(options);

        QVERIFY(!tavrine::test::waitFor(service.check()));
        QCOMPARE(service.errorText(), QStringLiteral("Could not check for updates"));
        QVERIFY(!service.checking());
    }

    void oversizedFeedIsRefused_data()
    {
        QTest::addColumn<bool>("announced");
        QTest::addRow("Content-Length over the limit, body stalled") << true;
        QTest::addRow("body over the limit, ended by closing") << false;
    }

    void oversizedFeedIsRefused()
    {
        QFETCH(bool, announced);
        using tavrine::test::LoopbackHttpsServer;
        LoopbackHttpsServer feed;
        if (announced) {
            feed.setBehaviour(LoopbackHttpsServer::Behaviour::StallBody);
            // One byte over the limit, and the body never completes: only the announced length can
            // lead to an early refusal.
            feed.setStalledBodyLength(tavrine::kMaxResponseBodyBytes + 1);
        } else {
            // A release that would be found, padded past the limit.
            QByteArray body = release(QStringLiteral("build-46"), {kAssetName});
            // Blanks after the JSON keep it valid and bring the body to exactly one byte over the
            // limit, so its size is the only reason left to refuse it.
            body.append(QByteArray(tavrine::kMaxResponseBodyBytes + 1 - body.size(), ' '));
            // With no length announced, the limit has to be applied to the bytes as they are
            // received.
            feed.setBehaviour(LoopbackHttpsServer::Behaviour::AnswerUnannounced);
            feed.setResponse({200, {{"Content-Type", "application/json"}}, body});
        }
        QVERIFY(feed.listen());
        UpdateService service(optionsFor(feed.base())); // the full check time-out
        QElapsedTimer clock;
        clock.start();

        QVERIFY(!tavrine::test::waitFor(service.check()));
        QCOMPARE(service.errorText(), QStringLiteral("Could not check for updates"));
        QVERIFY(!service.hasUpdate());
        QVERIFY(!service.checking());
        // Refused as it arrives, not when the time-out ends the stalled body.
        QVERIFY2(clock.elapsed() < std::chrono::milliseconds(UpdateServiceOptions::kCheckTimeout).count() / 2,
                 qPrintable(QString::number(clock.elapsed())));
    }

    void untrustedCertificateFails()
    {
        JsonTestServer feed;
        feed.answer(kFeedPath, 200, release(QStringLiteral("build-46"), {kAssetName}));
        auto options = optionsFor(feed.base());
        options.extraCaFile.clear(); // the sandbox CA is the only one that vouches for the feed
        UpdateService service(options);

        QVERIFY(!tavrine::test::waitFor(service.check()));
        QCOMPARE(service.errorText(), QStringLiteral("Could not check for updates"));
    }

    void unforcedCheckDuringACheckSendsNothing()
    {
        JsonTestServer feed;
        feed.answer(kFeedPath, 200, release(QStringLiteral("build-46"), {kAssetName}));
        UpdateService service(optionsFor(feed.base()));

        // The check is under way as soon as the call returns, before anything waits for it; the
        // overlap below depends on this.
        auto first = service.check();
        QVERIFY(service.checking());
        const auto second = tavrine::test::waitFor(service.check());
        QVERIFY(!second); // the current `latest`: none yet
        // Still checking: the second call came back at once and did not wait for the first.
        QVERIFY(service.checking());
        QVERIFY(tavrine::test::waitFor(std::move(first)));
        QCOMPARE(feed.requests(kFeedPath), 1);

        // Once a release is known, an overlapping unforced check hands it back at once.
        auto third = service.check(true);
        QCOMPARE(tavrine::test::waitFor(service.check())->build(), 46);
        QVERIFY(tavrine::test::waitFor(std::move(third)));
        // Two in all: the first check and the forced one; neither unforced overlap reached the
        // feed.
        QCOMPARE(feed.requests(kFeedPath), 2);
    }

    void forcedCheckDuringACheckSendsItsOwn()
    {
        JsonTestServer feed;
        feed.answer(kFeedPath, 200, release(QStringLiteral("build-46"), {kAssetName}));
        UpdateService service(optionsFor(feed.base()));

        auto first = service.check();
        auto second = service.check(true);
        // The later check is awaited first, so each must deliver its own result whatever the order
        // in which they are collected.
        QCOMPARE(tavrine::test::waitFor(std::move(second))->build(), 46);
        QCOMPARE(tavrine::test::waitFor(std::move(first))->build(), 46);
        QCOMPARE(feed.requests(kFeedPath), 2);
        // With two checks overlapping, the flag must be off once both have ended.
        QVERIFY(!service.checking());
    }

    void promptShownOnlyTurnsOn()
    {
        // No check is made here, so the host only fills the option and is not contacted.
        UpdateService service(optionsFor(kSiteHost));
        QSignalSpy changes(&service, &UpdateService::promptShownChanged);
        QVERIFY(!service.promptShown());
        service.markPromptShown();
        service.markPromptShown();
        QVERIFY(service.promptShown());
        // The second call changes nothing and must not signal again.
        QCOMPARE(changes.size(), 1);
    }

    void platformAsset()
    {
#if defined(Q_OS_WIN)
        // These names are what the feed's assets are matched against, so they have to equal the
        // published file names, including the archive type.
        QCOMPARE(tavrine::platformReleaseAssetName(), QStringLiteral("Tavrine-Windows.zip"));
#elif defined(Q_OS_MACOS)
        QCOMPARE(tavrine::platformReleaseAssetName(), QStringLiteral("Tavrine-macOS.zip"));
#else
        QCOMPARE(tavrine::platformReleaseAssetName(), QStringLiteral("Tavrine-Linux.tar.gz"));
#endif
    }

    void install_data()
    {
        QTest::addColumn<QString>("downloadUrl"); // empty: none
        QTest::addColumn<QString>("pageUrl");
        QTest::addColumn<bool>("browserOpens");
        QTest::addColumn<QString>("opened"); // empty: nothing handed to the browser
        QTest::addColumn<bool>("result");

        const QString siteDownload = kDownloadBase + kAssetName;
        const QString assetHostDownload = QStringLiteral("https://objects.githubusercontent.com/x/Tavrine-Windows.zip");
        QTest::addRow("download on the release site")
            << siteDownload << kPage46 << true << siteDownload << true;
        // A second host is accepted for downloads besides the release site itself.
        QTest::addRow("download on the asset host") << assetHostDownload << kPage46 << true << assetHostDownload << true;
        QTest::addRow("no download: the page") << QString() << kPage46 << true << kPage46 << true;
        // The right host is not enough, the scheme must be https; the page is opened in place of
        // the refused download.
        QTest::addRow("plain http download: the page")
            << QStringLiteral("http://github.com/x/Tavrine-Windows.zip") << kPage46 << true << kPage46 << true;
        QTest::addRow("other host: the page")
            << QStringLiteral("https://downloads.example.com/Tavrine-Windows.zip") << kPage46 << true << kPage46
            << true;
        // Starts with the site's text but belongs to example.com, so a plain prefix comparison
        // would let it through.
        QTest::addRow("look-alike host: the page")
            << QStringLiteral("https://github.com.example.com/Tavrine-Windows.zip") << kPage46 << true << kPage46
            << true;
        // What stands before "@" is a user name; the host is example.com.
        QTest::addRow("user part naming the site: the page")
            << QStringLiteral("https://github.com@example.com/Tavrine-Windows.zip") << kPage46 << true << kPage46
            << true;
        // An address without a port means 443 for https, so 8443 is a different origin on the same
        // host.
        QTest::addRow("other port: the page") << QStringLiteral("https://github.com:8443/Tavrine-Windows.zip")
                                              << kPage46 << true << kPage46 << true;
        QTest::addRow("file address: the page")
            << QStringLiteral("file:///tmp/Tavrine-Windows.zip") << kPage46 << true << kPage46 << true;
        // The page has to pass the same kind of test as the download; when both fail, nothing is
        // opened and the result is false.
        QTest::addRow("neither is safe") << QStringLiteral("http://github.com/x/Tavrine-Windows.zip")
                                         << QStringLiteral("http://github.com/morrowfen/Tavrine") << true << QString()
                                         << false;
        QTest::addRow("page elsewhere, no download")
            << QString() << QStringLiteral("https://example.com/morrowfen/Tavrine") << true << QString() << false;
        // The browser's refusal is passed on as the result, and the page is not tried as a second
        // choice.
        QTest::addRow("browser refuses") << siteDownload << kPage46 << false << siteDownload << false;
    }

    void install()
    {
        QFETCH(QString, downloadUrl);
        QFETCH(QString, pageUrl);
        QFETCH(bool, browserOpens);
        QFETCH(QString, opened);
        QFETCH(bool, result);
        auto options = optionsFor(kSiteHost);
        // Declared before the service, so it outlives the opener that refers to it.
        QList<QUrl> handed;
        options.openUrl = [&handed, browserOpens](const QUrl &url) {
            handed.append(url);
            return browserOpens;
        };
        UpdateService service(options);
        // The table writes "no download" as empty text, while UpdateInfo takes an empty optional
        // for it.
        const UpdateInfo info(46, pageUrl,
                              downloadUrl.isEmpty() ? std::nullopt : std::optional<QString>(downloadUrl));

        QCOMPARE(tavrine::test::waitFor(service.install(info)), result);

        // At most one address per call, so a fallback never opens a second page beside the
        // download.
        QCOMPARE(handed.size(), opened.isEmpty() ? 0 : 1);
        if (!opened.isEmpty())
            QCOMPARE(handed.first(), QUrl(opened));
    }
};

TAVRINE_TEST_MAIN(TestUpdateService, QCoreApplication)
#include "tst_update_service.moc"
