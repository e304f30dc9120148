// The ISO-8601 reader that every date from the backend and the stored account goes through.

#include "services/api/api_records.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const auto text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto date = tavrine::parseIsoDateTime(text);
    if (date && !date->isValid())
        std::abort(); // a date is handed out only when it is one
    return 0;
}
