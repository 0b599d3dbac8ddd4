#include "engine/CCod.h"

namespace tarvek {

namespace {
constexpr std::uint64_t kChannelEntries = 110;
} // namespace

void CCod::ReadChannelEntries()
{
    // All entries in one read; an entry the file does not hold in full reads as zeros.
    const auto nChannels = static_cast<std::size_t>(m_nChannels);
    std::vector<std::uint8_t> entries(nChannels * kChannelEntryBytes);
    m_srcFile->Seek(kChannelEntries);
    m_srcFile->ReadZeroFilled(entries.data(), entries.size());
    m_channelInfo.clear();
    for (std::size_t c = 0; c < nChannels; ++c) {
        const std::uint8_t* pEntry = entries.data() + c * kChannelEntryBytes;
        m_channelInfo.push_back({GetDouble(pEntry + kEntryScale), GetDouble(pEntry + kEntryOffset),
                                 MapUnitTag(pEntry + kEntryUnits, kEntryUnitsBytes)});
    }
}

} // namespace tarvek
