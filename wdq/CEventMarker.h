#pragma once

#include <cstdint>
#include <string>

namespace tarvek {

// A marker the operator set while recording ("begin test", "heel strike").
struct CEventMarker {
    std::uint32_t m_nInstant = 0; // sample instant, counted from the first
    std::string m_strComment;     // empty when the marker has none
};

} // namespace tarvek
