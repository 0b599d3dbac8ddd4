/*
 * Holds a plot as series of CMinMaxPyramid: one per analog channel first, then three axes per
 * point. Read fills them through CChannelPlotReader step by step, checking the cancel flag between
 * steps and handing it to Finish. Strips group series as one per channel and then one per point's
 * three axes.
 */
#include "plot/CChannelPlot.h"

#include "plot/CChannelPlotReader.h"

namespace tarvek {

std::string CChannelPlot::Read(CFile& file, const std::atomic<bool>& bCancel, std::uint64_t nBudgetBytes)
{
    CChannelPlotReader reader(file, nBudgetBytes);
    std::string strError = reader.Open();
    const auto bContinue = [&] { return !bCancel.load(std::memory_order_relaxed); };
    while (strError.empty() && !reader.IsDone() && bContinue())
        strError = reader.ReadNext();
    // A cancelled read is waited for by whoever cancelled it, and its plot is not shown.
    if (!strError.empty() || !bContinue())
        return strError;
    return reader.Finish(*this, bContinue);
}

// With points only, the end follows from frames and frame rate: start 2 s, 300 frames at 100 Hz
// end at 5 s.
double CChannelPlot::GetEnd() const
{
    if (m_channels.empty() && !m_points.empty())
        return m_fStart + static_cast<double>(m_nFrames) / m_fFrameRate;
    return GetTime(static_cast<double>(m_nSamples));
}

const CMinMaxPyramid& CChannelPlot::GetPyramid(std::size_t nSeries) const
{
    if (nSeries < m_channels.size())
        return m_channels[nSeries].m_pyramid;
    // With 4 channels, series 7 is axis 0 of point 1, as 3 / 3 = 1 and 3 % 3 = 0.
    const std::size_t nAxis = nSeries - m_channels.size();
    return m_points[nAxis / 3].m_axes[nAxis % 3];
}

CMinMaxPyramid& CChannelPlot::GetPyramid(std::size_t nSeries)
{
    return const_cast<CMinMaxPyramid&>(static_cast<const CChannelPlot&>(*this).GetPyramid(nSeries));
}

std::vector<std::size_t> CChannelPlot::GetStripSeries(std::size_t nStrip) const
{
    if (nStrip < m_channels.size())
        return {nStrip};
    // With 4 channels, strip 5 holds series 7, 8 and 9.
    const std::size_t nFirst = m_channels.size() + 3 * (nStrip - m_channels.size());
    return {nFirst, nFirst + 1, nFirst + 2};
}

std::size_t CChannelPlot::GetBytes() const
{
    std::size_t nBytes = 0;
    // Sums the bytes of every series' pyramid, channels and point axes alike.
    for (std::size_t s = 0; s < GetSeriesCount(); ++s)
        nBytes += GetPyramid(s).GetBytes();
    return nBytes;
}

} // namespace tarvek
