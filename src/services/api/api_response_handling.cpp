// How ApiService reads a response that has arrived: its status, then its body decoded and parsed.
// Pure functions of outside bytes, kept apart from the transport (and fuzzed on their own).

#include "services/api/api_body_decoding.h"
#include "services/api/api_exception.h"
#include "services/api/api_service.h"

namespace tavrine {

namespace {

QString decodedBody(const ApiResponse &response)
{
    return decodeBody(response.body, bodyCharset(response.header("Content-Type")));
}

Json parseJson(const QString &text)
{
    try {
        return Json::parse(text.toStdString());
    } catch (const Json::exception &) {
        // Not JSON, or JSON this parser cannot hold (a number beyond a double's range is an
        // out_of_range error, not a parse_error). The parser's text quotes the body: not passed on.
        throw ApiFormatError("the response body is not JSON");
    }
}

} // namespace

std::optional<QByteArray> ApiResponse::header(QByteArrayView name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return std::nullopt;
}

Json ApiService::handleResponse(const ApiResponse &response)
{
    const int status = response.statusCode;
    if (status < 200 || status > 299) {
        switch (status) {
        case 401:
            throw ApiException(QStringLiteral(QT_TRANSLATE_NOOP("ApiMessages", "Invalid credentials")), status);
        case 403:
            throw ApiException(QStringLiteral(QT_TRANSLATE_NOOP("ApiMessages", "Access denied")), status);
        case 404:
            throw ApiException(QStringLiteral(QT_TRANSLATE_NOOP("ApiMessages", "Not found")), status);
        case 429:
            throw ApiException(
                QStringLiteral(QT_TRANSLATE_NOOP("ApiMessages", "Too many requests. Try again later.")), status);
        default:
            throw ApiException(QStringLiteral(QT_TRANSLATE_NOOP("ApiMessages", "Request failed")), status);
        }
    }
    const QString text = decodedBody(response);
    if (text.isEmpty())
        return Json::object();
    Json document = parseJson(text);
    if (!document.is_object())
        throw ApiFormatError("the response body is not a JSON object");
    return document;
}

Json ApiService::handleListResponse(const ApiResponse &response)
{
    const int status = response.statusCode;
    if (status < 200 || status > 299)
        throw ApiException(QStringLiteral(QT_TRANSLATE_NOOP("ApiMessages", "Request failed")), status);
    const QString text = decodedBody(response);
    if (text.isEmpty())
        return Json::array();
    Json document = parseJson(text);
    if (!document.is_array())
        throw ApiFormatError("the response body is not a JSON array");
    return document;
}

} // namespace tavrine
