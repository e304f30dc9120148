// Which language the texts are in, and how a change applies: the system's languages decide
// while the choice is System (the first one the application has; English when none), a choice
// in Settings wins and is kept, the translator follows at once, numbers follow the language's
// locale. And the services' English messages shown in the user's language, placeholders and
// messages inside messages included: every text the tunnel's side (the connection controller,
// the kill switch, the system service) gives a person is known in both languages.

#include "test_environment.h"
#include "test_settings.h"

#include "models/vpn_models.h"
#include "services/core/preferences.h"
#include "services/language/language_service.h"
#include "services/language/service_messages.h"
#include "services/tunnel/connection_messages.h"
#include "services/tunnel/kill_switch_firewall.h"
#ifndef Q_OS_WIN
#include "services/connection/service_tunnel_control.h"
#endif

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

using namespace tavrine;

// Drives LanguageService and the functions that read its language, formatByteCount and
// localizedServiceMessage, through one settings store and the translators of the running
// application. The tests that need a service build their own over that store and pass en_US as the
// system's locale, so the machine's own language does not matter. The service has to stay alive
// while texts are compared, because its translator goes with it. Each function ending in _data
// fills the table that the test of the same name fetches by column name.
class LanguageServiceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void choiceComesToALanguage_data();
    void choiceComesToALanguage();
    void choiceIsKeptAndAppliesAtOnce();
    void numbersFollowTheLanguage();
    void serviceMessagesInTheUsersLanguage_data();
    void serviceMessagesInTheUsersLanguage();
    void tunnelSideMessagesInBothLanguages_data();
    void tunnelSideMessagesInBothLanguages();
};

// Qt Test runs this before each data row as well as before each plain test, so no row starts with
// a language an earlier one chose.
void LanguageServiceTest::init()
{
    tavrine::test::settings()->setLanguage(QString());
}

// Runs after a failed comparison too. Without it the "fr" that choiceIsKeptAndAppliesAtOnce leaves
// stored on purpose would remain in the settings once the tests are over.
void LanguageServiceTest::cleanup()
{
    tavrine::test::settings()->setLanguage(QString());
}

void LanguageServiceTest::choiceComesToALanguage_data()
{
    // The values streamed into a row are matched to the columns by position, so the order here and
    // in the rows must stay the same.
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("system");
    QTest::addColumn<QString>("language");
    QTest::addRow("system German") << "system" << "de_DE" << "de";
    // Only the language part of the locale counts: de_AT comes to "de" although the application
    // has no separate Austrian texts.
    QTest::addRow("system Austrian German") << "system" << "de_AT" << "de";
    QTest::addRow("system Swiss French") << "system" << "fr_CH" << "fr";
    QTest::addRow("system Spanish: English") << "system" << "es_ES" << "en";
    QTest::addRow("system C: English") << "system" << "C" << "en";
    QTest::addRow("chosen over the system") << "fr" << "de_DE" << "fr";
    QTest::addRow("English on a German system") << "en" << "de_DE" << "en";
    // "it" is not offered, so the system decides: de_DE gives "de". Falling straight back to
    // English would give "en" and fail this row.
    QTest::addRow("an unknown choice is System") << "it" << "de_DE" << "de";
}

void LanguageServiceTest::choiceComesToALanguage()
{
    QFETCH(QString, choice);
    QFETCH(QString, system);
    QFETCH(QString, language);
    // resolve() is static, so these rows need no service and leave the translator and the stored
    // choice alone.
    QCOMPARE(LanguageService::resolve(choice, QLocale(system)), language);
}

