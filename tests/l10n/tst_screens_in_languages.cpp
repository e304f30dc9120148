// Every screen in every language and both colour schemes, as the real window shows it at its
// narrowest: signed out and in, connected, the picker, the Locations and Settings tabs, each
// dialog and sheet, the Account, Devices and legal pages, and the Connect tab's longest
// sentences (the system service not running, the kill switch's block outliving the tunnel). In
// each, every text that can be seen must be whole (not cut off, not wider or taller than its
// item, inside its box, clear of the other texts), readable (WCAG contrast on the pixels drawn
// behind it), and, in German and French, translated: a text still as it was in English counts
// only when it is data (a location, an ID, a figure) or a word the language keeps as it is. The
// language and the scheme are switched live, as the Settings rows do, so the test also shows
// they apply without a restart. Screenshots:
// <build>/tests/l10n/screenshots/<scene>-<language>-<scheme>.png.

#include "other_installation.h"
#include "screen_fixture.h"
#include "settings_navigation.h"
#include "shown_texts.h"
#include "translation_catalogue.h"

#include "main/tavrine_app.h"
#include "services/language/language_service.h"
#include "services/core/preferences.h"
#include "services/tunnel/connection_messages.h"
#include "theme/app_theme.h"
#include "theme/appearance.h"
#include "theme/palette.h"

#include <QApplication>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <csignal>
#include <unistd.h>

using namespace tavrine;
using namespace tavrine::test;

namespace {

// The connection monitor's period in the blocked scene: the lost client is noticed at once.
constexpr std::chrono::milliseconds kQuickMonitor{300};

// The narrowest the window gets (Main.qml's minimumWidth): where longer words run out of room.
constexpr int kNarrowestWindowWidth = 360;
constexpr int kWindowHeight = 820;
// Sheets and dialogs slide in; the devices page loads from the sandbox.
constexpr int kOpenMs = 5000;
constexpr auto kPin = "4826";
// A switch of language or scheme can start an animation (the sign-in sheet eases to its new
// height): the window is looked at once two grabs this far apart are the same, at most after
// kMaxStillGrabs.
constexpr int kFrameMs = 50;
constexpr int kMaxStillGrabs = 40;

const QStringList kLanguages{QStringLiteral("en"), QStringLiteral("de"), QStringLiteral("fr")};
const QStringList kSchemes{QStringLiteral("light"), QStringLiteral("dark")};

// Shown as they are in every language: the product's name, the fixed network facts.
const QStringList kNamesAndFacts{QStringLiteral("Tavrine VPN"), QStringLiteral("1.1.1.1"), QStringLiteral("TLS 1.3")};
// Items whose text is data from the backend or the device, or a legal document (kept in English).
const QStringList kDataItems{QStringLiteral("deviceName"),     QStringLiteral("devicePlatform"),
                             QStringLiteral("deviceSheetName"), QStringLiteral("deviceSheetPlatform"),
                             QStringLiteral("accountIdText"),   QStringLiteral("accountCardId"),
                             QStringLiteral("accountDeviceId"), QStringLiteral("supportValue"),
                             QStringLiteral("legalHeading"),    QStringLiteral("legalBody")};

bool hasLetters(const QString &text)
{
    static const QRegularExpression letter(QStringLiteral("\\p{L}"));
    return letter.match(text).hasMatch();
}

} // namespace

class ScreensInLanguagesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void translationsAreComplete_data();
    void translationsAreComplete();
    void settingsRowsChooseLanguageAndScheme();
    void everyScreenInEveryLanguageAndScheme();
    void connectTabWithoutTheService();
    void connectTabWhileTheBlockOutlivesTheTunnel();
    void longestNoticesOfTheTunnelSide_data();
    void longestNoticesOfTheTunnelSide();

