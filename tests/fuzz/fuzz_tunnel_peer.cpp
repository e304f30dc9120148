// The tunnel client's configuration file, read for its peer addresses before routing and
// blocking.

#include "services/tunnel/tunnel_peer.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    (void)tavrine::tunnelPeerAddresses(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    return 0;
}
