/*
 * Holds the two legal documents as lists of sections, each a heading followed by its body, and the
 * test that tells numbered headings from the others. Both documents have the same shape: a title
 * with its revision date, the numbered sections, and a contact section into which the support
 * address is filled at run time. The wording is plain literals that do not pass through
 * translation, so it stays the same in every interface language.
 */
#include "screens/legal_texts.h"

#include "build_settings.h"

namespace tavrine::legal {

namespace {

// The single source of the address for both documents, so the terms and the policy cannot name
// different contacts. It returns a QString of its own, which arg() then puts in place of %1.
QString supportAddress()
{
    return build::kSupportEmail.toString();
}

} // namespace

// The numbers are typed into the headings, not counted, so adding or moving a section means
// renumbering those after it. Some sections lean on others: section 10 sends the reader to "the
// address under Contact", which is section 12, and leaves the removal of data to the privacy
// policy, whose section 5 says within 30 days. The minimum age of 13 in section 3 appears again in
// section 8 of the policy. A change to one of these needs a look at its counterpart.
QList<Section> termsOfService()
{
    // The first entry is the title: its heading starts with "T", so isNumberedHeading() gives
    // false, while "1. Acceptance of Terms" gives true. Within a body a blank line ("\n\n") parts
    // paragraphs and a single "\n" parts bullet items. Adjacent literals are joined with nothing
    // between them, so a line that breaks inside a sentence must end with a space or two words run
    // together.
    return {
        {QStringLiteral("Terms of Service"), QStringLiteral("Last updated: September 23, 2026")},
        {QStringLiteral("1. Acceptance of Terms"),
         QStringLiteral("These terms form an agreement between you and Tavrine about your use of the Tavrine VPN "
                        "application and the service behind it. By installing, opening or using the application "
                        "you accept them.\n\n"
                        "If you do not accept these terms, do not use the application, and remove it from your "
                        "devices.")},
        {QStringLiteral("2. Description of Service"),
         QStringLiteral("Tavrine VPN is a virtual private network. While a connection is active, the traffic of "
                        "your device travels through an encrypted tunnel to a server location you choose, and "
                        "leaves the internet from there.\n\n"
                        "The tunnel is built on Cloudflare WARP technology. Tavrine provides the application, "
                        "the account and the choice of locations; the tunnel protocol and parts of the network "
                        "are operated by that technology's provider.")},
        {QStringLiteral("3. Account Registration"),
         QStringLiteral("To connect you need an account, protected by a 4-digit PIN that you choose when the "
                        "account is created. Your account ID and PIN are your credentials: keep them "
                        "confidential and do not write them where others can read them.\n\n"
                        "You must be at least 13 years old to create or use an account.\n\n"
                        "You are responsible for all activity that takes place under your account, including "
                        "activity on every device you link to it.")},
        {QStringLiteral("4. Acceptable Use"),
         QStringLiteral("You agree not to use Tavrine VPN to:\n\n"
                        "• do anything that is unlawful where you are or where the traffic goes\n"
                        "• gain unauthorised access to any computer, network, account or data\n"
                        "• disrupt, overload or interfere with the service or its servers\n"
                        "• send malware, viruses, spam or other unsolicited messages\n"
                        "• share your account credentials with other people\n"
                        "• resell, rent out or otherwise pass on access to the service")},
        {QStringLiteral("5. Privacy"),
         QStringLiteral("Your use of the application is also governed by our Privacy Policy, which explains what "
                        "we collect, why, and what we never collect. You can read it from the application's "
                        "settings.")},
        {QStringLiteral("6. Disclaimer of Warranties"),
         QStringLiteral("THE APPLICATION AND THE SERVICE ARE PROVIDED \"AS IS\" AND \"AS AVAILABLE\", WITHOUT "
                        "WARRANTIES OF ANY KIND, EXPRESS OR IMPLIED, INCLUDING WARRANTIES OF MERCHANTABILITY, "
                        "FITNESS FOR A PARTICULAR PURPOSE, NON-INFRINGEMENT, AND THAT THE SERVICE WILL BE "
                        "SECURE, ERROR-FREE OR ALWAYS AVAILABLE.")},
        {QStringLiteral("7. Limitation of Liability"),
         QStringLiteral("TO THE FULLEST EXTENT THE LAW ALLOWS, TAVRINE SHALL NOT BE LIABLE FOR ANY INDIRECT, "
                        "INCIDENTAL, SPECIAL, CONSEQUENTIAL OR PUNITIVE DAMAGES, OR FOR ANY LOSS OF DATA, "
                        "PROFITS OR REVENUE, ARISING FROM YOUR USE OF, OR INABILITY TO USE, THE APPLICATION OR "
                        "THE SERVICE.")},
        {QStringLiteral("8. Service Availability"),
         QStringLiteral("We work to keep Tavrine VPN running, but we cannot promise that it will be available "
                        "without interruption, at every moment or from every network.\n\n"
                        "Server locations, their number and their availability may change at any time without "
                        "notice.")},
        {QStringLiteral("9. Modifications to Terms"),
         QStringLiteral("We may change these terms from time to time. When a change is significant, we will say "
                        "so in the application or by e-mail before it takes effect.\n\n"
                        "If you keep using the application after a change has taken effect, you accept the "
                        "changed terms.")},
        {QStringLiteral("10. Termination"),
         QStringLiteral("We may suspend or end your access to the service, with or without notice, if you break "
                        "these terms or if continuing would put the service or other users at risk.\n\n"
                        "You may stop using the service at any time by signing out in the application's "
                        "settings. To have the account itself deleted, write to the address under Contact; "
                        "its data is then removed as the privacy policy describes.")},
        {QStringLiteral("11. Governing Law"),
         QStringLiteral("These terms are governed by the laws that apply where Tavrine is established, without "
                        "regard to their conflict-of-law rules.\n\n"
                        "Any dispute arising from these terms or the service will be settled by binding "
                        "arbitration or, where arbitration is not allowed, before a competent court.")},
        {QStringLiteral("12. Contact"),
         QStringLiteral("Questions about these terms are welcome at %1.").arg(supportAddress())},
    };
}

// Follows the layout of termsOfService(), with the title first and the contact section last.
// Section 10 points to the "Last updated" date at the top, so that label has to stay in the first
// entry, and the date is edited by hand whenever the wording changes. The statements describe how
// the service behaves, for instance that PINs are stored as salted hashes and that deleted
// accounts are cleared within 30 days, so a change in that behaviour calls for a change here too.
QList<Section> privacyPolicy()
{
    // Only the last body goes through arg(). A "%1" written in another section would be shown as
    // it stands, and if the one in the contact section were lost, the address would not appear and
    // Qt would log a warning.
    return {
        {QStringLiteral("Privacy Policy"), QStringLiteral("Last updated: September 19, 2026")},
        {QStringLiteral("1. Introduction"),
         QStringLiteral("Tavrine is committed to your privacy. A VPN asks for your trust, and we keep what we "
                        "know about you to the minimum the service needs.\n\n"
                        "This policy covers the Tavrine VPN application and the services related to it: the "
                        "account, the device list and the server locations.")},
        {QStringLiteral("2. Information We Collect"),
         QStringLiteral("Account information. When you create an account we store an account identifier and a "
                        "hash of your PIN. We do not ask for your name, e-mail address or telephone number to "
                        "sign up.\n\n"
                        "Device information. For each device linked to your account we keep a device identifier "
                        "and a hash of the device's hardware fingerprint, with the account record. We never sell "
                        "them.\n\n"
                        "Connection data. We do not log your traffic, your browsing history, your DNS queries, "
                        "the contents of your connections or your IP addresses.\n\n"
                        "Usage data. We keep anonymised, aggregate counts, such as the number of accounts, of "
                        "devices and of servers in use.")},
        {QStringLiteral("3. How We Use Your Information"),
         QStringLiteral("We use the information above only to:\n\n"
                        "• provide and run the service\n"
                        "• authenticate your account and keep to its device limit\n"
                        "• detect and prevent fraud and abuse\n"
                        "• improve the application\n"
                        "• meet our legal obligations")},
        {QStringLiteral("4. Information Sharing"),
         QStringLiteral("We do not sell, trade or rent your personal data.\n\n"
                        "We share it only with your consent, when the law obliges us to, to protect the rights "
                        "and safety of Tavrine and its users, or with companies that help us run the service, "
                        "who are bound by data protection agreements.")},
        {QStringLiteral("5. Data Retention"),
         QStringLiteral("We keep your account data while your account is active. When the account is deleted, "
                        "its data is removed within 30 days.\n\n"
                        "Anonymised aggregate figures, which no longer relate to you, may be kept "
                        "indefinitely.")},
        {QStringLiteral("6. Data Security"),
         QStringLiteral("Data travels between the application and our servers encrypted with TLS. PINs are stored "
                        "only as hashes, each with its own salt. Signed-in devices prove who they are with "
                        "tokens, and our systems are audited regularly.\n\n"
                        "No system is perfectly secure, and we cannot guarantee absolute security.")},
        {QStringLiteral("7. Your Rights"),
         QStringLiteral("You may ask to see the data we hold about you and have it corrected. You may have "
                        "your account and its data deleted, opt out of any collection that the service does not need, "
                        "and withdraw a consent you have given.")},
        {QStringLiteral("8. Children's Privacy"),
         QStringLiteral("Tavrine VPN is not meant for children under 13, and we do not knowingly collect data "
                        "from them. If you believe a child has given us data, contact us and we will delete "
                        "it.")},
        {QStringLiteral("9. International Data Transfers"),
         QStringLiteral("Your data may be processed in countries other than your own. Wherever it is processed, "
                        "we protect it with appropriate safeguards.")},
        {QStringLiteral("10. Changes to This Policy"),
         QStringLiteral("We may update this policy. We will announce changes in the application or by e-mail, and "
                        "the \"Last updated\" date at the top shows when it was last revised.")},
        {QStringLiteral("11. Contact Us"),
         QStringLiteral("Questions about this policy, and requests about your data, go to %1.").arg(supportAddress())},
    };
}

// Looks at the first character alone, not at the whole number or the dot: "10. Termination" passes
// on its "1", "Privacy Policy" fails on its "P", and a heading with a space before its number
// would fail too. A new unnumbered heading must therefore not begin with a digit.
bool isNumberedHeading(QStringView heading)
{
    // front() may not be called on an empty view, so this check has to come first; a null string
    // counts as empty and is not numbered.
    if (heading.isEmpty())
        return false;
    // QChar::isDigit() would be wider than the range below, since it also accepts the decimal
    // digits of other scripts.
    const QChar first = heading.front();
    // Only the ASCII digits: a heading's number is written with them.
    return first >= u'0' && first <= u'9';
}

} // namespace tavrine::legal