private:
    // Shows the current screen in every language and scheme, checks it, saves it; a failure
    // names every problem of the screen at once.
    void checkScene(const QString &scene);
    // Lists what the scenes found since the last call; true when nothing.
    bool listProblems();
    QStringList untranslated(const QList<ShownText> &texts, const QHash<QQuickItem *, QString> &english,
                             const QString &language) const;
    bool isData(const QQuickItem *item, const QString &text) const;
    void useLanguageAndScheme(const QString &language, const QString &scheme);
    // Waits until no sheet, dialog or page is still sliding in or out.
    void settle();
    // The window once nothing on it moves.
    QImage stillImage();

    bool openPopup(const char *name, const std::function<void()> &open);
    bool closePopup(const char *name);
    bool openPage(const QString &page);
    void closePages();

    std::unique_ptr<ScreenFixture> m_screen;
    QTemporaryDir m_noSystemBus;
    QHash<QString, TranslationCatalogue> m_catalogues;
    QStringList m_failures;
};

void ScreensInLanguagesTest::initTestCase()
{
    AppTheme::installFonts();
    // A system bus that does not exist: no system service on this machine answers in place of
    // the one a scene shows missing.
    QVERIFY(m_noSystemBus.isValid());
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + QFile::encodeName(m_noSystemBus.filePath(QStringLiteral("bus"))));
    for (const auto &language : kLanguages.mid(1)) {
        TranslationCatalogue catalogue;
        QVERIFY2(catalogue.load(QStringLiteral(TAVRINE_TRANSLATIONS_DIR "/tavrine_%1.ts").arg(language)),
                 qPrintable(language));
        m_catalogues.insert(language, catalogue);
    }
}

void ScreensInLanguagesTest::init()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral("qrc:/|file:/|\\.qml")));
}

void ScreensInLanguagesTest::cleanupTestCase()
{
    m_screen.reset();
}

void ScreensInLanguagesTest::translationsAreComplete_data()
{
    QTest::addColumn<QString>("language");
    for (const auto &language : kLanguages.mid(1))
        QTest::addRow("%s", qPrintable(language)) << language;
}

// Every message of a finished language has its translation (lupdate marks new or changed
// English texts as unfinished until someone translates them).
void ScreensInLanguagesTest::translationsAreComplete()
{
    QFETCH(QString, language);
    const auto &catalogue = m_catalogues[language];
    QVERIFY(catalogue.messages() > 0);
    QVERIFY2(catalogue.unfinished().isEmpty(), qPrintable(catalogue.unfinished().join(QStringLiteral(" | "))));
}

void ScreensInLanguagesTest::useLanguageAndScheme(const QString &language, const QString &scheme)
{
    m_screen->app().language().setChoice(language);
    m_screen->app().appearance().setChoice(scheme);
}

bool ScreensInLanguagesTest::isData(const QQuickItem *item, const QString &text) const
{
    if (!hasLetters(text) || kNamesAndFacts.contains(text) || kDataItems.contains(item->objectName()))
        return true;
    for (const auto &server : m_screen->vpn().servers()) {
        if (text == server.name || text == server.countryCode)
            return true;
    }
    const auto accountId = m_screen->account().accountIdText().toUpper();
    return !accountId.isEmpty() && text.contains(accountId);
}

QStringList ScreensInLanguagesTest::untranslated(const QList<ShownText> &texts,
                                                 const QHash<QQuickItem *, QString> &english,
                                                 const QString &language) const
{
    QStringList problems;
    const auto &catalogue = m_catalogues[language];
    for (const auto &shown : texts) {
        const auto before = english.constFind(shown.item);
        if (before == english.cend() || *before != shown.text)
            continue;
        if (isData(shown.item, shown.text) || catalogue.keepsAsInEnglish(shown.text))
            continue;
        problems.append(QStringLiteral("still in English in %1: \"%2\"").arg(language, shown.text.left(60)));
    }
    return problems;
}

