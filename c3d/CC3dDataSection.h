#pragma once

#include "c3d/C3dByteOrder.h"
#include "c3d/CC3dFrames.h"
#include "engine/CFile.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tarvek {

// Where the frames of a C3D file lie and how to decode them. Each frame holds its points,
// four values each, then its analog samples instant by instant, channel by channel; all
// values are 16-bit integers or all are floats, in the processor's form. A copy reads the
// same frames from another handle on the same file (another thread's).
class CC3dDataSection {
public:
    // The parts of the frames a read decodes.
    enum EPart : unsigned { kPoints = 1, kStored = 2, kValues = 4, kAll = 7 };

    std::size_t GetValueBytes() const { return m_bFloats ? 4 : 2; }
    std::size_t GetAnalogPerFrame() const { return m_nChannels * m_nSamplesPerFrame; }
    std::size_t GetFrameBytes() const { return (4 * m_nPoints + GetAnalogPerFrame()) * GetValueBytes(); }

    // Takes each channel's offset and factor (SCALE x GEN_SCALE), value = (stored - offset)
    // x factor; after the layout is set.
    void Calibrate(const std::vector<float>& offsets, const std::vector<float>& factors);

    // Reads frames [nFirst, nFirst + nCount), as many of them as the section holds, and
    // decodes the parts asked for. Returns why they could not be read, or an empty text.
    std::string Read(CFile& file, std::uint64_t nFirst, std::size_t nCount, CC3dFrames& frames,
                     unsigned nParts = kAll) const;
    // Decodes the nFrames whole frames at pBytes.
    void Decode(const std::uint8_t* pBytes, std::size_t nFrames, CC3dFrames& frames, unsigned nParts) const;

    // Byte of the file where the first frame starts, and the whole frames the file holds.
    std::uint64_t m_nOffset = 0;
    std::uint64_t m_nFrames = 0;
    std::size_t m_nPoints = 0;
    std::size_t m_nChannels = 0;
    std::size_t m_nSamplesPerFrame = 0;
    EC3dProcessor m_eProcessor = EC3dProcessor::Intel;
    bool m_bFloats = false;
    // ANALOG:FORMAT "UNSIGNED": integer samples from 0 to 65535.
    bool m_bUnsigned = false;
    // X, Y and Z of integer files are the stored values times this.
    float m_fPointScale = 1;
    // One of each per channel.
    std::vector<float> m_offsets;
    std::vector<float> m_factors;

private:
    // The offset and factor of each analog value of m_nRunFrames frames: without points,
    // the analog values of consecutive frames are one run the decoding loop goes through
    // without a break.
    std::vector<float> m_runOffsets;
    std::vector<float> m_runFactors;
    std::size_t m_nRunFrames = 1;
};

} // namespace tarvek
