#include "c3d/CC3dDataSection.h"

#include "engine/CByteStream.h"

namespace tarvek {

namespace {

template <typename Stored>
void Decode(const CC3dDataSection& data, const std::uint8_t* pFrames, std::size_t nFrames, float* pValues,
            std::size_t nValueBytes, Stored stored)
{
    const std::size_t nFrameBytes = data.GetFrameBytes();
    const std::size_t nPointBytes = 4 * data.m_nPoints * nValueBytes;
    const float* pOffsets = data.m_offsets.data();
    const float* pFactors = data.m_factors.data();
    for (std::size_t f = 0; f < nFrames; ++f) {
        const std::uint8_t* p = pFrames + f * nFrameBytes + nPointBytes;
        for (std::size_t s = 0; s < data.m_nSamplesPerFrame; ++s) {
            for (std::size_t c = 0; c < data.m_nChannels; ++c, p += nValueBytes)
                *pValues++ = (stored(p) - pOffsets[c]) * pFactors[c];
        }
    }
}

} // namespace

void CC3dDataSection::DecodeAnalog(const std::uint8_t* pFrames, std::size_t nFrames, float* pValues) const
{
    if (m_bFloats)
        Decode(*this, pFrames, nFrames, pValues, 4, [](const std::uint8_t* p) { return GetFloat(p); });
    else if (m_bUnsigned)
        Decode(*this, pFrames, nFrames, pValues, 2, [](const std::uint8_t* p) { return float(GetU16(p)); });
    else
        Decode(*this, pFrames, nFrames, pValues, 2,
               [](const std::uint8_t* p) { return float(static_cast<std::int16_t>(GetU16(p))); });
}

} // namespace tarvek
