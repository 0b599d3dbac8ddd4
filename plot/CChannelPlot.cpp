#include "plot/CChannelPlot.h"

#include <algorithm>

namespace tarvek {

namespace {

constexpr std::size_t kBlockValues = 16 * 1024;

} // namespace

std::string CChannelPlot::Read(CFile& file, const std::atomic<bool>& bCancel, std::uint64_t nBudgetBytes)
{
    CC3dReader reader(file);
    std::string strError = reader.Open();
    if (!strError.empty())
        return strError;
    m_warnings = reader.GetWarnings();
    m_events = reader.GetEvents();
    m_fRate = reader.GetAnalogRate();
    m_fStart = reader.GetStartTime();
    m_nSamples = reader.GetInstants();
    const std::size_t nChannels = reader.GetChannels().size();
    if (nChannels == 0)
        return {};
    const std::uint64_t nBucket = CMinMaxPyramid::BucketFor(m_nSamples * nChannels, nBudgetBytes);
    for (const CC3dReader::SChannel& channel : reader.GetChannels()) {
        m_channels.push_back(
            {channel.m_strLabel, channel.m_strDescription, channel.m_strUnits, CMinMaxPyramid(nBucket)});
        m_channels.back().m_pyramid.Reserve(m_nSamples);
    }
    strError = reader.ReadAll(
        [&](const CC3dFrames& frames) {
            // Each channel takes its samples of a block small enough to stay in the cache.
            const float* pValues = frames.m_values.data();
            const std::size_t nInstants = frames.GetInstants();
            const std::size_t nBlock = std::max<std::size_t>(1, kBlockValues / nChannels);
            for (std::size_t i = 0; i < nInstants; i += nBlock) {
                const std::size_t nCount = std::min(nBlock, nInstants - i);
                for (std::size_t c = 0; c < nChannels; ++c)
                    m_channels[c].m_pyramid.Add(pValues + i * nChannels + c, nCount, nChannels);
            }
            return !bCancel.load(std::memory_order_relaxed);
        },
        CC3dDataSection::kValues);
    // A cancelled read is waited for by whoever cancelled it, and its plot is not shown.
    if (bCancel.load(std::memory_order_relaxed))
        return strError;
    for (SChannel& channel : m_channels)
        channel.m_pyramid.Finish();
    return strError;
}

std::size_t CChannelPlot::GetBytes() const
{
    std::size_t nBytes = 0;
    for (const SChannel& channel : m_channels)
        nBytes += channel.m_pyramid.GetBytes();
    return nBytes;
}

} // namespace tarvek