void LanguageServiceTest::choiceIsKeptAndAppliesAtOnce()
{
    {
        // The inner scope ends this service before `next` is built on the same settings, as a
        // restart of the application would.
        LanguageService service(tavrine::test::settings(), QLocale(QStringLiteral("en_US")));
        QCOMPARE(service.choice(), QStringLiteral("system"));
        // translate() hands back the source text when no translator knows it, so this shows that
        // no other language is active before the first choice.
        QCOMPARE(QCoreApplication::translate("ConnectionState", "Connect"), QStringLiteral("Connect"));
        // The spy is attached after construction and counts only what setChoice() causes: 1 after
        // "de", 2 after "fr", and still 2 after the unknown "xx".
        QSignalSpy changed(&service, &LanguageService::languageChanged);

        service.setChoice(QStringLiteral("de"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(service.language(), QStringLiteral("de"));
        QVERIFY(!service.english());
        QCOMPARE(QCoreApplication::translate("ConnectionState", "Connect"), QStringLiteral("Verbinden"));
        // The last argument fills %n and picks the plural form: 1 must give the singular
        // "Standort". The nullptr before it means that the text has no disambiguation.
        QCOMPARE(QCoreApplication::translate("ServersScreen", "All %n locations available", nullptr, 1),
                 QStringLiteral("1 Standort verfügbar"));

        service.setChoice(QStringLiteral("fr"));
        QCOMPARE(QCoreApplication::translate("ConnectionState", "Connect"), QStringLiteral("Se connecter"));
        service.setChoice(QStringLiteral("xx")); // not a language: nothing changes
        QCOMPARE(service.choice(), QStringLiteral("fr"));
        QCOMPARE(changed.count(), 2);
    }
    // Gone with the service, its translator too; the choice stays for the next start.
    QCOMPARE(QCoreApplication::translate("ConnectionState", "Connect"), QStringLiteral("Connect"));
    // The system's locale is en_US again, so "fr" can come only from the stored choice; had it not
    // been kept, this service would report "system" and "en".
    LanguageService next(tavrine::test::settings(), QLocale(QStringLiteral("en_US")));
    QCOMPARE(next.choice(), QStringLiteral("fr"));
    QCOMPARE(next.language(), QStringLiteral("fr"));
}

// Where the format is not fixed, figures are written as the language writes them.
void LanguageServiceTest::numbersFollowTheLanguage()
{
    LanguageService service(tavrine::test::settings(), QLocale(QStringLiteral("en_US")));
    // 1536 / 1024 = 1.5, written with one decimal. The function is given no locale, so the decimal
    // sign and the unit must follow the service's current language.
    QCOMPARE(formatByteCount(1536), QStringLiteral("1.5 KB"));
    // The product is 2^40, too large for 32 bits, hence the LL. GB is the largest unit used here,
    // so the figure reaches four digits, where a locale's thousands separator would otherwise
    // appear.
    QCOMPARE(formatByteCount(1073741824LL * 1024), QStringLiteral("1024.00 GB")); // never grouped
    service.setChoice(QStringLiteral("de"));
    QCOMPARE(formatByteCount(1536), QStringLiteral("1,5 KB"));
    service.setChoice(QStringLiteral("fr"));
    QCOMPARE(formatByteCount(1536), QStringLiteral("1,5 Ko"));
    // Below 1024 the count is written whole, without decimals; the unit's name is translated here
    // as well.
    QCOMPARE(formatByteCount(512), QStringLiteral("512 o"));
    // Going back to English must bring back both the point and "KB", so nothing of the French
    // format may linger.
    service.setChoice(QStringLiteral("en"));
    QCOMPARE(formatByteCount(1536), QStringLiteral("1.5 KB"));
}

void LanguageServiceTest::serviceMessagesInTheUsersLanguage_data()
{
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("german");
    QTest::addRow("account") << "PIN must be exactly 4 digits" << "Die PIN muss genau 4 Ziffern haben";
    QTest::addRow("backend") << "Access denied" << "Zugriff verweigert";
    QTest::addRow("connection") << "Connection lost. Kill switch active." << "Verbindung verloren. Kill Switch aktiv.";
    // The name filled in is carried over unchanged, while the quotation marks around it become
    // German ones.
    QTest::addRow("placeholder") << "Unknown location \"sbx-mars\". \"tavrine locations\" lists them."
                                 << "Unbekannter Standort „sbx-mars“. „tavrine locations“ listet sie auf.";
    // The text after the colon is a message with a placeholder of its own, so the translation has
    // to work on two levels and still carry the code in brackets through.
    QTest::addRow("a message inside a message")
        << "Traffic is still blocked: the Windows firewall refused the change (0x80320009)"
        << "Der Datenverkehr ist weiterhin gesperrt: die Windows-Firewall hat die Änderung abgelehnt (0x80320009)";
    QTest::addRow("the service's refusal with the system's reason")
        << "Not allowed: the system asks for authentication first."
        << "Nicht erlaubt: das System verlangt zuerst eine Authentifizierung.";
    // The two values are treated differently: the exit code 3 passes through as it is, while the
    // text after the second colon is looked up and translated in its turn.
    QTest::addRow("two placeholders, the second a message")
        << "Exception: usque exited early (code 3): the tunnel carries neither IPv4 nor IPv6"
        << "Fehler: usque wurde vorzeitig beendet (Code 3): der Tunnel überträgt weder IPv4 noch IPv6";
    QTest::addRow("two placeholders in the middle")
        << "Another program holds the routes this tunnel needs: traffic to 1.1.1.1 leaves through wlan0, not "
           "through the tunnel."
        << "Ein anderes Programm belegt die Routen, die dieser Tunnel braucht: Datenverkehr zu 1.1.1.1 geht über "
           "wlan0 hinaus, nicht durch den Tunnel.";
    // A detail without a translation does not undo that of the sentence around it: the result is
    // half German, and the cause stays readable.
    QTest::addRow("a detail nobody translated stays as it is")
        << "Traffic is not being blocked: nftables refused the change"
        << "Der Datenverkehr wird nicht gesperrt: nftables refused the change";
    QTest::addRow("not a service's message") << "Sandbox Reykjavik" << "Sandbox Reykjavik";
    QTest::addRow("already translated") << "Zugriff verweigert" << "Zugriff verweigert";
}

void LanguageServiceTest::serviceMessagesInTheUsersLanguage()
{
    QFETCH(QString, english);
    QFETCH(QString, german);
    LanguageService service(tavrine::test::settings(), QLocale(QStringLiteral("en_US")));
    // In English the message comes back unchanged. The same service then switches to German, so
    // the answer must follow the language at the time of the call and not be remembered from this
    // one.
    QCOMPARE(localizedServiceMessage(english), english);
    service.setChoice(QStringLiteral("de"));
    QCOMPARE(localizedServiceMessage(english), german);
}

// Unlike the table above, this one holds no expected translations, only what must survive in them,
// so one list serves both languages.
void LanguageServiceTest::tunnelSideMessagesInBothLanguages_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("english");
    // What fills the message's placeholders, which the translation carries over as it is.
    QTest::addColumn<QStringList>("kept");

    // Built by the code that writes them where it can be called here, word for word otherwise.
    const QString reason = QStringLiteral("nft exited with 1");
    // Each entry is the row's name, the English message and the parts to keep. The last entry is
    // left out on Windows, where the header of ServiceTunnelControl is not included either.
    QList<std::tuple<const char *, QString, QStringList>> messages{
        {"client missing", connection_messages::clientMissing(), {}},
        {"connection lost", connection_messages::connectionLost(), {}},
        {"not routed", connection_messages::notRouted(reason), {reason}},
        {"not blocking", connection_messages::notBlocking(reason), {reason}},
        {"block not lifted", connection_messages::blockNotLifted(reason), {reason}},
        {"names outside the tunnel", connection_messages::dnsNotInTunnel(reason), {reason}},
        {"block put back", connection_messages::blockRestored(), {}},
        {"earlier block lifted", KillSwitchFirewall::earlierBlockLiftedNotice(), {}},
        {"kill switch row", KillSwitchFirewall::blockingSubtitle(), {}},
        {"no account", QStringLiteral("Create an account to connect."), {}},
        {"routes held by another program",
         QStringLiteral("Another program holds the routes this tunnel needs: traffic to 192.0.2.1 leaves through "
                        "wlan0, not through the tunnel."),
         {QStringLiteral("192.0.2.1"), QStringLiteral("wlan0")}},
        {"no cgroup v2",
         QStringLiteral("This system has no cgroup v2 hierarchy, so while traffic is blocked the VPN server's address "
                        "stays reachable for every program on this computer, not only for the tunnel client. "
                        "Everything else is blocked."),
         {}},
        {"no rights", QStringLiteral("Traffic is not being blocked: Tavrine has no network-administrator rights here."),
         {}},
        {"caller unknown", QStringLiteral("The caller could not be identified."), {}},
        {"refused by the system", QStringLiteral("Not allowed: the system did not allow it."), {}},
        {"service stopping", QStringLiteral("The service is stopping."), {}},
#ifndef Q_OS_WIN
        // A bus that is not there: the service cannot be reached.
        {"service not running",
         ServiceTunnelControl(QDBusConnection(QStringLiteral("tst_language_service_no_bus"))).unreachableReason(),
         {QStringLiteral("sudo systemctl start tavrine")}},
#endif
    };
    // English is left out because the test requires the shown text to differ from the English one.
    // The language is part of the row's name, which keeps the names distinct.
    for (const auto *language : {"de", "fr"}) {
        for (const auto &[name, english, kept] : messages)
            QTest::addRow("%s %s", name, language) << QString::fromLatin1(language) << english << kept;
    }
}

void LanguageServiceTest::tunnelSideMessagesInBothLanguages()
{
    QFETCH(QString, language);
    QFETCH(QString, english);
    QFETCH(QStringList, kept);
    // Some messages come from function calls; one that returned an empty text is reported here,
    // before any translation is tried.
    QVERIFY(!english.isEmpty());
    LanguageService service(tavrine::test::settings(), QLocale(QStringLiteral("en_US")));
    service.setChoice(language);
    const auto shown = localizedServiceMessage(english);
    // A difference from the English is all that is asked, and a translated outer sentence is
    // enough for it; exact wording is compared in serviceMessagesInTheUsersLanguage.
    QVERIFY2(shown != english, qPrintable(english));
    // Catches a translation that drops or alters a filled-in value, such as the command "sudo
    // systemctl start tavrine", which the user has to be able to type as shown.
    for (const auto &part : kept)
        QVERIFY2(shown.contains(part), qPrintable(shown));
}

// No window is opened, so a QCoreApplication is enough; one has to exist because translators are
// installed on the application object.
TAVRINE_TEST_MAIN(LanguageServiceTest, QCoreApplication)
#include "tst_language_service.moc"
