/*
 * Writes a C3D parameter section in the Intel form through a COutStream. The section header at
 * byte 512 leaves the stream at byte 516, where the group and parameter records follow one after
 * another. FinishParameterSection must come last: it ends the records, pads to a block boundary,
 * and then goes back to fill in the header's block count and the first block of the frames.
 */
#include "c3d/C3dParameterRecords.h"

#include <cstdlib>

namespace tarvek {

namespace {

constexpr std::uint64_t kBlockBytes = 512;
constexpr std::uint8_t kC3dKey = 0x50;
constexpr std::uint8_t kProcessorIntel = 84;

// Name length byte: negative marks a locked entry.
std::uint8_t NameLength(const std::string& strName, bool bLocked)
{
    // The size is cut to one byte and then read as signed: "POINT" gives 5, or 0xFB (-5) when
    // locked.
    const auto nLength = static_cast<std::int8_t>(static_cast<std::uint8_t>(strName.size()));
    return static_cast<std::uint8_t>(bLocked ? -nLength : nLength);
}

std::size_t NameBytes(std::uint8_t nNameLength)
{
    return static_cast<std::size_t>(std::abs(static_cast<std::int8_t>(nNameLength)));
}

} // namespace

void WriteParameterSectionHeader(COutStream& target, std::uint8_t nBlocks)
{
    target.Seek(kBlockBytes);
    target.WriteU8(1);
    target.WriteU8(kC3dKey);
    target.WriteU8(nBlocks);
    target.WriteU8(kProcessorIntel);
}

void WriteGroupRecord(COutStream& target, const std::string& strName, bool bLocked, int nId,
                      const std::string& strDescription)
{
    const std::uint8_t nName = NameLength(strName, bLocked);
    const auto nDescription = static_cast<std::uint8_t>(strDescription.size());
    target.WriteU8(nName);
    // The group id is stored negated, so id 3 is written as 0xFD; a parameter record stores its
    // group's id positive.
    target.WriteU8(static_cast<std::uint8_t>(-nId));
    target.WriteBytes(strName.data(), NameBytes(nName));
    // The offset to the next record counts from its own first byte: its 2 bytes, the length byte
    // and the description, so a 10-byte description gives 13.
    target.WriteU16(static_cast<std::uint16_t>(nDescription + 3));
    target.WriteU8(nDescription);
    target.WriteBytes(strDescription.data(), nDescription);
}

void WriteParameterRecord(COutStream& target, const std::string& strName, bool bLocked, int nGroupId,
                          std::int8_t nType, const std::uint8_t* pDims, std::size_t nDims,
                          const std::uint8_t* pData, std::size_t nDataBytes,
                          const std::string& strDescription, std::uint64_t* pDataPosition)
{
    const std::uint8_t nName = NameLength(strName, bLocked);
    const auto nDescription = static_cast<std::uint8_t>(strDescription.size());
    target.WriteU8(nName);
    target.WriteU8(static_cast<std::uint8_t>(nGroupId));
    target.WriteBytes(strName.data(), NameBytes(nName));
    // The offset counts 2 bytes for itself and 1 each for the type, the dimension count and the
    // description length, plus the dimensions, the values and the description.
    target.WriteU16(static_cast<std::uint16_t>(nDims + nDescription + nDataBytes + 5));
    target.WriteU8(static_cast<std::uint8_t>(nType));
    target.WriteU8(static_cast<std::uint8_t>(nDims));
    target.WriteBytes(pDims, nDims);
    // Asking the position sends what is buffered: only the one record that needs it does.
    if (pDataPosition)
        *pDataPosition = target.GetPosition();
    target.WriteBytes(pData, nDataBytes);
    target.WriteU8(nDescription);
    target.WriteBytes(strDescription.data(), nDescription);
}

std::uint16_t FinishParameterSection(COutStream& target)
{
    target.WriteU8(0);
    const std::uint64_t nEnd = target.GetPosition();
    // Rounds up to whole blocks. Ending at byte 1300 gives k = 3: zeros up to byte 1536, a section
    // count of 2 (blocks 2 and 3) and frames from block 4.
    const std::uint64_t k = (nEnd + kBlockBytes - 1) / kBlockBytes;
    const auto nDataStart = static_cast<std::uint16_t>(k + 1);
    // Readers expect every block the section header counts to exist, frames or not.
    target.WriteZeros(k * kBlockBytes - nEnd);
    WriteParameterSectionHeader(target, static_cast<std::uint8_t>(k - 1));
    // Word 9 of the file header, counting from 1, is bytes 16 and 17.
    target.Seek(16);
    target.WriteU16(nDataStart);
    target.Seek(k * kBlockBytes);
    return nDataStart;
}

} // namespace tarvek
