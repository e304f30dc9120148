#pragma once

// "Report a Bug" and "Send a Suggestion": a prepared message to the support address, handed to
// the user's mail program as a "mailto:" link. No mail is sent from here and nothing is kept.
// The bug report says where the logs are; a mail link cannot attach files, so the user does.

#include "build_settings.h"

#include <QString>
#include <QUrl>

#include <functional>

namespace tavrine {

class SupportService
{
public:
    // Hands a link to the platform's launcher; true when a program took it.
    using Opener = std::function<bool(const QUrl &)>;

    // The prepared messages, in the user's language: the reader fills them in.
    static QString bugReportSubject();
    static QString suggestionSubject();
    static QString suggestionBody();
    // The bug report's text: what to describe, then where the logs are to attach.
    static QString bugReportBody();

    // Both return true when a mail program was opened. The launcher answers synchronously.
    // A bug report first replaces the copy of the tunnel client's log in the log folder with
    // `clientLog` (its newest output, TunnelControl::clientLog()).
    static bool reportBug(const QString &clientLog);
    static bool sendSuggestion();
    // Opens the folder of the application's log in the file manager (made first if need be),
    // with `clientLog` as the copy of the tunnel client's log in it; true when the launcher took it.
    static bool openLogFolder(const QString &clientLog);

    // Opens `link`; when the launcher refuses it, opens the bare link to the support address
    // (no subject, no body) instead. False when neither was opened.
    static bool open(const QString &link);

    // "mailto:<support address>?subject=...&body=..." with both parts encoded as URI components.
    static QString mailLink(QStringView subject, QStringView body);
    static QString bareMailLink();

    // Every UTF-8 byte as %XX (upper-case hex) except A-Z a-z 0-9 - _ . ! ~ * ' ( ), like
    // ECMAScript's encodeURIComponent: a space is %20, never "+".
    static QString encodeUriComponent(QStringView text);

    // Tests put a stand-in launcher here; an empty one restores QDesktopServices::openUrl.
    static void setOpener(Opener opener);

private:
    static bool launch(const QUrl &url);
};

} // namespace tavrine
