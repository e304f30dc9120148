// The legal documents as data: the numbered-heading rule, each document's headings in order
// with their numbering, the date lines, and the support address in the contact sections.

#include "test_environment.h"

#include "build_settings.h"
#include "screens/legal_texts.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <QTest>

// Lets a section, and a list of sections, travel through QVariant as a test data column. The macro
// has to stand outside any namespace, with the type's full name, ahead of the columns that use it.
Q_DECLARE_METATYPE(tavrine::legal::Section)

using namespace tavrine;

namespace {

// Keeps order and duplicates, so one list comparison covers the number of sections, their sequence
// and their wording.
QStringList headings(const QList<legal::Section> &sections)
{
    QStringList list;
    for (const auto &section : sections)
        list.append(section.heading);
    return list;
}

} // namespace

// Calls the functions behind the legal pages directly, without a window. The heading rule is
// tested on its own first and then applied to the real documents, whose text is checked section by
// section.
class LegalTextsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void numberedHeadingRule_data();
    void numberedHeadingRule();
    void documentHeadingsInOrder_data();
    void documentHeadingsInOrder();
    void bodiesArePlainTextWithBulletLines_data();
    void bodiesArePlainTextWithBulletLines();
};

void LegalTextsTest::numberedHeadingRule_data()
{
    QTest::addColumn<QString>("heading");
    QTest::addColumn<bool>("numbered");

    QTest::addRow("one digit") << QStringLiteral("1. Acceptance of Terms") << true;
    QTest::addRow("two digits") << QStringLiteral("10. Changes to This Policy") << true;
    QTest::addRow("zero") << QStringLiteral("0. Preface") << true;
    // The first character alone decides: no full stop or title has to follow the digit. For the
    // same reason a leading space, as in " 1. x", makes a heading unnumbered.
    QTest::addRow("nine, nothing after") << QStringLiteral("9") << true;
    QTest::addRow("document name") << QStringLiteral("Terms of Service") << false;
    QTest::addRow("leading space") << QStringLiteral(" 1. x") << false;
    QTest::addRow("digit later") << QStringLiteral("Section 1") << false;
    // There is no first character to look at here; the answer must simply be false.
    QTest::addRow("empty") << QString() << false;
    // Only 0-9 number a heading; another script's digit does not.
    QTest::addRow("Arabic-Indic digit") << QStringLiteral("\u0661. x") << false;
    // QChar::isDigit() would accept this one and the one above, so the rule has to compare with
    // '0' to '9'.
    QTest::addRow("full-width digit") << QStringLiteral("\uFF11. x") << false;
}

void LegalTextsTest::numberedHeadingRule()
{
    QFETCH(QString, heading);
    QFETCH(bool, numbered);
    QCOMPARE(legal::isNumberedHeading(heading), numbered);
}

void LegalTextsTest::documentHeadingsInOrder_data()
{
    QTest::addColumn<QList<legal::Section>>("sections");
    // Titles are listed without numbers, since the test adds them by position. Inserting a section
    // therefore shifts the expected number of all that follow.
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QString>("dateLine");

    QTest::addRow("terms") << legal::termsOfService()
                           << QStringList{QStringLiteral("Terms of Service"), QStringLiteral("Acceptance of Terms"),
                                          QStringLiteral("Description of Service"), QStringLiteral("Account Registration"),
                                          QStringLiteral("Acceptable Use"), QStringLiteral("Privacy"),
                                          QStringLiteral("Disclaimer of Warranties"),
                                          QStringLiteral("Limitation of Liability"), QStringLiteral("Service Availability"),
                                          QStringLiteral("Modifications to Terms"), QStringLiteral("Termination"),
                                          QStringLiteral("Governing Law"), QStringLiteral("Contact")}
                           << QStringLiteral("Last updated: September 23, 2026");
    QTest::addRow("privacy") << legal::privacyPolicy()
                             << QStringList{QStringLiteral("Privacy Policy"), QStringLiteral("Introduction"),
                                            QStringLiteral("Information We Collect"),
                                            QStringLiteral("How We Use Your Information"),
                                            QStringLiteral("Information Sharing"), QStringLiteral("Data Retention"),
                                            QStringLiteral("Data Security"), QStringLiteral("Your Rights"),
                                            QStringLiteral("Children's Privacy"),
                                            QStringLiteral("International Data Transfers"),
                                            QStringLiteral("Changes to This Policy"), QStringLiteral("Contact Us")}
                             << QStringLiteral("Last updated: September 19, 2026");
}

