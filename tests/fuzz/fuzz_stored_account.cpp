// The account record read back from the preferences, where anything may have been written.
// Its reader may refuse with any exception (the caller then forgets the record); only memory
// and undefined-behaviour faults count.

#include "services/account/user_account.h"

#include <cstddef>
#include <cstdint>
#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const auto json = nlohmann::ordered_json::parse(data, data + size, nullptr, false);
    if (json.is_discarded())
        return 0;
    try {
        const auto account = tavrine::UserAccount::fromJson(json);
        (void)tavrine::UserAccount::fromJson(account.toJson()); // what is written back reads again
    } catch (const std::exception &) {
    }
    return 0;
}
