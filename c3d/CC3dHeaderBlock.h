#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tarvek {

// The first block of a C3D file: where the parameter and data sections start and how the
// frames are made.
class CC3dHeaderBlock {
public:
    static constexpr std::size_t kBytes = 512;

    // Takes the fields from the kBytes at pBlock. Returns why they cannot be used, or an
    // empty text.
    std::string Read(const std::uint8_t* pBlock);

    // Negative: frames hold floats; otherwise 16-bit integers.
    bool HoldsFloats() const { return m_fScale < 0; }

    std::uint8_t m_nParameterBlock = 0;
    std::uint16_t m_nPoints = 0;
    std::uint16_t m_nAnalogPerFrame = 0;
    std::uint16_t m_nFirstFrame = 0;
    std::uint16_t m_nLastFrame = 0;
    float m_fScale = 0;
    std::uint16_t m_nDataStart = 0;
    float m_fFrameRate = 0;
};

} // namespace tarvek