void ScreensInLanguagesTest::settle()
{
    const auto moving = [this] {
        const auto popups = m_screen->window()->contentItem()->findChildren<QObject *>();
        for (auto *object : popups) {
            if (object->inherits("QQuickPopup")
                && object->property("visible").toBool() != object->property("opened").toBool())
                return true;
        }
        return m_screen->item("pageStack")->property("busy").toBool();
    };
    QTRY_VERIFY_WITH_TIMEOUT(!moving(), kOpenMs);
}

QImage ScreensInLanguagesTest::stillImage()
{
    auto last = m_screen->grab();
    for (int i = 0; i < kMaxStillGrabs; ++i) {
        QTest::qWait(kFrameMs);
        auto next = m_screen->grab();
        if (next == last)
            return next;
        last = std::move(next);
    }
    return last;
}

void ScreensInLanguagesTest::checkScene(const QString &scene)
{
    settle();
    QHash<QQuickItem *, QString> english;
    QStringList problems;
    for (const auto &language : kLanguages) {
        for (const auto &scheme : kSchemes) {
            useLanguageAndScheme(language, scheme);
            const auto image = stillImage();
            saveScreenshot(image, QStringLiteral("%1-%2-%3").arg(scene, language, scheme));
            const auto texts = shown_texts::shownTexts(m_screen->window());
            if (texts.isEmpty())
                problems.append(QStringLiteral("%1: no text shown").arg(scene));
            if (language == kLanguages.first() && scheme == kSchemes.first()) {
                for (const auto &shown : texts)
                    english.insert(shown.item, shown.text);
            }
            const auto mayShorten = [this](const QQuickItem *item, const QString &text) { return isData(item, text); };
            QStringList found = shown_texts::layoutProblems(texts, mayShorten)
                                + shown_texts::contrastProblems(texts, image);
            if (language != kLanguages.first() && scheme == kSchemes.first())
                found += untranslated(texts, english, language);
            for (const auto &problem : found)
                problems.append(QStringLiteral("%1 %2 %3: %4").arg(scene, language, scheme, problem));
        }
    }
    useLanguageAndScheme(kLanguages.first(), kSchemes.first());
    problems.removeDuplicates();
    m_failures += problems;
}

bool ScreensInLanguagesTest::listProblems()
{
    for (const auto &failure : std::as_const(m_failures))
        qInfo("%s", qPrintable(failure));
    return std::exchange(m_failures, {}).isEmpty();
}

bool ScreensInLanguagesTest::openPopup(const char *name, const std::function<void()> &open)
{
    open();
    auto *popup = m_screen->object(name);
    return popup && QTest::qWaitFor([popup] { return popup->property("opened").toBool(); }, kOpenMs);
}

// A popup that its owner destroys once closed (the sign-in sheet) counts as closed when gone.
bool ScreensInLanguagesTest::closePopup(const char *name)
{
    QPointer<QObject> popup = m_screen->object(name);
    if (!popup)
        return false;
    QMetaObject::invokeMethod(popup, "close");
    return QTest::qWaitFor([popup] { return !popup || !popup->property("visible").toBool(); }, kOpenMs);
}

bool ScreensInLanguagesTest::openPage(const QString &page)
{
    auto *stack = m_screen->item("pageStack");
    QVariant opened;
    QMetaObject::invokeMethod(stack, "openPage", Q_RETURN_ARG(QVariant, opened), Q_ARG(QVariant, page));
    return QTest::qWaitFor([stack] { return !stack->property("busy").toBool(); }, kOpenMs);
}

// Escape closes the page on top, as a user would.
void ScreensInLanguagesTest::closePages()
{
    auto *stack = m_screen->item("pageStack");
    settle();
    QTest::keyClick(m_screen->window(), Qt::Key_Escape);
    QTRY_VERIFY(!stack->property("busy").toBool() && stack->property("depth").toInt() == 1);
}

