// The support links: what a mail program is handed, and the plain link it gets when it refuses
// the prepared one. A stand-in launcher records the links instead of starting a mail program.

#include "services/desktop/support_service.h"

#include "test_environment.h"

#include <QCoreApplication>
#include <QTest>

using tavrine::SupportService;

namespace {

// Swaps the opener behind SupportService for a recorder, triggers a bug report or a suggestion,
// and compares the recorded links with the expected mail text. The opener is set through a static
// call and so outlives the test that sets it, which is why each test installs its own and
// cleanup() resets it afterwards. The encoding tests call the link helpers directly and need no
// opener.
const QString kSupportLink = QStringLiteral("mailto:") + tavrine::build::kSupportEmail.toString();

// The launcher's side: every link it was handed, and its answers in order (then "opened").
struct StandInLauncher
{
    QList<QUrl> links;
    QList<bool> answers;

    // The lambda keeps a pointer to this object, so the launcher must stay in place, neither moved
    // nor destroyed, until the last link has been opened.
    void install()
    {
        SupportService::setOpener([this](const QUrl &url) {
            links.append(url);
            // Each call uses up one answer: with {false, true} the first link is refused and the
            // second opened, and a further one would be opened too.
            return answers.isEmpty() ? true : answers.takeFirst();
        });
    }
};

// "subject=...&body=..." decoded part by part, as a mail program reads it.
QHash<QString, QString> decodedQuery(const QString &link)
{
    QHash<QString, QString> fields;
    const auto query = link.section(QLatin1Char('?'), 1);
    for (const auto &pair : query.split(QLatin1Char('&'))) {
        const auto name = pair.section(QLatin1Char('='), 0, 0);
        // Splits at the first "=" only, so a raw "=" later in the value would stay in it and show
        // up in the comparison.
        const auto value = pair.section(QLatin1Char('='), 1);
        fields.insert(name, QUrl::fromPercentEncoding(value.toLatin1()));
    }
    return fields;
}

} // namespace

