#pragma once

#include "c3d/CC3dReader.h"
#include "plot/CMinMaxPyramid.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace tarvek {

// What the channel pane draws of a C3D file: each analog channel's names and the min/max
// pyramid of its calibrated values, and the events. The memory it keeps has a bound
// whatever the file's size: recordings within it keep every value, longer ones buckets
// of as many samples as the bound asks.
class CChannelPlot {
public:
    struct SChannel {
        std::string m_strLabel;
        std::string m_strDescription;
        std::string m_strUnits;
        CMinMaxPyramid m_pyramid;
    };

    static constexpr std::uint64_t kBudgetBytes = std::uint64_t{64} << 20;

    // Reads the whole file in one pass. bCancel is looked at between chunks; a cancelled
    // read leaves the plot incomplete. Returns why the file could not be read, or an
    // empty text.
    std::string Read(CFile& file, const std::atomic<bool>& bCancel,
                     std::uint64_t nBudgetBytes = kBudgetBytes);

    // Seconds of sample position fSample, and back.
    double GetTime(double fSample) const { return m_fStart + fSample / m_fRate; }
    double GetSample(double fTime) const { return (fTime - m_fStart) * m_fRate; }
    double GetEnd() const { return GetTime(static_cast<double>(m_nSamples)); }
    std::size_t GetBytes() const;

    std::vector<SChannel> m_channels;
    std::vector<CC3dReader::SEvent> m_events;
    // What the reader read past in the file.
    std::vector<std::string> m_warnings;
    double m_fRate = 1;
    double m_fStart = 0;
    std::uint64_t m_nSamples = 0; // of each channel
};

} // namespace tarvek