// The two Settings rows do what the scenes below do through the services: a choice applies at
// once and is kept.
void ScreensInLanguagesTest::settingsRowsChooseLanguageAndScheme()
{
    m_screen = std::make_unique<ScreenFixture>(ScreenOptions{Backend::Unreachable, false, {}});
    QVERIFY(m_screen->start());
    const auto choose = [this](const char *row, const char *dialog, const char *option) {
        return revealSettingsEntry(*m_screen, row) && openPopup(dialog, [this, row] { m_screen->click(row); })
               && m_screen->click(option) && closePopup(dialog);
    };
    QVERIFY(choose("languageTile", "languageDialog", "languageDialog_de"));
    QCOMPARE(accessibleName(m_screen->item("navSettings")), QStringLiteral("Einstellungen"));
    QCOMPARE(m_screen->item("languageTileValue")->property("text").toString(), QStringLiteral("Deutsch"));
    QCOMPARE(Preferences().text(QStringLiteral("language")), QStringLiteral("de"));
    QVERIFY(choose("appearanceTile", "appearanceDialog", "appearanceDialog_dark"));
    COMPARE_COLOUR(pixel(m_screen->grab(), QPoint(5, m_screen->window()->height() / 2)),
                   palette(ColourScheme::dark).colour(ColourRole::page));
    QCOMPARE(Preferences().text(QStringLiteral("appearance")), QStringLiteral("dark"));
    QVERIFY(choose("languageTile", "languageDialog", "languageDialog_system"));
    QCOMPARE(accessibleName(m_screen->item("navSettings")), QStringLiteral("Settings"));
    QVERIFY(choose("appearanceTile", "appearanceDialog", "appearanceDialog_system"));
    COMPARE_COLOUR(pixel(m_screen->grab(), QPoint(5, m_screen->window()->height() / 2)),
                   palette(ColourScheme::light).colour(ColourRole::page));
    m_screen.reset();
}

