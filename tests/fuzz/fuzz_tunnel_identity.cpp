// The tunnel client's configuration file, checked for an identity before each start.

#include "services/tunnel/tunnel_identity.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    (void)tavrine::holdsPrivateKey(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    return 0;
}
