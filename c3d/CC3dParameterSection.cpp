/*
 * Reads a C3D parameter section. ReadHeader takes the 4-byte header for the block count and
 * processor type, and ReadRecords must follow it. ReadRecords walks the records within a bounded
 * window of the file, stores the groups and parameters, and indexes each parameter by its
 * upper-cased GROUP:NAME. Find looks names up through that index. GetStrings and GetNumbers
 * continue into parameters named NAME2, NAME3 and so on until they hold enough values.
 */
#include "c3d/CC3dParameterSection.h"

#include "c3d/CC3dRecordReader.h"
#include "engine/LetterCase.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace tarvek {

namespace {

// A block count is one byte: no section is meant to be longer.
constexpr std::uint64_t kMaxBlocks = 255;

const char* const kShrunk = "The file became shorter while it was read";

std::string Key(const std::string& strGroup, const std::string& strName)
{
    // Both parts are upper-cased, so lookups ignore letter case.
    return Upper(strGroup) + ':' + Upper(strName);
}

} // namespace

std::string CC3dParameterSection::ReadHeader(CFile& file, std::uint64_t nStart)
{
    m_nStart = nStart;
    std::uint8_t header[4];
    file.Seek(nStart);
    if (file.ReadZeroFilled(header, sizeof header) != sizeof header)
        return "The file ends before its parameter section";
    m_nBlocks = header[2];
    if (!IsC3dProcessor(header[3]))
        return "The parameter section names the processor type " + std::to_string(header[3]) +
               ", which is none of 84 (Intel), 85 (DEC) and 86 (MIPS)";
    m_eProcessor = static_cast<EC3dProcessor>(header[3]);
    return {};
}

std::string CC3dParameterSection::ReadRecords(CFile& file, std::uint64_t nDataStart,
                                              std::vector<std::string>& warnings)
{
    const std::uint64_t nLength = file.GetLength();
    // At least the four header bytes must still be there; a file shortened since ReadHeader fails
    // here.
    if (nLength < m_nStart + 4)
        return kShrunk;
    const std::uint64_t nDeclared = kBlockBytes * m_nBlocks;
    const std::uint64_t nToData = nDataStart > m_nStart ? nDataStart - m_nStart : 0;
    // The window reaches the larger of the declared blocks and the distance to the data, so
    // records past a too-small block count can still be read. Example: 2 blocks declared and data
    // 2560 bytes on give 2560 bytes; with neither known, up to 255 blocks are allowed.
    std::uint64_t nWall = nDeclared > 0 ? std::max(nDeclared, nToData) : nToData;
    if (nWall == 0)
        nWall = kBlockBytes * kMaxBlocks;
    // Tells the record reader when the window stops at the end of the file rather than at a limit
    // of the section.
    const bool bFileEnds = nLength - m_nStart < nWall;
    nWall = std::min(nWall, nLength - m_nStart);

    CC3dSectionBytes bytes(file, m_nStart, static_cast<std::size_t>(nWall),
                           static_cast<std::size_t>(nDeclared > 0 ? nDeclared : kBlockBytes));
    CC3dRecordReader reader(bytes, CC3dByteOrder(m_eProcessor), bFileEnds, warnings);
    const std::string strError = reader.Walk();
    if (!strError.empty())
        return strError;
    reader.ReadGroups(m_groups);
    reader.ReadParameters(m_groups, m_params);
    // The cut and shrink checks come after the groups and parameters are stored; on either failure
    // m_nEnd stays unset.
    if (reader.m_bCut)
        return CC3dRecordReader::kCut;
    if (bytes.IsShort())
        return kShrunk;
    // Absolute byte just past the last record; ReadDataStart uses it to find the first free block.
    m_nEnd = m_nStart + reader.m_nEnd;

    // Example: records ending 700 bytes into the section take 2 blocks.
    const std::uint64_t nTaken = (reader.m_nEnd + kBlockBytes - 1) / kBlockBytes;
    const std::string strTaken = std::to_string(nTaken) + (nTaken == 1 ? " block" : " blocks");
    if (m_nBlocks == 0)
        warnings.push_back("The parameter section's block count is 0; its records, read to their end, take " +
                           strTaken);
    else if (nTaken > m_nBlocks)
        warnings.push_back("The parameter section's block count is " + std::to_string(m_nBlocks) +
                           ", but its records take " + strTaken + "; they are read to their end");

    for (std::size_t i = 0; i < m_params.size(); ++i) {
        const CC3dGroup* pGroup = FindGroup(m_params[i].m_nGroupId);
        // emplace keeps the first parameter stored under a key, so a later parameter with the same
        // group and name is not found by Find.
        m_index.emplace(Key(pGroup->m_strName, m_params[i].m_strName), i);
    }
    return {};
}

const CC3dParameter* CC3dParameterSection::Find(const std::string& strGroup, const std::string& strName) const
{
    const auto it = m_index.find(Key(strGroup, strName));
    return it == m_index.end() ? nullptr : &m_params[it->second];
}

std::vector<std::string> CC3dParameterSection::GetStrings(const std::string& strGroup,
                                                          const std::string& strName,
                                                          std::size_t nCount) const
{
    std::vector<std::string> strings;
    const CC3dParameter* pParam = Find(strGroup, strName);
    // The chain stops at the first missing name or once nCount texts are gathered. Example: LABELS
    // with 255 texts, then LABELS2, give the texts in that order.
    for (int n = 2; pParam && strings.size() < nCount; ++n) {
        for (std::string& str : pParam->GetStrings())
            strings.push_back(std::move(str));
        pParam = Find(strGroup, strName + std::to_string(n));
    }
    // The last parameter may hold more texts than needed; the extra ones are cut off.
    strings.resize(std::min(strings.size(), nCount));
    return strings;
}

std::vector<double> CC3dParameterSection::GetNumbers(const std::string& strGroup, const std::string& strName,
                                                     std::size_t nCount, bool bUnsigned) const
{
    std::vector<double> numbers;
    const CC3dParameter* pParam = Find(strGroup, strName);
    for (int n = 2; pParam && numbers.size() < nCount; ++n) {
        // A character parameter adds no numbers, but the chain still goes on to the next name.
        const std::size_t nValues = pParam->m_nType == CC3dParameter::kChar ? 0 : pParam->GetCount();
        for (std::size_t i = 0; i < nValues && numbers.size() < nCount; ++i)
            numbers.push_back(bUnsigned && pParam->m_nType == CC3dParameter::kInt16
                                  ? static_cast<double>(pParam->GetWhole(i))
                                  : pParam->GetNumber(i));
        pParam = Find(strGroup, strName + std::to_string(n));
    }
    return numbers;
}

const CC3dGroup* CC3dParameterSection::FindGroup(const std::string& strName) const
{
    // Compares upper-cased names, so the match ignores letter case; the first matching group is
    // returned.
    const std::string strKey = Upper(strName);
    for (const CC3dGroup& group : m_groups)
        if (Upper(group.m_strName) == strKey)
            return &group;
    return nullptr;
}

const CC3dGroup* CC3dParameterSection::FindGroup(int nId) const
{
    for (const CC3dGroup& group : m_groups)
        if (group.m_nId == nId)
            return &group;
    return nullptr;
}

} // namespace tarvek
