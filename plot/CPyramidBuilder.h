#pragma once

#include "c3d/CC3dDataSection.h"
#include "plot/CMinMaxPyramid.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tarvek {

class CAnalogLanes;

// Builds the min/max pyramids of a C3D file's series (numbered as CChannelPlot numbers
// them) from frames as they are stored, in one pass. A channel's bucket keeps the least and
// greatest stored sample, and only those two are calibrated: (stored - OFFSET) x factor
// rises or falls with the stored value, so they give the range of the calibrated values
// without computing each of them. The samples of many instants are compared side by side,
// in vector code. Points are decoded, X, Y and Z of a point left out where it is invalid.
class CPyramidBuilder {
public:
    // Keeps the series that keep marks, every series when it is empty; buckets of
    // nAnalogBucket instants and nPointBucket frames, both powers of two.
    CPyramidBuilder(const CC3dDataSection& data, std::uint64_t nAnalogBucket, std::uint64_t nPointBucket,
                    std::vector<bool> keep = {});
    ~CPyramidBuilder();

    // Room for nFrames, so that each finest level is allocated once.
    void Reserve(std::uint64_t nFrames);
    // The next frames in order, as CC3dDataSection::Read leaves them in frames.m_bytes.
    void Add(const CC3dFrames& frames);
    // After the last Add: closes the last buckets and builds the coarser levels.
    void Finish();

    // Channels whose calibrated range of some bucket was not finite: a stored float was
    // infinite, or (stored - OFFSET) x factor overflowed. Such values do not count, so the
    // bucket's true range is not known from its extremes.
    const std::vector<std::size_t>& GetUncalibrated() const { return m_uncalibrated; }
    // After Finish: builds the pyramids of those channels again from the calibrated values
    // of the same frames, [nFirstFrame, nFirstFrame + nFrames) of file. bContinue is asked
    // between chunks.
    std::string Recalibrate(CFile& file, std::uint64_t nFirstFrame, std::uint64_t nFrames,
                            const std::function<bool()>& bContinue);

    bool IsKept(std::size_t nSeries) const { return m_keep.empty() || m_keep[nSeries]; }
    std::uint64_t GetAnalogBucket() const { return m_nAnalogBucket; }
    std::uint64_t GetPointBucket() const { return m_nPointBucket; }
    std::uint64_t GetFrames() const { return m_nFrames; }
    std::vector<CMinMaxPyramid>& GetPyramids() { return m_pyramids; }
    const std::vector<CMinMaxPyramid>& GetPyramids() const { return m_pyramids; }

private:
    void AddAnalog(const std::uint8_t* pBytes, std::size_t nInstants);
    void AddInstant(const std::uint8_t* pBytes);
    void AddPoints(const CC3dFrames& frames);
    void FlushAnalog(std::uint64_t nSamples);
    void FlushPoints(std::uint64_t nFrames);

    CC3dDataSection m_data;
    std::uint64_t m_nAnalogBucket;
    std::uint64_t m_nPointBucket;
    std::vector<bool> m_keep;
    // Instants compared side by side: m_nLanes x channels accumulators, lane k taking the
    // instants whose number leaves k when divided by m_nLanes.
    std::size_t m_nLanes = 1;
    std::unique_ptr<CAnalogLanes> m_pLanes;
    std::vector<float> m_analogMin;
    std::vector<float> m_analogMax;
    std::vector<float> m_pointMin;
    std::vector<float> m_pointMax;
    std::uint64_t m_nInstants = 0;
    std::uint64_t m_nFrames = 0;
    std::vector<CMinMaxPyramid> m_pyramids;
    std::vector<std::size_t> m_uncalibrated;
    CC3dFrames m_decoded;
};

} // namespace tarvek
