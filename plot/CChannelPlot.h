#pragma once

#include "c3d/CC3dReader.h"
#include "plot/CMinMaxPyramid.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace tarvek {

// What the channel pane draws of a C3D file: the names of its analog channels and points,
// the min/max pyramid of each channel's calibrated values and of each point's X, Y and Z
// (the frames where the point is invalid left out), and the events. The memory it keeps
// has a bound whatever the file's size: files within it keep every value, longer ones
// buckets of as many samples as the bound asks.
//
// The series of a plot are numbered: the analog channels first, then X, Y and Z of each
// point. A channel's samples are counted in instants, a point's in frames.
class CChannelPlot {
public:
    struct SChannel {
        std::string m_strLabel;
        std::string m_strDescription;
        std::string m_strUnits;
        CMinMaxPyramid m_pyramid;
    };
    struct SPoint {
        std::string m_strLabel;
        std::string m_strDescription;
        std::array<CMinMaxPyramid, 3> m_axes;
    };

    static constexpr std::uint64_t kBudgetBytes = std::uint64_t{64} << 20;

    // Reads the whole file in one pass. bCancel is looked at between chunks; a cancelled
    // read leaves the plot incomplete. Returns why the file could not be read, or an
    // empty text.
    std::string Read(CFile& file, const std::atomic<bool>& bCancel,
                     std::uint64_t nBudgetBytes = kBudgetBytes);

    // Seconds of analog sample position fSample, and back.
    double GetTime(double fSample) const { return m_fStart + fSample / m_fRate; }
    double GetSample(double fTime) const { return (fTime - m_fStart) * m_fRate; }
    double GetEnd() const;
    std::size_t GetBytes() const;

    std::size_t GetSeriesCount() const { return m_channels.size() + 3 * m_points.size(); }
    bool IsPointSeries(std::size_t nSeries) const { return nSeries >= m_channels.size(); }
    const CMinMaxPyramid& GetPyramid(std::size_t nSeries) const;
    CMinMaxPyramid& GetPyramid(std::size_t nSeries);
    // Samples per second of a series: the analog rate or the frame rate.
    double GetRate(std::size_t nSeries) const { return IsPointSeries(nSeries) ? m_fFrameRate : m_fRate; }

    // The rows the pane shows: each channel, then each point with its three series.
    std::size_t GetStripCount() const { return m_channels.size() + m_points.size(); }
    std::vector<std::size_t> GetStripSeries(std::size_t nStrip) const;

    std::vector<SChannel> m_channels;
    std::vector<SPoint> m_points;
    std::string m_strPointUnits;
    std::vector<CC3dReader::SEvent> m_events;
    // What the reader read past in the file.
    std::vector<std::string> m_warnings;
    // Analog samples and frames per second.
    double m_fRate = 1;
    double m_fFrameRate = 1;
    double m_fStart = 0;
    std::uint64_t m_nSamples = 0; // of each channel
    std::uint64_t m_nFrames = 0;
    // Where the frames lie and how they are decoded, to read stretches of them later.
    CC3dDataSection m_data;
    // Drawn from part of the file while the rest is still read: coarse buckets, the
    // stretches not yet read sketched from samples of them. m_fDone is the part read.
    bool m_bProvisional = false;
    double m_fDone = 1;
};

} // namespace tarvek
