#pragma once

// One filter of filter_plan.h in the form the engine takes (FWPM_FILTER0), with everything its
// pointers point at owned here. Lives only as long as the call that adds it.

#include "platform/windows/wfp/filter_plan.h"

#include <winsock2.h>
#include <windows.h>
#include <fwpmu.h>

#include <deque>
#include <string>
#include <vector>

namespace tavrine::platform::wfp {

// The engine's identifiers of our layers and fields (mingw-w64's fwpmu.h declares the
// functions but not these constants; values from the Windows SDK's fwpmu.h).
GUID layerKey(Layer layer);
GUID fieldKey(Field field);

class EngineFilter
{
public:
    // `key`: the filter's own key, or null to let the engine make one.
    EngineFilter(const Filter &filter, const GUID &provider, const GUID &sublayer, const GUID *key);
    EngineFilter(const EngineFilter &) = delete;
    EngineFilter &operator=(const EngineFilter &) = delete;

    const FWPM_FILTER0 &get() const { return m_filter; }

private:
    FWP_CONDITION_VALUE0 engineValue(const Value &value);

    FWPM_FILTER0 m_filter{};
    GUID m_provider;
    std::wstring m_name;
    std::vector<FWPM_FILTER_CONDITION0> m_conditions;
    // What the condition values point at; a deque keeps its elements where they are.
    std::deque<UINT64> m_uint64s;
    std::deque<FWP_BYTE_ARRAY16> m_arrays;
    std::deque<FWP_V4_ADDR_AND_MASK> m_v4Masks;
    std::deque<FWP_V6_ADDR_AND_MASK> m_v6Masks;
    std::deque<FWP_RANGE0> m_ranges;
    std::deque<std::vector<UINT8>> m_blobData;
    std::deque<FWP_BYTE_BLOB> m_blobs;
};

} // namespace tavrine::platform::wfp