void ScreensInLanguagesTest::everyScreenInEveryLanguageAndScheme()
{
    m_screen = std::make_unique<ScreenFixture>(ScreenOptions{Backend::Sandbox, false, {}});
    QVERIFY(m_screen->start());
    m_screen->window()->resize(kNarrowestWindowWidth, kWindowHeight);

    // Signed out.
    checkScene(QStringLiteral("connect-signed-out"));
    QVERIFY(openPopup("signInSheet", [this] { m_screen->click("connectButton"); }));
    checkScene(QStringLiteral("sign-in-create"));
    auto *sheetModel = m_screen->object("signInSheet")->property("model").value<QObject *>();
    QMetaObject::invokeMethod(sheetModel, "switchMode");
    sheetModel->setProperty("accountId", QStringLiteral("0000000000000000"));
    sheetModel->setProperty("loginPin", QStringLiteral("1111"));
    QMetaObject::invokeMethod(sheetModel, "submit");
    QTRY_VERIFY_WITH_TIMEOUT(!sheetModel->property("errorText").toString().isEmpty(), kSignInMs);
    checkScene(QStringLiteral("sign-in-login-error"));
    QVERIFY(closePopup("signInSheet"));
    QVERIFY(revealSettingsEntry(*m_screen, "killSwitchTile"));
    checkScene(QStringLiteral("settings-signed-out-top"));
    QVERIFY(revealSettingsEntry(*m_screen, "createAccountTile"));
    checkScene(QStringLiteral("settings-signed-out"));
    QVERIFY(openPopup("pinDialog", [this] { m_screen->click("createAccountTile"); }));
    checkScene(QStringLiteral("pin-dialog"));
    QVERIFY(closePopup("pinDialog"));

    // Signed in and connected; another device on the account for the devices page.
    QVERIFY(tavrine::test::waitFor(m_screen->account().createAccount(QString::fromLatin1(kPin))));
    OtherInstallation other(m_screen->account().api()->currentBase(), QStringLiteral("Brave Otter"),
                            QStringLiteral("android"));
    QVERIFY(other.logIn(m_screen->account().accountIdText(), QString::fromLatin1(kPin)));
    QVERIFY(m_screen->click("navConnect"));
    m_screen->vpn().connectTunnel();
    TRY_STATE(*m_screen, VPNState::connected, kConnectMs);
    checkScene(QStringLiteral("connect-connected"));
    QVERIFY(openPopup("locationPicker", [this] { m_screen->click("locationSelector"); }));
    checkScene(QStringLiteral("location-picker"));
    QVERIFY(closePopup("locationPicker"));
    QVERIFY(m_screen->click("navLocations"));
    checkScene(QStringLiteral("locations"));

    QVERIFY(revealSettingsEntry(*m_screen, "accountCard"));
    checkScene(QStringLiteral("settings-signed-in-top"));
    QVERIFY(revealSettingsEntry(*m_screen, "languageTile"));
    checkScene(QStringLiteral("settings-signed-in-middle"));
    QVERIFY(revealSettingsEntry(*m_screen, "privacyTile"));
    checkScene(QStringLiteral("settings-signed-in-bottom"));
    QVERIFY(revealSettingsEntry(*m_screen, "languageTile"));
    QVERIFY(openPopup("languageDialog", [this] { m_screen->click("languageTile"); }));
    checkScene(QStringLiteral("language-dialog"));
    QVERIFY(closePopup("languageDialog"));
    QVERIFY(openPopup("appearanceDialog", [this] { m_screen->click("appearanceTile"); }));
    checkScene(QStringLiteral("appearance-dialog"));
    QVERIFY(closePopup("appearanceDialog"));
    QVERIFY(revealSettingsEntry(*m_screen, "signOutTile"));
    QVERIFY(openPopup("signOutDialog", [this] { m_screen->click("signOutTile"); }));
    checkScene(QStringLiteral("sign-out-dialog"));
    QVERIFY(closePopup("signOutDialog"));
    m_screen->setReleaseTag(QStringLiteral("build-46"));
    QVERIFY(revealSettingsEntry(*m_screen, "updateTile"));
    QVERIFY(openPopup("updateDialog", [this] { m_screen->click("updateTile"); }));
    checkScene(QStringLiteral("update-dialog"));
    QVERIFY(closePopup("updateDialog"));

    // The pages over the window.
    QVERIFY(openPage(QStringLiteral("account")));
    checkScene(QStringLiteral("account"));
    closePages();
    QVERIFY(openPage(QStringLiteral("devices")));
    auto *devices = m_screen->object("devicesPage")->property("model").value<QObject *>();
    QTRY_VERIFY_WITH_TIMEOUT(!devices->property("loading").toBool(), kOpenMs);
    checkScene(QStringLiteral("devices"));
    // The other installation's row: this machine's own cannot be opened.
    const char *otherTile = m_screen->item("deviceTile0")->isEnabled() ? "deviceTile0" : "deviceTile1";
    QVERIFY(openPopup("deviceActionsSheet", [this, otherTile] { m_screen->click(otherTile); }));
    checkScene(QStringLiteral("device-actions"));
    QVERIFY(openPopup("deviceRenameDialog", [this] { m_screen->click("deviceSheetRename"); }));
    checkScene(QStringLiteral("device-rename"));
    QVERIFY(closePopup("deviceRenameDialog"));
    QVERIFY(openPopup("deviceRemoveDialog", [this, &other] {
        QMetaObject::invokeMethod(m_screen->object("deviceRemoveDialog"), "openFor", Q_ARG(QVariant, other.deviceId()));
    }));
    checkScene(QStringLiteral("device-remove"));
    QVERIFY(closePopup("deviceRemoveDialog"));
    closePages();
    QVERIFY(openPage(QStringLiteral("terms")));
    checkScene(QStringLiteral("terms"));
    closePages();
    QVERIFY(openPage(QStringLiteral("privacy")));
    checkScene(QStringLiteral("privacy"));
    closePages();

    QVERIFY2(listProblems(), "the problems are listed above");
}

