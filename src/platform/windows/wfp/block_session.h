#pragma once

// Our filters in the Windows Filtering Platform, put up, replaced and removed through the
// engine's calls (system_calls.h): the kill switch's block, and the blocks that stand in for
// unreachable routes. Plain C++ without Qt; firewall_windows.cpp and routes_windows.cpp turn
// the app's values into these and the texts back into the app's.
//
// Everything is persistent (it outlives the app, so a crash keeps the block: fail closed) and
// belongs to our provider; each change is one transaction, all of it or nothing. The kill
// switch and the unreachable routes have a sublayer each, so lifting one leaves the other.
//
// Failures come back as texts for the user (empty on success).

#include "platform/windows/ip_prefix.h"
#include "platform/windows/wfp/system_calls.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tavrine::platform::wfp {

// Ours alone.
inline constexpr GUID kProvider = {0x5d0f6c2e, 0x4b8a, 0x4f3e, {0x9a, 0x51, 0x2c, 0x7e, 0x13, 0x64, 0xa0, 0x8b}};
inline constexpr GUID kKillSwitchSublayer = {0x8e2b7a14, 0x61d3, 0x4c0f, {0xb7, 0x25, 0x9f, 0x40, 0x6e, 0x3c, 0x52, 0xd1}};
inline constexpr GUID kUnreachableSublayer = {0x3f9c1d62, 0x7a4e, 0x4b15, {0x8d, 0x03, 0x6e, 0x2a, 0x91, 0xc4, 0x57, 0xbe}};

struct BlockRequest
{
    // The tunnel's adapter by its LUID-based name ("ethernet_32769"), once it is known.
    std::optional<std::wstring> tunnelAdapter;
    // The tunnel client's executable; empty when no client is let out.
    std::wstring clientExecutable;
    std::vector<std::uint32_t> peersV4; // host order
    std::vector<std::array<std::uint8_t, 16>> peersV6;
};

// Puts up the kill switch's block, or replaces the one in place (also one an earlier run left).
// Refused, with the block in place left as it is, when the named tunnel adapter does not exist
// or the engine cannot tell the client's app ID: a block without either would let through less
// than asked and still "succeed".
std::wstring putUpBlock(SystemCalls &system, const BlockRequest &request);

// Removes the kill switch's filters and its sublayer; nothing to remove is success.
std::wstring liftBlock(SystemCalls &system);

// Removes everything of ours: both sublayers with their filters, and the provider (the
// uninstaller's last word). Nothing to remove is success.
std::wstring removeEverything(SystemCalls &system);

// Whether the kill switch's block stands; nothing when the engine cannot be asked.
std::optional<bool> blockInPlace(SystemCalls &system);

enum class RouteBlockChange { done, unchanged, failed };

struct RouteBlockResult
{
    RouteBlockChange change = RouteBlockChange::failed;
    std::wstring error;
};

// Blocks traffic to `prefix` as an unreachable route would, the more specific of `routes` (the
// family's routing table now) excepted. Unchanged when this prefix is blocked already.
RouteBlockResult addUnreachable(SystemCalls &system, const win32::IpPrefix &prefix, const std::vector<win32::IpPrefix> &routes);

// Removes that block; unchanged when there is none.
RouteBlockResult removeUnreachable(SystemCalls &system, const win32::IpPrefix &prefix);

// The key of filter number `ordinal` of the block of `prefix`: the same in every run, so a
// later run removes exactly that block.
GUID unreachableFilterKey(const win32::IpPrefix &prefix, std::uint16_t ordinal);

} // namespace tavrine::platform::wfp
