/*
 * Parses the 512-byte first block of a C3D file. ReadKey checks the two bytes that do not depend
 * on byte order, so it can run before the processor type is known. Read then takes the 16-bit
 * words and floats in the given byte order, including the older event block.
 */
#include "c3d/CC3dHeaderBlock.h"

namespace tarvek {

namespace {

// Header word nWord, counted from 1.
const std::uint8_t* Word(const std::uint8_t* pBlock, std::size_t nWord)
{
    // Example: word 9 starts at byte 16.
    return pBlock + 2 * (nWord - 1);
}

// A label of fixed width without the spaces or zero bytes that pad it.
std::string Trimmed(const std::uint8_t* p, std::size_t nBytes)
{
    std::string str(p, p + nBytes);
    // The explicit length 2 keeps the zero byte in the set; the literal alone would end before it.
    const std::size_t nEnd = str.find_last_not_of(std::string(" \0", 2));
    str.resize(nEnd == std::string::npos ? 0 : nEnd + 1);
    return str;
}

} // namespace

std::string CC3dHeaderBlock::ReadKey(const std::uint8_t* pBlock)
{
    m_nParameterBlock = pBlock[0];
    if (pBlock[1] != 0x50)
        return "The file is not a C3D file: its first block lacks the key 0x50";
    if (m_nParameterBlock < 2)
        return "The header puts the parameter section in block " + std::to_string(m_nParameterBlock);
    return {};
}

void CC3dHeaderBlock::Read(const std::uint8_t* pBlock, const CC3dByteOrder& order,
                           std::vector<std::string>& warnings)
{
    m_nPoints = order.U16(Word(pBlock, 2));
    m_nAnalogPerFrame = order.U16(Word(pBlock, 3));
    m_nFirstFrame = order.U16(Word(pBlock, 4));
    m_nLastFrame = order.U16(Word(pBlock, 5));
    m_nMaxGap = order.U16(Word(pBlock, 6));
    m_fScale = order.Float(Word(pBlock, 7));
    m_nDataStart = order.U16(Word(pBlock, 9));
    m_nSamplesPerFrame = order.U16(Word(pBlock, 10));
    m_fFrameRate = order.Float(Word(pBlock, 11));
    m_nLabelRangeKey = order.U16(Word(pBlock, 148));
    m_nLabelRangeBlock = order.U16(Word(pBlock, 149));
    m_nEventKey = order.U16(Word(pBlock, 150));

    std::size_t nEvents = order.U16(Word(pBlock, 151));
    // The block has room for only kMaxEvents events, so a larger count is cut to it.
    if (nEvents > kMaxEvents) {
        warnings.push_back("The header's event block counts " + std::to_string(nEvents) + " events; its " +
                           std::to_string(kMaxEvents) + " places are read");
        nEvents = kMaxEvents;
    }
    m_events.clear();
    for (std::size_t i = 0; i < nEvents; ++i) {
        SEvent event;
        // Times are 4-byte floats from word 153 and labels are 4 bytes each from word 199, so both
        // step by 4 bytes per event.
        event.m_fTime = order.Float(Word(pBlock, 153) + 4 * i);
        // The display flags are single bytes from word 189, read without byte order.
        event.m_nDisplay = Word(pBlock, 189)[i];
        event.m_strLabel = Trimmed(Word(pBlock, 199) + 4 * i, 4);
        m_events.push_back(std::move(event));
    }
}

} // namespace tarvek
