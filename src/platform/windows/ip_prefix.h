#pragma once

// An address prefix of either family in plain C++ (no Qt, no Windows types), as the Win32 and
// filtering-engine code of the Windows side passes it around: 0.0.0.0/1, fe80::/64.

#include <array>
#include <cstdint>

namespace tavrine::platform::win32 {

struct IpPrefix
{
    bool ipv6 = false;
    // Network byte order; an IPv4 address fills the first four bytes, the rest stay zero.
    std::array<std::uint8_t, 16> address{};
    int length = 0;

    friend bool operator==(const IpPrefix &, const IpPrefix &) = default;

    int maxLength() const { return ipv6 ? 128 : 32; }

    // Whether `other` lies inside this prefix and is longer (more specific) than it.
    bool strictlyContains(const IpPrefix &other) const
    {
        if (other.ipv6 != ipv6 || other.length <= length)
            return false;
        for (int bit = 0; bit < length; ++bit) {
            const std::uint8_t mask = std::uint8_t(0x80 >> (bit % 8));
            if ((address[std::size_t(bit / 8)] & mask) != (other.address[std::size_t(bit / 8)] & mask))
                return false;
        }
        return true;
    }

    // The IPv4 address as one number in host order (what the filtering engine takes).
    std::uint32_t ipv4HostOrder() const
    {
        return (std::uint32_t(address[0]) << 24) | (std::uint32_t(address[1]) << 16) | (std::uint32_t(address[2]) << 8)
            | address[3];
    }
};

} // namespace tavrine::platform::win32
