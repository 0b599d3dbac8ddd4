#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tarvek {

// What the channel information entry of a WDQ header tells of one channel: the
// recording software shows a sample as m_fScale × counts + m_fOffset, in m_strUnits.
struct CChannelInfo {
    double m_fScale = 1;
    double m_fOffset = 0;
    std::string m_strUnits; // empty when the entry gives none
};

// Bytes of a channel entry, and where its fields lie in it.
inline constexpr std::size_t kChannelEntryBytes = 36;
inline constexpr std::size_t kEntryScale = 8;
inline constexpr std::size_t kEntryOffset = 16;
inline constexpr std::size_t kEntryUnits = 24;
inline constexpr std::size_t kEntryUnitsBytes = 6;

// The unit tag of an entry as C3D text: cut at its first NUL, trailing blanks dropped, the
// logger's code-page degree and micro signs spelt "deg" and "u", and any other byte
// outside printable ASCII "?".
std::string MapUnitTag(const std::uint8_t* pTag, std::size_t nBytes);

} // namespace tarvek
