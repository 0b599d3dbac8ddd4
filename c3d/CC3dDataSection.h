#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tarvek {

// The frames of the data section. Each frame holds its 3D points, four values each, then
// its analog samples instant by instant, channel by channel; every value is a 16-bit
// integer or every value is a float.
class CC3dDataSection {
public:
    std::size_t GetValueBytes() const { return m_bFloats ? 4 : 2; }
    std::size_t GetAnalogPerFrame() const { return m_nChannels * m_nSamplesPerFrame; }
    std::size_t GetFrameBytes() const { return (4 * m_nPoints + GetAnalogPerFrame()) * GetValueBytes(); }

    // Writes the calibrated analog values of the nFrames whole frames at pFrames to
    // pValues, GetAnalogPerFrame() of them per frame: (stored - offset) * factor.
    void DecodeAnalog(const std::uint8_t* pFrames, std::size_t nFrames, float* pValues) const;

    std::uint64_t m_nOffset = 0;
    std::uint64_t m_nFrames = 0;
    std::size_t m_nPoints = 0;
    std::size_t m_nChannels = 0;
    std::size_t m_nSamplesPerFrame = 0;
    bool m_bFloats = false;
    bool m_bUnsigned = false;
    // One of each per channel: the offset, and the scale times the general scale.
    std::vector<float> m_offsets;
    std::vector<float> m_factors;
};

} // namespace tarvek
