#pragma once

// Turns a response body into text by the charset its Content-Type names, strictly: bytes that
// are invalid in that charset fail instead of becoming replacement characters.

#include <QByteArray>
#include <QString>

#include <optional>

namespace tavrine {

enum class BodyCharset { Utf8, Latin1, Ascii };

// The charset for a response whose Content-Type header is `contentType` (nothing: no header).
// "application/json" without a charset parameter is UTF-8; a charset parameter naming UTF-8,
// ISO-8859-1 or US-ASCII by any registered name selects it; everything else is ISO-8859-1.
BodyCharset bodyCharset(const std::optional<QByteArray> &contentType);

// Throws ApiFormatError when `body` holds bytes that are invalid in `charset`.
QString decodeBody(const QByteArray &body, BodyCharset charset);

} // namespace tavrine
