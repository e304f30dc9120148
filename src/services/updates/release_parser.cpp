#include "services/updates/release_parser.h"

#include <QRegularExpression>

namespace tavrine {

namespace {

// A whole decimal number with an optional sign, nothing around it.
bool parseWholeNumber(const QString &text, qint64 *value)
{
    static const QRegularExpression wholeNumber(QStringLiteral("^[+-]?[0-9]+$"));
    if (!wholeNumber.match(text).hasMatch())
        return false;
    bool ok = false;
    *value = text.toLongLong(&ok);
    return ok;
}

std::optional<QString> firstCapture(const QRegularExpression &expression, const QString &text)
{
    const auto match = expression.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}

} // namespace

std::optional<UpdateInfo> parseRelease(const QString &body, const QString &assetName, const QString &fallbackPage)
{
    static const QRegularExpression tagExpression(QStringLiteral(R"re("tag_name"\s*:\s*"([^"]+)")re"));
    static const QRegularExpression pageExpression(QStringLiteral(R"re("html_url"\s*:\s*"([^"]+)")re"));
    static const QRegularExpression buildPrefix(QStringLiteral("^build-"));

    const auto tag = firstCapture(tagExpression, body);
    if (!tag)
        return std::nullopt;
    QString number = *tag;
    number.remove(buildPrefix);
    qint64 build = 0;
    if (!parseWholeNumber(number, &build))
        return std::nullopt;

    // The address must end with the asset name right before its closing quote, so a checksum
    // file named after the archive is not mistaken for it.
    const QRegularExpression downloadExpression(QStringLiteral(R"("browser_download_url"\s*:\s*"([^"]*)")
                                                + QRegularExpression::escape(assetName) + QStringLiteral(")\""));
    const auto page = firstCapture(pageExpression, body);
    return UpdateInfo(build, page.value_or(fallbackPage), firstCapture(downloadExpression, body));
}

} // namespace tavrine