// Without the system service nothing can connect: the tab says why under a disabled Connect.
void ScreensInLanguagesTest::connectTabWithoutTheService()
{
#ifdef Q_OS_WIN
    QSKIP("the controller runs inside the app on Windows");
#else
    ScreenOptions options{Backend::Unreachable, true, {}};
    options.tunnelHost = TunnelHost::systemService;
    m_screen = std::make_unique<ScreenFixture>(std::move(options));
    QVERIFY(m_screen->start());
    m_screen->window()->resize(kNarrowestWindowWidth, kWindowHeight);
    QVERIFY(!m_screen->vpn().controllerReachable());
    QTRY_VERIFY(m_screen->item("systemNotice")->isVisible());
    QVERIFY(!m_screen->item("connectButton")->isEnabled());
    checkScene(QStringLiteral("connect-service-not-running"));
    m_screen.reset();
    QVERIFY2(listProblems(), "the problems are listed above");
#endif
}

// The tunnel's client was lost and its restart failed: the block stays, and the tab says so
// beside a Disconnect, under the notice of the lost connection.
void ScreensInLanguagesTest::connectTabWhileTheBlockOutlivesTheTunnel()
{
    if (::geteuid() != 0)
        QSKIP("the kill switch blocks only with the right to change the firewall (root; CI runs as root)");
    m_screen = std::make_unique<ScreenFixture>(ScreenOptions{Backend::Unreachable, true, {}, {}, {}, kQuickMonitor});
    QVERIFY(m_screen->start());
    m_screen->window()->resize(kNarrowestWindowWidth, kWindowHeight);
    auto &vpn = m_screen->vpn();
    vpn.connectTunnel();
    TRY_STATE(*m_screen, VPNState::connected, kConnectMs);
    qputenv("USQUE_STANDIN_EXIT_AFTER_MS", "0"); // the restarted client ends at once
    const auto restore = qScopeGuard([] { qunsetenv("USQUE_STANDIN_EXIT_AFTER_MS"); });
    ::kill(pid_t(m_screen->clientPids().constLast()), SIGKILL);
    TRY_STATE(*m_screen, VPNState::disconnected, kConnectMs);
    QVERIFY(vpn.blocking());
    QTRY_VERIFY(m_screen->item("blockedCard")->isVisible());
    checkScene(QStringLiteral("connect-blocked"));
    m_screen.reset();
    QVERIFY2(listProblems(), "the problems are listed above");
}

void ScreensInLanguagesTest::longestNoticesOfTheTunnelSide_data()
{
    QTest::addColumn<QString>("message");
    QTest::addRow("notice-block-put-back") << connection_messages::blockRestored();
    QTest::addRow("notice-routes-held")
        << QStringLiteral("Another program holds the routes this tunnel needs: traffic to 192.0.2.1 leaves through "
                          "wlan0, not through the tunnel.");
    QTest::addRow("notice-no-cgroup-v2")
        << QStringLiteral("This system has no cgroup v2 hierarchy, so while traffic is blocked the VPN server's address "
                          "stays reachable for every program on this computer, not only for the tunnel client. "
                          "Everything else is blocked.");
}

// What the controller tells once, in the window's notice: whole in every language. The notice is
// raised through the account service's, which the window shows in the same place, the same way.
void ScreensInLanguagesTest::longestNoticesOfTheTunnelSide()
{
    QFETCH(QString, message);
    if (!m_screen) {
        m_screen = std::make_unique<ScreenFixture>(ScreenOptions{Backend::Unreachable, true, {}});
        QVERIFY(m_screen->start());
        m_screen->window()->resize(kNarrowestWindowWidth, kWindowHeight);
    }
    auto *notice = m_screen->object("errorNotice");
    QVERIFY(notice);
    Q_EMIT m_screen->account().noticeRaised(message);
    QTRY_VERIFY(notice->property("showing").toBool());
    checkScene(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY2(listProblems(), "the problems are listed above");
}

TAVRINE_TEST_MAIN(ScreensInLanguagesTest, QApplication)
#include "tst_screens_in_languages.moc"
