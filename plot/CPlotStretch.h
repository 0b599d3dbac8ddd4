#pragma once

#include "c3d/CC3dDataSection.h"
#include "plot/CMinMaxPyramid.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tarvek {

// A stretch of a file's frames read again, with the pyramids of some of its series (as
// CChannelPlot numbers them) in finer buckets than the whole file's plot can keep: what
// the pane draws when it is zoomed in too far for the plot's buckets. Its size follows
// from the request, whatever the file's.
class CPlotStretch {
public:
    struct SRequest {
        std::uint64_t m_nFirstFrame = 0;
        std::uint64_t m_nFrames = 0;
        // Powers of two; 1 keeps every value.
        std::uint64_t m_nAnalogBucket = 1;
        std::uint64_t m_nPointBucket = 1;
        // The series wanted.
        std::vector<bool> m_series;

        bool operator==(const SRequest& other) const = default;
    };

    // Reads the stretch of data's frames in file; bContinue is asked between chunks, and
    // a stretch it stopped is incomplete. Returns why the frames could not be read, or an
    // empty text.
    std::string Read(CFile& file, const CC3dDataSection& data, const SRequest& request,
                     const std::function<bool()>& bContinue);

    bool Has(std::size_t nSeries) const
    {
        return nSeries < m_request.m_series.size() && m_request.m_series[nSeries];
    }
    const CMinMaxPyramid& GetPyramid(std::size_t nSeries) const { return m_pyramids[nSeries]; }
    // The number, in the whole file, of the first sample of series nSeries in the stretch.
    std::uint64_t GetFirst(std::size_t nSeries) const
    {
        return nSeries < m_nChannels ? m_request.m_nFirstFrame * m_nSamplesPerFrame : m_request.m_nFirstFrame;
    }
    std::size_t GetBytes() const;

    SRequest m_request;

private:
    std::vector<CMinMaxPyramid> m_pyramids;
    std::size_t m_nChannels = 0;
    std::size_t m_nSamplesPerFrame = 0;
};

} // namespace tarvek
