// A backend response as the client reads it: the Content-Type picks the charset, the body is
// decoded strictly, parsed as JSON and read into every record the backend sends. The input's
// first line is the Content-Type header (absent when the line is empty), the rest the body.
// Only the client's own failures may come out; any other exception is a fault.

#include "services/api/api_exception.h"
#include "services/api/api_records.h"
#include "services/api/api_service.h"

#include <cstddef>
#include <cstdint>

using namespace tavrine;

namespace {

template <typename Record>
void readEach(const Json &list)
{
    for (const Json &element : list) {
        try {
            (void)Record::fromJson(element);
        } catch (const ApiFormatError &) {
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype lineEnd = input.indexOf('\n');
    ApiResponse response;
    response.statusCode = 200;
    const QByteArray contentType = lineEnd < 0 ? QByteArray() : input.first(lineEnd);
    if (!contentType.isEmpty())
        response.headers.append({"Content-Type", contentType});
    response.body = lineEnd < 0 ? input : input.mid(lineEnd + 1);

    try {
        const Json object = ApiService::handleResponse(response);
        try {
            (void)AccountInfo::fromJson(object);
        } catch (const ApiFormatError &) {
        }
        try {
            (void)IssuedSignIn::fromJson(object);
        } catch (const ApiFormatError &) {
        }
    } catch (const ApiFormatError &) {
    }
    try {
        const Json list = ApiService::handleListResponse(response);
        readEach<DeviceInfoData>(list);
        readEach<ServerData>(list);
    } catch (const ApiFormatError &) {
    }
    return 0;
}
