#pragma once

#include "c3d/C3dByteOrder.h"
#include "c3d/CC3dParameter.h"
#include "engine/CFile.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tarvek {

// The parameter section: its groups and parameters in file order, found by following each
// record's offset to the next, as any reader must, up to the record that ends the list.
// The faults real files carry are read the way tolerant readers read them, each with a
// warning: a block count that is zero or too small (the records are followed past it, up
// to where the header puts the data), an offset that points past the section (the record
// is the last), a description longer than its record (cut at the record's end), and a
// record that cannot be a parameter (left out).
class CC3dParameterSection {
public:
    static constexpr std::size_t kBlockBytes = 512;

    // Reads the section's four-byte header at byte nStart of the file. Returns why the
    // section cannot be read, or an empty text.
    std::string ReadHeader(CFile& file, std::uint64_t nStart);
    // Reads the records after the header. nDataStart is the byte where the header puts the
    // data section, or 0; the records of a section whose block count falls short may run
    // up to it. Returns why the records cannot be read, or an empty text.
    std::string ReadRecords(CFile& file, std::uint64_t nDataStart, std::vector<std::string>& warnings);

    // Names match in any letter case; null when the file lacks it.
    const CC3dParameter* Find(const std::string& strGroup, const std::string& strName) const;
    const CC3dGroup* FindGroup(const std::string& strName) const;
    // The entries of NAME, then NAME2, NAME3, ... up to nCount: how the format holds more
    // than 255 labels, scales or offsets. Fewer when the file holds fewer; 16-bit
    // integers read unsigned when bUnsigned.
    std::vector<std::string> GetStrings(const std::string& strGroup, const std::string& strName,
                                        std::size_t nCount) const;
    std::vector<double> GetNumbers(const std::string& strGroup, const std::string& strName,
                                   std::size_t nCount, bool bUnsigned = false) const;
    const CC3dGroup* FindGroup(int nId) const;

    // Byte of the file where the section starts, and the byte after its last record.
    std::uint64_t m_nStart = 0;
    std::uint64_t m_nEnd = 0;
    std::uint8_t m_nBlocks = 0;
    EC3dProcessor m_eProcessor = EC3dProcessor::Intel;
    std::vector<CC3dGroup> m_groups;
    // Every one belongs to a group of m_groups.
    std::vector<CC3dParameter> m_params;

private:
    // Index in m_params by "GROUP:NAME" in capitals.
    std::map<std::string, std::size_t> m_index;
};

} // namespace tarvek
