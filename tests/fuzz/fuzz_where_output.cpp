// The output of Windows' `where`, read for the first path it lists. The first input byte is
// the command's exit code, the rest its output.

#include "platform/windows_commands.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const auto output = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    (void)tavrine::platform::windows_commands::firstPathFromWhere(int(data[0]), output);
    return 0;
}
