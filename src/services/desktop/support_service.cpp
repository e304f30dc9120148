/*
 * Builds percent-encoded "mailto:" links and passes them, or the log folder's URL, to one
 * launcher. Mail goes through open(), which checks the link and has a fallback; the folder goes
 * straight to launch(). The launcher is the only state and is shared by the whole process.
 */
#include "services/desktop/support_service.h"

#include "services/logging/app_log.h"
#include "services/logging/log_categories.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>

namespace tavrine {

namespace {

// Empty until setOpener() fills it, and launch() takes an empty one to mean QDesktopServices.
SupportService::Opener &currentOpener()
{
    static SupportService::Opener opener;
    return opener;
}

// Only ASCII can match: the bytes of a multi-byte UTF-8 character are 0x80 or above, so each of
// them is escaped.
bool isUnreservedInUriComponent(char byte)
{
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9')
           || QByteArrayView("-_.!~*'()").contains(byte);
}

} // namespace

// Works on UTF-8 bytes, not characters: "é" is C3 A9 and becomes "%C3%A9".
QString SupportService::encodeUriComponent(QStringView text)
{
    static constexpr char kHexDigits[] = "0123456789ABCDEF";
    QString encoded;
    for (const char byte : text.toUtf8()) {
        if (isUnreservedInUriComponent(byte)) {
            encoded += QLatin1Char(byte);
            continue;
        }
        // Unsigned first: where char is signed, a byte such as 0xC3 is negative and would index
        // outside the digits. Here 0xC3 >> 4 is 12 ("C") and 0xC3 & 0x0F is 3.
        const auto value = static_cast<unsigned char>(byte);
        encoded += QLatin1Char('%');
        encoded += QLatin1Char(kHexDigits[value >> 4]);
        encoded += QLatin1Char(kHexDigits[value & 0x0F]);
    }
    return encoded;
}

QString SupportService::bareMailLink()
{
    return QStringLiteral("mailto:") + build::kSupportEmail.toString();
}

// Encoding each part keeps an "&" or "#" in the text from ending the body early, and turns a line
// break into %0A.
QString SupportService::mailLink(QStringView subject, QStringView body)
{
    return bareMailLink() + QStringLiteral("?subject=") + encodeUriComponent(subject) + QStringLiteral("&body=")
           + encodeUriComponent(body);
}

QString SupportService::bugReportSubject()
{
    return QCoreApplication::translate("SupportMail", "Tavrine VPN — Bug report");
}

QString SupportService::suggestionSubject()
{
    return QCoreApplication::translate("SupportMail", "Tavrine VPN — Suggestion");
}

// The blank line is added outside the translated text, so it is the same in every language.
QString SupportService::suggestionBody()
{
    return QCoreApplication::translate("SupportMail", "Your suggestion:") + QStringLiteral("\n\n");
}

// Both paths go into one arg() call, so a "%2" that happens to be in the first path is not taken
// for the second placeholder.
QString SupportService::bugReportBody()
{
    //: A mail's body for the user to fill in; %1 and %2 are the two log files to attach.
    return QCoreApplication::translate("SupportMail", "Describe the bug:\n\n\nSteps to reproduce:\n\n\nDevice / app "
                                                      "version: \n\nLogs to attach (they hold no passwords, PINs or "
                                                      "keys):\n%1\n%2\n")
        .arg(QDir::toNativeSeparators(app_log::filePath()), QDir::toNativeSeparators(app_log::tunnelClientLogCopyPath()));
}

bool SupportService::reportBug(const QString &clientLog)
{
    // The mail names the copy of the tunnel client's log: it must be there and up to date.
    app_log::writeTunnelClientLogCopy(clientLog);
    return open(mailLink(bugReportSubject(), bugReportBody()));
}

bool SupportService::openLogFolder(const QString &clientLog)
{
    // The folder has to exist before the copy is written and before the file manager is sent
    // there.
    const auto folder = app_log::folder();
    QDir().mkpath(folder);
    app_log::writeTunnelClientLogCopy(clientLog);
    return launch(QUrl::fromLocalFile(folder));
}

bool SupportService::sendSuggestion()
{
    return open(mailLink(suggestionSubject(), suggestionBody()));
}

void SupportService::setOpener(Opener opener)
{
    currentOpener() = std::move(opener);
}

// An exception from the launcher counts as a refusal, so open() still goes on to the plain link.
bool SupportService::launch(const QUrl &url)
{
    try {
        const auto &opener = currentOpener();
        return opener ? opener(url) : QDesktopServices::openUrl(url);
    } catch (...) {
        return false;
    }
}

bool SupportService::open(const QString &link)
{
    // TolerantMode would quietly re-encode a broken link; a bad one is refused instead.
    const QUrl url(link, QUrl::StrictMode);
    if (!url.isValid())
        return false;
    if (launch(url))
        return true;
    // Some mail programs refuse links with a subject or body; a plain message still reaches us.
    qCDebug(lcApp).noquote() << QStringLiteral("The mail program refused the prepared message; opening a plain one");
    return launch(QUrl(bareMailLink(), QUrl::StrictMode));
}

} // namespace tavrine
