#include "c3d/CC3dHeaderBlock.h"

#include "engine/CByteStream.h"

namespace tarvek {

namespace {

// Header word nWord, counted from 1 as the format's description does.
const std::uint8_t* Word(const std::uint8_t* pBlock, std::size_t nWord)
{
    return pBlock + 2 * (nWord - 1);
}

} // namespace

std::string CC3dHeaderBlock::Read(const std::uint8_t* pBlock)
{
    m_nParameterBlock = pBlock[0];
    if (pBlock[1] != 0x50)
        return "The file is not a C3D file: its first block lacks the key 0x50";
    if (m_nParameterBlock < 2)
        return "The header puts the parameter section in block " + std::to_string(m_nParameterBlock);
    m_nPoints = GetU16(Word(pBlock, 2));
    m_nAnalogPerFrame = GetU16(Word(pBlock, 3));
    m_nFirstFrame = GetU16(Word(pBlock, 4));
    m_nLastFrame = GetU16(Word(pBlock, 5));
    m_fScale = GetFloat(Word(pBlock, 7));
    m_nDataStart = GetU16(Word(pBlock, 9));
    m_fFrameRate = GetFloat(Word(pBlock, 11));
    return {};
}

} // namespace tarvek