void LegalTextsTest::documentHeadingsInOrder()
{
    QFETCH(QList<legal::Section>, sections);
    QFETCH(QStringList, titles);
    QFETCH(QString, dateLine);

    // The document's own name first, its date line as the body; then "n. Title" from 1 on.
    QStringList expected{titles.first()};
    // Starts at 1 because entry 0 is the document's name. For the privacy policy, n = 10 gives
    // "10. Changes to This Policy".
    for (qsizetype n = 1; n < titles.size(); ++n)
        expected.append(QStringLiteral("%1. %2").arg(n).arg(titles.at(n)));
    QCOMPARE(headings(sections), expected);
    QCOMPARE(sections.first().body, dateLine);
    QVERIFY(!legal::isNumberedHeading(sections.first().heading));
    // Ties the heading rule to the real texts: every heading but the first must pass it, including
    // those with two digits.
    for (qsizetype n = 1; n < sections.size(); ++n)
        QVERIFY2(legal::isNumberedHeading(sections.at(n).heading), qPrintable(sections.at(n).heading));

    // The contact section names the support address of this build.
    QVERIFY2(sections.last().body.contains(build::kSupportEmail.toString()), qPrintable(sections.last().body));
}

void LegalTextsTest::bodiesArePlainTextWithBulletLines_data()
{
    QTest::addColumn<legal::Section>("section");
    // Rows come from the documents themselves, so a new section is covered without touching the
    // test, and a failure names its section. The "terms:" and "privacy:" prefixes keep the tags of
    // the two documents apart.
    for (const auto &section : legal::termsOfService())
        QTest::addRow("terms: %s", qPrintable(section.heading)) << section;
    for (const auto &section : legal::privacyPolicy())
        QTest::addRow("privacy: %s", qPrintable(section.heading)) << section;
}

void LegalTextsTest::bodiesArePlainTextWithBulletLines()
{
    QFETCH(legal::Section, section);
    const QString &body = section.body;
    QVERIFY(!body.isEmpty());
    // Nothing is interpreted, so nothing may look like markup; paragraphs are one blank line
    // apart and a text never starts or ends with space.
    static const QRegularExpression kMarkup(QStringLiteral("<[a-zA-Z/]|&[a-z]+;|\\*\\*|\\]\\("));
    // Catches an opening or closing tag, a named entity such as "&amp;", doubled asterisks and the
    // middle of a Markdown link. A lone "&", or a "<" followed by a space or a digit, is ordinary
    // text and passes.
    QVERIFY2(!kMarkup.match(body).hasMatch(), qPrintable(body));
    QVERIFY2(!body.contains(QLatin1String("\n\n\n")), qPrintable(body));
    // Trimming removes whitespace at both ends, line breaks included, so any there makes the two
    // differ.
    QCOMPARE(body.trimmed(), body);
    // A single line break only ever starts another bullet line.
    const QStringList paragraphs = body.split(QStringLiteral("\n\n"));
    for (const auto &paragraph : paragraphs) {
        const QStringList lines = paragraph.split(u'\n');
        // A paragraph of one line may be anything. With more lines, each needs its bullet: "• a\n•
        // b" passes, while "Intro:\n• a" fails, because an introduction has to be a paragraph of
        // its own.
        if (lines.size() > 1) {
            for (const auto &line : lines)
                QVERIFY2(line.startsWith(QStringLiteral("\u2022 ")), qPrintable(line));
        }
    }
}

TAVRINE_TEST_MAIN(LegalTextsTest, QGuiApplication)
#include "tst_legal_texts.moc"