class TestSupportService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this after every test function and every data row. It drops the lambda, which
    // still refers to locals of the test that has just ended.
    void cleanup() { SupportService::setOpener({}); }

    void preparedMessage_data()
    {
        QTest::addColumn<bool>("bugReport");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("body");
        // The test's own data folder (test_environment.h) holds the logs.
        const auto data = qEnvironmentVariable("XDG_DATA_HOME");
        // "%1" stands twice in the body, and a single arg() fills both log paths.
        QTest::addRow("bug report") << true << QStringLiteral("Tavrine VPN — Bug report")
                                    << QStringLiteral("Describe the bug:\n\n\nSteps to reproduce:\n\n\nDevice / app version: "
                                                      "\n\nLogs to attach (they hold no passwords, PINs or keys):\n"
                                                      "%1/Tavrine/logs/tavrine.log\n%1/Tavrine/logs/usque.log\n")
                                           .arg(data);
        QTest::addRow("suggestion") << false << QStringLiteral("Tavrine VPN — Suggestion")
                                    << QStringLiteral("Your suggestion:\n\n");
    }

    void preparedMessage()
    {
        QFETCH(bool, bugReport);
        QFETCH(QString, subject);
        QFETCH(QString, body);
        StandInLauncher launcher;
        launcher.install();

        QVERIFY(bugReport ? SupportService::reportBug(QStringLiteral("client output\n")) : SupportService::sendSuggestion());

        // The launcher accepted the first link, so a second one here would mean the fallback ran
        // without need.
        QCOMPARE(launcher.links.size(), 1);
        // The encoded form is compared because QUrl's display form may decode escapes and hide
        // what is really handed over.
        const QString link = QString::fromLatin1(launcher.links.first().toEncoded());
        QVERIFY2(link.startsWith(kSupportLink + QStringLiteral("?subject=")), qPrintable(link));
        const auto fields = decodedQuery(link);
        QCOMPARE(fields.keys().size(), 2);
        QCOMPARE(fields.value(QStringLiteral("subject")), subject);
        QCOMPARE(fields.value(QStringLiteral("body")), body);
        // Mail programs differ in what they make of "+", raw blanks and 8-bit text: none travel.
        for (const QChar character : link)
            QVERIFY2(character > QLatin1Char(' ') && character < QChar(0x7F) && character != QLatin1Char('+'),
                     qPrintable(QStringLiteral("%1 in %2").arg(character).arg(link)));
    }

    void suggestionLinkIsEncodedLikeAUriComponent()
    {
        // The dash is one character but three UTF-8 bytes, hence %E2%80%94; each line break
        // becomes %0A.
        QCOMPARE(SupportService::mailLink(SupportService::suggestionSubject(), SupportService::suggestionBody()),
                 kSupportLink + QStringLiteral("?subject=Tavrine%20VPN%20%E2%80%94%20Suggestion")
                     + QStringLiteral("&body=Your%20suggestion%3A%0A%0A"));
    }

    void encodingKeepsExactlyTheUnreservedCharacters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("encoded");
        // The same characters that JavaScript's encodeURIComponent leaves alone.
        QTest::addRow("unreserved") << QStringLiteral("AZaz09-_.!~*'()") << QStringLiteral("AZaz09-_.!~*'()");
        QTest::addRow("reserved") << QStringLiteral("+ &=?#/:;,@$%")
                                  << QStringLiteral("%2B%20%26%3D%3F%23%2F%3A%3B%2C%40%24%25");
        QTest::addRow("other ASCII") << QStringLiteral("\"<>[]\\^`{|}\t\r\n")
                                     << QStringLiteral("%22%3C%3E%5B%5D%5C%5E%60%7B%7C%7D%09%0D%0A");
        // Two, three and four bytes. The emoji is a surrogate pair in UTF-16 and has to be encoded
        // as one code point, not as two halves.
        QTest::addRow("UTF-8") << QStringLiteral("é—😀") << QStringLiteral("%C3%A9%E2%80%94%F0%9F%98%80");
    }

    void encodingKeepsExactlyTheUnreservedCharacters()
    {
        QFETCH(QString, text);
        QFETCH(QString, encoded);
        QCOMPARE(SupportService::encodeUriComponent(text), encoded);
    }

    void refusedMessageFallsBackToThePlainLink()
    {
        StandInLauncher launcher;
        launcher.answers = {false, true};
        launcher.install();

        QVERIFY(SupportService::reportBug(QStringLiteral("client output\n")));

        QCOMPARE(launcher.links.size(), 2);
        QVERIFY(launcher.links.at(0).hasQuery());
        QCOMPARE(launcher.links.at(1), QUrl(kSupportLink));
        QVERIFY(!launcher.links.at(1).hasQuery());
    }

    void launcherThatFailsFallsBackToThePlainLink()
    {
        QList<QUrl> links;
        SupportService::setOpener([&links](const QUrl &url) {
            links.append(url);
            // The link is recorded before the throw, so the failed attempt counts, and only the
            // first call throws.
            if (links.size() == 1)
                throw std::runtime_error("no handler for mailto");
            return true;
        });

        // The exception must not leave sendSuggestion(); it counts as a refusal, and the plain
        // link then succeeds.
        QVERIFY(SupportService::sendSuggestion());
        QCOMPARE(links.size(), 2);
        QCOMPARE(links.at(1), QUrl(kSupportLink));
    }

    void refusedTwiceIsFalse()
    {
        StandInLauncher launcher;
        // Exactly two answers: a third attempt would find the list empty, be accepted and turn the
        // result to true.
        launcher.answers = {false, false};
        launcher.install();

        QVERIFY(!SupportService::sendSuggestion());
        QCOMPARE(launcher.links.size(), 2);
    }
};

TAVRINE_TEST_MAIN(TestSupportService, QCoreApplication)
#include "tst_support_service.moc"
