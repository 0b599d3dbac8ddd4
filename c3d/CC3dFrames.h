#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tarvek {

// Consecutive frames of a C3D file, decoded. Each part is filled only when it was asked
// for; the buffers are kept from one read to the next, so reading into the same object
// again allocates nothing.
class CC3dFrames {
public:
    // Per point: X, Y, Z in the units of POINT:UNITS (integer files: the stored value x
    // POINT:SCALE), then the residual word as stored (see CC3dPoints::SplitResidual).
    static constexpr std::size_t kPointValues = 4;

    std::size_t GetInstants() const { return m_nFrames * m_nSamplesPerFrame; }
    // The four values of point nPoint in frame nFrame (counted from m_nFirst).
    const float* GetPoint(std::size_t nFrame, std::size_t nPoint) const
    {
        return m_points.data() + kPointValues * (nFrame * m_nPoints + nPoint);
    }

    // Index of the first frame, counted from 0 at the file's first frame.
    std::uint64_t m_nFirst = 0;
    std::size_t m_nFrames = 0;
    std::size_t m_nPoints = 0;
    std::size_t m_nChannels = 0;
    std::size_t m_nSamplesPerFrame = 0;
    // m_nFrames x m_nPoints x kPointValues.
    std::vector<float> m_points;
    // The analog samples instant by instant, channel by channel, m_nChannels values per
    // instant: as stored (16-bit integers or floats), and as a reader computes them,
    // (stored - OFFSET) x SCALE x GEN_SCALE.
    std::vector<float> m_stored;
    std::vector<float> m_values;
    // The bytes the frames came from.
    std::vector<std::uint8_t> m_bytes;
};

} // namespace tarvek
