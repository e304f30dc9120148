#pragma once

#include <nlohmann/json.hpp>

namespace tavrine::sandbox {

// The sandbox's exit locations, as the server list endpoints send them. Deliberately other
// cities than the client's built-in list, so a screen shows at a glance which one it holds.
nlohmann::ordered_json sandboxCatalogue();

} // namespace tavrine::sandbox
