#pragma once

#include "c3d/C3dByteOrder.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tarvek {

// The first block of a C3D file: where the parameter and data sections start, how the
// frames are made, and the older event block of up to 18 events with 4-letter labels.
// Words are counted from 1, as the format's description counts them.
class CC3dHeaderBlock {
public:
    static constexpr std::size_t kBytes = 512;
    static constexpr std::size_t kMaxEvents = 18;
    // Words 148 and 150 hold it when a label and range section, or event labels of 4
    // characters, follow.
    static constexpr std::uint16_t kKey = 12345;

    struct SEvent {
        std::string m_strLabel;
        float m_fTime = 0; // seconds
        // 0 when the event is shown, 1 when hidden.
        std::uint8_t m_nDisplay = 0;
    };

    // Takes the two bytes every processor stores alike: the parameter block and the key.
    // Returns why the block is not the start of a C3D file, or an empty text.
    std::string ReadKey(const std::uint8_t* pBlock);
    // Takes the words, in the byte order of the file's processor; each fault it tolerates
    // adds a warning.
    void Read(const std::uint8_t* pBlock, const CC3dByteOrder& order, std::vector<std::string>& warnings);

    // Negative: frames hold floats; otherwise 16-bit integers.
    bool HoldsFloats() const { return m_fScale < 0; }

    std::uint8_t m_nParameterBlock = 0;
    std::uint16_t m_nPoints = 0;
    // Analog values in each frame: channels x samples per frame.
    std::uint16_t m_nAnalogPerFrame = 0;
    std::uint16_t m_nFirstFrame = 0;
    std::uint16_t m_nLastFrame = 0;
    std::uint16_t m_nMaxGap = 0;
    float m_fScale = 0;
    std::uint16_t m_nDataStart = 0;
    // Word 10: samples of each channel per frame, where the writer filled it in.
    std::uint16_t m_nSamplesPerFrame = 0;
    float m_fFrameRate = 0;
    std::uint16_t m_nLabelRangeKey = 0;
    std::uint16_t m_nLabelRangeBlock = 0;
    std::uint16_t m_nEventKey = 0;
    std::vector<SEvent> m_events;
};

} // namespace tarvek
