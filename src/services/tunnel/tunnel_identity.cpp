/*
 * Parses the client's configuration as JSON and checks it for a usable private key.
 */
#include "services/tunnel/tunnel_identity.h"

#include <nlohmann/json.hpp>

namespace tavrine {

bool holdsPrivateKey(const QByteArray &fileContents)
{
    // The last argument turns parse exceptions off; bad JSON comes back as a discarded value
    // instead.
    const auto document =
        nlohmann::json::parse(fileContents.constBegin(), fileContents.constEnd(), nullptr, false);
    if (document.is_discarded() || !document.is_object())
        return false;
    const auto account = document.find("account");
    const auto &identity = (account != document.end() && !account->is_null()) ? *account : document;
    if (!identity.is_object())
        return false;
    const auto key = identity.find("private_key");
    // The type is checked first because get_ref() throws on a mismatch.
    return key != identity.end() && key->is_string() && !key->get_ref<const std::string &>().empty();
}

} // namespace tavrine
