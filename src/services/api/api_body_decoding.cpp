/*
 * Picks a charset from a Content-Type value and decodes body bytes with it. bodyCharset never
 * rejects a header: what it does not recognise ends as ISO-8859-1. decodeBody is the step that
 * throws, and only for UTF-8 and US-ASCII, since ISO-8859-1 has no invalid bytes.
 */
#include "services/api/api_body_decoding.h"

#include "services/api/api_exception.h"

#include <QList>
#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <string_view>

namespace tavrine {

namespace {

// The names and aliases of the IANA character-set registry, in lower case.
constexpr std::array<std::string_view, 2> kUtf8Names{"utf-8", "csutf8"};
constexpr std::array<std::string_view, 9> kLatin1Names{
    "iso-8859-1", "iso_8859-1:1987", "iso-ir-100", "iso_8859-1", "latin1", "l1", "ibm819", "cp819", "csisolatin1"};
constexpr std::array<std::string_view, 10> kAsciiNames{
    "us-ascii", "iso-ir-6", "ansi_x3.4-1968", "ansi_x3.4-1986", "iso_646.irv:1991",
    "iso646-us", "us", "ibm367", "cp367", "csascii"};

// The comparison is exact, so `name` must already be in lower case, as the lists are.
template <std::size_t N>
bool isOneOf(const QByteArray &name, const std::array<std::string_view, N> &names)
{
    const std::string_view wanted(name.constData(), size_t(name.size()));
    return std::find(names.begin(), names.end(), wanted) != names.end();
}

QByteArray unquoted(QByteArray value)
{
    value = value.trimmed();
    // A lone quote both starts and ends the value; the length check keeps it from being taken for
    // a pair.
    if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
        value = value.mid(1, value.size() - 2);
    return value;
}

} // namespace

BodyCharset bodyCharset(const std::optional<QByteArray> &contentType)
{
    if (!contentType)
        return BodyCharset::Latin1;
    const QList<QByteArray> parts = contentType->split(';');
    // split() gives at least one part even for an empty header, so constFirst() has something to
    // read.
    const QByteArray mediaType = parts.constFirst().trimmed().toLower();
    std::optional<QByteArray> charset;
    // The first charset parameter wins. For `text/html; Charset="UTF-8"`, part 1 splits at "=",
    // its name becomes "charset" and its value, without quotes and in lower case, "utf-8".
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray parameter = parts.at(i);
        const auto equals = parameter.indexOf('=');
        if (equals < 0)
            continue;
        if (parameter.first(equals).trimmed().toLower() == "charset") {
            charset = unquoted(parameter.mid(equals + 1)).toLower();
            break;
        }
    }
    // Only an absent parameter gets this default; `application/json; charset=` has an empty name
    // and ends as Latin1.
    if (!charset)
        return mediaType == "application/json" ? BodyCharset::Utf8 : BodyCharset::Latin1;
    if (isOneOf(*charset, kUtf8Names))
        return BodyCharset::Utf8;
    if (isOneOf(*charset, kAsciiNames))
        return BodyCharset::Ascii;
    return BodyCharset::Latin1; // its own names, and every charset this client does not decode
}

QString decodeBody(const QByteArray &body, BodyCharset charset)
{
    switch (charset) {
    case BodyCharset::Utf8: {
        // Stateless: a sequence cut off at the end is an error, not something kept for later.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        // decode() does its work on conversion to QString, so the result needs that type here;
        // with `auto`, hasError() would be asked before anything was decoded.
        QString text = decoder.decode(body);
        if (decoder.hasError())
            throw ApiFormatError("the response body is not valid UTF-8");
        return text;
    }
    case BodyCharset::Ascii:
        // Where char is signed, 0xE9 is negative and would pass the comparison without the cast.
        if (std::any_of(body.begin(), body.end(), [](char byte) { return static_cast<unsigned char>(byte) > 0x7f; }))
            throw ApiFormatError("the response body is not valid US-ASCII");
        return QString::fromLatin1(body);
    case BodyCharset::Latin1:
        break;
    }
    return QString::fromLatin1(body); // every byte is a character in ISO-8859-1
}

} // namespace tavrine
