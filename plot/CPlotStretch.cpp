/*
 * Reads a stretch of a file's frames again, chunk by chunk, into a CPyramidBuilder that keeps only
 * the requested series. The stretch is clamped to the file first, and channels with infinite
 * calibrated extremes are recalibrated at the end.
 */
#include "plot/CPlotStretch.h"

#include "c3d/CC3dReader.h"
#include "plot/CPyramidBuilder.h"

#include <algorithm>

namespace tarvek {

std::string CPlotStretch::Read(CFile& file, const CC3dDataSection& data, const SRequest& request,
                               const std::function<bool()>& bContinue)
{
    m_request = request;
    // Missing entries are padded with false, so Has is false for them.
    m_request.m_series.resize(data.m_nChannels + 3 * data.m_nPoints, false);
    m_nChannels = data.m_nChannels;
    m_nSamplesPerFrame = data.m_nSamplesPerFrame;
    const std::uint64_t nFirst = std::min(request.m_nFirstFrame, data.m_nFrames);
    // The request is clamped to the file. With 1000 frames, a first frame of 990 and 50 asked for,
    // 10 are read; a first frame past the end reads none.
    const std::uint64_t nFrames = std::min(request.m_nFrames, data.m_nFrames - nFirst);
    m_request.m_nFirstFrame = nFirst;
    m_request.m_nFrames = nFrames;
    CPyramidBuilder builder(data, request.m_nAnalogBucket, request.m_nPointBucket, m_request.m_series);
    builder.Reserve(nFrames);
    const std::size_t nFrameBytes = data.GetFrameBytes();
    const std::size_t nChunk =
        nFrameBytes == 0 ? 1 : std::max<std::size_t>(1, CC3dReader::kChunkBytes / nFrameBytes);
    CC3dFrames frames;
    for (std::uint64_t f = 0; f < nFrames && nFrameBytes > 0; f += nChunk) {
        const auto nCount = static_cast<std::size_t>(std::min<std::uint64_t>(nChunk, nFrames - f));
        std::string strError = data.Read(file, nFirst + f, nCount, frames, /*nParts=*/0);
        if (!strError.empty())
            return strError;
        builder.Add(frames);
        if (!bContinue()) {
            // A stopped stretch marks every series as absent, so Has reports none of them.
            m_request.m_series.assign(m_request.m_series.size(), false);
            return {};
        }
    }
    builder.Finish();
    std::string strError = builder.Recalibrate(file, nFirst, nFrames, bContinue);
    m_pyramids = std::move(builder.GetPyramids());
    return strError;
}

std::size_t CPlotStretch::GetBytes() const
{
    std::size_t nBytes = 0;
    for (const CMinMaxPyramid& pyramid : m_pyramids)
        nBytes += pyramid.GetBytes();
    return nBytes;
}

} // namespace tarvek
