#include "c3d/CC3dDataSection.h"

#include "engine/CByteStream.h"

namespace tarvek {

namespace {

float Stored(const std::uint8_t* p, bool bFloats, bool bUnsigned)
{
    if (bFloats)
        return GetFloat(p);
    const std::uint16_t nWord = GetU16(p);
    return bUnsigned ? static_cast<float>(nWord) : static_cast<float>(static_cast<std::int16_t>(nWord));
}

} // namespace

void CC3dDataSection::DecodeAnalog(const std::uint8_t* pFrames, std::size_t nFrames, float* pValues) const
{
    const std::size_t nValueBytes = GetValueBytes();
    const std::size_t nFrameBytes = GetFrameBytes();
    const std::size_t nPointBytes = 4 * m_nPoints * nValueBytes;
    for (std::size_t f = 0; f < nFrames; ++f) {
        const std::uint8_t* p = pFrames + f * nFrameBytes + nPointBytes;
        for (std::size_t s = 0; s < m_nSamplesPerFrame; ++s) {
            for (std::size_t c = 0; c < m_nChannels; ++c) {
                *pValues++ = (Stored(p, m_bFloats, m_bUnsigned) - m_offsets[c]) * m_factors[c];
                p += nValueBytes;
            }
        }
    }
}

} // namespace tarvek
