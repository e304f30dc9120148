#include "services/logging/log_scrubber.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <functional>

namespace tavrine {

namespace {

const QString kHidden = QStringLiteral("[hidden]");

// Every match of `pattern` for which `isSecret` holds is replaced by what `replace` makes of it.
QString replaceMatches(const QString &text, const QRegularExpression &pattern,
                       const std::function<bool(const QRegularExpressionMatch &)> &isSecret,
                       const std::function<QString(const QRegularExpressionMatch &)> &replace)
{
    QString result;
    qsizetype copiedUpTo = 0;
    auto matches = pattern.globalMatch(text);
    while (matches.hasNext()) {
        const auto match = matches.next();
        if (!isSecret(match))
            continue;
        result += QStringView(text).mid(copiedUpTo, match.capturedStart() - copiedUpTo);
        result += replace(match);
        copiedUpTo = match.capturedEnd();
    }
    result += QStringView(text).mid(copiedUpTo);
    return result;
}

bool always(const QRegularExpressionMatch &)
{
    return true;
}

QString hidden(const QRegularExpressionMatch &)
{
    return kHidden;
}

// The part before the secret stays, the secret goes: "pin": "[hidden]", "Bearer [hidden]".
QString keepLabel(const QRegularExpressionMatch &match)
{
    return match.captured(1) + kHidden;
}

// The same inside JSON, where the value stays a string.
QString keepMemberName(const QRegularExpressionMatch &match)
{
    return match.captured(1) + u'"' + kHidden + u'"';
}

// A run of base64 characters is a key when it looks random: letters and digits mixed, and a
// long stretch without "/" (a file path made of letters and slashes is not one).
bool looksLikeBase64Key(const QRegularExpressionMatch &match)
{
    const auto run = match.capturedView(0);
    const bool hasDigit = std::any_of(run.begin(), run.end(), [](QChar c) { return c.isDigit(); });
    const bool hasLetter = std::any_of(run.begin(), run.end(), [](QChar c) { return c.isLetter(); });
    qsizetype longestPiece = 0;
    for (const auto piece : run.split(u'/'))
        longestPiece = std::max(longestPiece, piece.size());
    return hasDigit && hasLetter && longestPiece >= 16;
}

struct Rule
{
    QRegularExpression pattern;
    bool (*isSecret)(const QRegularExpressionMatch &);
    QString (*replace)(const QRegularExpressionMatch &);
};

const std::array<Rule, 6> &rules()
{
    constexpr auto caseless = QRegularExpression::CaseInsensitiveOption;
    static const std::array<Rule, 6> kRules{{
        // PEM blocks: a private key, or a certificate that has no business in a log either.
        {QRegularExpression(QStringLiteral("-----BEGIN [A-Z ]+-----[\\s\\S]*?(-----END [A-Z ]+-----|$)")), always,
         hidden},
        // JSON members whose name says secret: "pin": "1234", "private_key": "...", "jwt_token": ...
        {QRegularExpression(QStringLiteral("(\"[a-z_]*(?:pin|token|password|secret|private_key|api_key)[a-z_]*\"\\s*:\\s*)"
                                           "(?:\"[^\"]*\"|[^\\s,}\\]]+)"),
                            caseless),
         always, keepMemberName},
        // Header and form shapes: "Authorization: Bearer ...", "X-Api-Key: ...", "pin=1234".
        {QRegularExpression(QStringLiteral("(\\b(?:bearer|x-api-key:|pin[=:]|token[=:]|password[=:]|secret[=:]|"
                                           "private_key[=:])\\s*)\\S+"),
                            caseless),
         always, keepLabel},
        // JSON web tokens: base64url parts separated by dots, the first always starting "eyJ".
        {QRegularExpression(QStringLiteral("eyJ[A-Za-z0-9_-]+\\.[A-Za-z0-9_-]+(?:\\.[A-Za-z0-9_-]*)?")), always, hidden},
        // Keys written in hex (the API key is 64 hex digits).
        {QRegularExpression(QStringLiteral("\\b[0-9A-Fa-f]{32,}\\b")), always, hidden},
        // Keys written in base64 (a 32-byte key is 44 characters).
        {QRegularExpression(QStringLiteral("[A-Za-z0-9+/]{40,}={0,2}")), looksLikeBase64Key, hidden},
    }};
    return kRules;
}

} // namespace

QString scrubSecrets(const QString &message)
{
    QString scrubbed = message;
    for (const auto &rule : rules())
        scrubbed = replaceMatches(scrubbed, rule.pattern, rule.isSecret, rule.replace);
    return scrubbed;
}

} // namespace tavrine
