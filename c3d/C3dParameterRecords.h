#pragma once

#include "engine/CByteStream.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace tarvek {

// The bytes of the parameter section in the Intel form, for every writer of it: the
// section's header, the group and parameter records, and the block arithmetic that ends
// the section and tells where the frames start.

// Bytes 512 to 515: the section's first block holds 1 and the C3D key, then the section's
// block count and the processor type (84).
void WriteParameterSectionHeader(COutStream& target, std::uint8_t nBlocks);

// One group record; nId is the group's number (1 to 127), which the file stores negated.
// Names and descriptions longer than a length byte holds are cut.
void WriteGroupRecord(COutStream& target, const std::string& strName, bool bLocked, int nId,
                      const std::string& strDescription);

// One parameter record with nDataBytes of values, already in the Intel form. pDataPosition,
// when given, receives the byte of the file where the values start.
void WriteParameterRecord(COutStream& target, const std::string& strName, bool bLocked, int nGroupId,
                          std::int8_t nType, const std::uint8_t* pDims, std::size_t nDims,
                          const std::uint8_t* pData, std::size_t nDataBytes,
                          const std::string& strDescription, std::uint64_t* pDataPosition = nullptr);

// Writes the zero byte that ends the records, zeros up to the end of the last block, the
// block count into the section header and the first block of the frames into word 9 of
// the header. Leaves the stream at the frames' first byte; returns their block.
std::uint16_t FinishParameterSection(COutStream& target);

} // namespace tarvek
