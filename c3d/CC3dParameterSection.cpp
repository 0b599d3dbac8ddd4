#include "c3d/CC3dParameterSection.h"

#include "engine/LetterCase.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace tarvek {

namespace {

// A block count is one byte: no section is meant to be longer.
constexpr std::uint64_t kMaxBlocks = 255;

const char* const kShrunk = "The file became shorter while it was read";
const char* const kCut = "The file ends inside its parameter section";
const char* const kPointsPast =
    " points past the end of the parameter section; it is taken as the last record";

std::string Key(const std::string& strGroup, const std::string& strName)
{
    return Upper(strGroup) + ':' + Upper(strName);
}

// The bytes of the section, read from the file only as far as the records reach: a wall
// far away (a data section that starts late) costs nothing unless records run there.
class CSectionBytes {
public:
    CSectionBytes(CFile& file, std::uint64_t nStart, std::size_t nWall, std::size_t nFirstRead)
        : m_file(file), m_nStart(nStart), m_nWall(nWall), m_nFirstRead(nFirstRead)
    {
    }

    std::size_t GetWall() const { return m_nWall; }
    const std::uint8_t* At(std::size_t n) const { return m_bytes.data() + n; }

    // Makes bytes [0, nEnd) readable; more, up to the wall, to save reads. Bytes the file
    // lacks (it has become shorter since its length was taken) read as zero, and the
    // section is then short.
    void Reach(std::size_t nEnd)
    {
        if (nEnd <= m_bytes.size())
            return;
        const std::size_t nOld = m_bytes.size();
        const std::size_t nNew = std::max(nEnd, std::min(m_nWall, std::max(2 * nOld, m_nFirstRead)));
        m_bytes.resize(nNew);
        m_file.Seek(m_nStart + nOld);
        if (m_file.ReadZeroFilled(m_bytes.data() + nOld, nNew - nOld) != nNew - nOld)
            m_bShort = true;
    }
    bool IsShort() const { return m_bShort; }

private:
    CFile& m_file;
    std::uint64_t m_nStart;
    std::size_t m_nWall;
    std::size_t m_nFirstRead;
    bool m_bShort = false;
    std::vector<std::uint8_t> m_bytes;
};

// Where a record lies: its name, and its contents from after the offset field to where
// the offset points (or to the wall, for the last record).
struct SRecord {
    std::size_t m_nAt = 0;
    std::string m_strName;
    bool m_bLocked = false;
    std::int8_t m_nId = 0;
    std::size_t m_nBody = 0;
    std::size_t m_nEnd = 0;
    // Its offset pointed past the section, so it was taken as the last.
    bool m_bPointsPast = false;
};

// Follows the records of one section and turns them into groups and parameters.
class CRecordReader {
public:
    CRecordReader(CSectionBytes& bytes, const CC3dByteOrder& order, bool bFileEnds,
                  std::vector<std::string>& warnings)
        : m_bytes(bytes), m_order(order), m_bFileEnds(bFileEnds), m_warnings(warnings)
    {
    }

    // Finds every record; the byte after the last one is m_nEnd.
    std::string Walk();
    std::string ReadGroups(std::vector<CC3dGroup>& groups);
    // Each parameter's group must be among groups.
    std::string ReadParameters(const std::vector<CC3dGroup>& groups, std::vector<CC3dParameter>& params);

    std::size_t m_nEnd = 4;
    // A record that runs into the bytes the file lacks.
    bool m_bCut = false;

private:
    // The text of a description of nLength at q, cut at nEnd.
    std::string Description(std::size_t q, std::size_t nEnd, const std::string& strWhose);
    // The parameter's values, in the form of processor 84; false when they cannot be read.
    bool ReadValues(const SRecord& record, CC3dParameter& param, const std::string& strWhose, std::size_t& q);

    CSectionBytes& m_bytes;
    CC3dByteOrder m_order;
    bool m_bFileEnds;
    std::vector<std::string>& m_warnings;
    std::vector<SRecord> m_records;
};

std::string CRecordReader::Walk()
{
    const std::size_t nWall = m_bytes.GetWall();
    std::size_t p = 4;
    for (;;) {
        if (p >= nWall) {
            // Records that fill the room to the file's end may go on in the bytes it lacks.
            if (m_bFileEnds)
                return kCut;
            break;
        }
        m_bytes.Reach(p + 1);
        const auto nNameLength = static_cast<std::int8_t>(*m_bytes.At(p));
        if (nNameLength == 0) {
            m_nEnd = p + 1;
            break;
        }
        const std::size_t nOffsetAt = p + 2 + static_cast<std::size_t>(std::abs(nNameLength));
        if (nOffsetAt + 2 > nWall) {
            if (m_bFileEnds)
                return kCut;
            m_warnings.push_back("The record at byte " + std::to_string(p) +
                                 " of the parameter section runs past its end; the records end before it");
            break;
        }
        m_bytes.Reach(nOffsetAt + 2);
        SRecord record;
        record.m_nAt = p;
        record.m_bLocked = nNameLength < 0;
        record.m_nId = static_cast<std::int8_t>(*m_bytes.At(p + 1));
        record.m_strName.assign(m_bytes.At(p + 2), m_bytes.At(nOffsetAt));
        record.m_nBody = nOffsetAt + 2;
        const std::uint16_t nOffset = m_order.U16(m_bytes.At(nOffsetAt));
        bool bLast = nOffset == 0;
        record.m_nEnd = bLast ? nWall : nOffsetAt + nOffset;
        if (record.m_nEnd > nWall) {
            if (m_bFileEnds)
                return kCut;
            record.m_bPointsPast = true;
            record.m_nEnd = nWall;
            bLast = true;
        }
        m_nEnd = std::max(m_nEnd, record.m_nBody);
        m_records.push_back(std::move(record));
        if (bLast)
            break;
        p = m_records.back().m_nEnd;
        m_nEnd = std::max(m_nEnd, p);
    }
    return {};
}

std::string CRecordReader::Description(std::size_t q, std::size_t nEnd, const std::string& strWhose)
{
    // The last record ends where the file does, and may have lost its description.
    const bool bAtFileEnd = m_bFileEnds && nEnd == m_bytes.GetWall();
    if (q >= nEnd) {
        m_bCut = m_bCut || bAtFileEnd;
        return {};
    }
    m_bytes.Reach(q + 1);
    std::size_t nLength = *m_bytes.At(q);
    if (q + 1 + nLength > nEnd) {
        m_bCut = m_bCut || bAtFileEnd;
        m_warnings.push_back("The description of " + strWhose + " runs past its record; it is cut there");
        nLength = nEnd - q - 1;
    }
    m_nEnd = std::max(m_nEnd, q + 1 + nLength);
    m_bytes.Reach(q + 1 + nLength);
    return std::string(m_bytes.At(q + 1), m_bytes.At(q + 1 + nLength));
}

std::string CRecordReader::ReadGroups(std::vector<CC3dGroup>& groups)
{
    for (const SRecord& record : m_records) {
        if (record.m_nId >= 0)
            continue;
        CC3dGroup group;
        group.m_strName = record.m_strName;
        group.m_nId = -record.m_nId;
        group.m_bLocked = record.m_bLocked;
        if (record.m_bPointsPast)
            m_warnings.push_back("Group " + group.m_strName + kPointsPast);
        group.m_strDescription = Description(record.m_nBody, record.m_nEnd, "group " + group.m_strName);
        const auto same = [&](const CC3dGroup& other) { return other.m_nId == group.m_nId; };
        if (const auto it = std::find_if(groups.begin(), groups.end(), same); it != groups.end()) {
            m_warnings.push_back("Group " + group.m_strName + " has the number " +
                                 std::to_string(group.m_nId) + " of group " + it->m_strName +
                                 "; it is left out");
            continue;
        }
        groups.push_back(std::move(group));
    }
    return {};
}

bool CRecordReader::ReadValues(const SRecord& record, CC3dParameter& param, const std::string& strWhose,
                               std::size_t& q)
{
    const std::size_t nWall = m_bytes.GetWall();
    // Past the wall where the file ends, the record is cut off rather than wrong.
    const auto past = [&](const char* pszWhat) {
        if (m_bFileEnds)
            m_bCut = true;
        else
            m_warnings.push_back("Parameter " + strWhose + " has " + pszWhat +
                                 " past the parameter section; it is left out");
        return false;
    };
    if (q + 2 > nWall)
        return past("no room for its type");
    m_bytes.Reach(q + 2);
    param.m_nType = static_cast<std::int8_t>(*m_bytes.At(q));
    const std::size_t nDims = *m_bytes.At(q + 1);
    q += 2;
    if (!CC3dParameter::IsType(param.m_nType)) {
        m_warnings.push_back("Parameter " + strWhose + " has the unknown type " +
                             std::to_string(param.m_nType) + "; it is left out");
        return false;
    }
    if (q + nDims > nWall)
        return past("dimensions");
    m_bytes.Reach(q + nDims);
    param.m_dims.assign(m_bytes.At(q), m_bytes.At(q + nDims));
    q += nDims;
    // Checked against the room left at each factor: the product cannot overflow, and no
    // size the section cannot hold is ever allocated.
    std::size_t nData = static_cast<std::size_t>(std::abs(param.m_nType));
    const bool bNoValues = std::find(param.m_dims.begin(), param.m_dims.end(), 0) != param.m_dims.end();
    for (const std::uint8_t nDim : param.m_dims) {
        nData = bNoValues ? 0 : nData * nDim;
        if (nData > nWall - q)
            return past("values");
    }
    // A single value, without dimensions.
    if (nData > nWall - q)
        return past("values");
    if (q + nData > record.m_nEnd)
        m_warnings.push_back("Parameter " + strWhose +
                             " has values past its record; they are read to their end");
    m_bytes.Reach(q + nData);
    const std::uint8_t* p = m_bytes.At(q);
    switch (param.m_nType) {
    case CC3dParameter::kInt16:
        for (std::size_t i = 0; i < nData; i += 2) {
            const std::uint16_t n = m_order.U16(p + i);
            param.m_data.push_back(static_cast<std::uint8_t>(n));
            param.m_data.push_back(static_cast<std::uint8_t>(n >> 8));
        }
        break;
    case CC3dParameter::kFloat:
        param.m_data.resize(nData);
        for (std::size_t i = 0; i < nData; i += 4)
            PutFloat(param.m_data.data() + i, m_order.Float(p + i));
        break;
    default:
        param.m_data.assign(p, p + nData);
        break;
    }
    q += nData;
    m_nEnd = std::max(m_nEnd, q);
    return true;
}

std::string CRecordReader::ReadParameters(const std::vector<CC3dGroup>& groups,
                                          std::vector<CC3dParameter>& params)
{
    for (const SRecord& record : m_records) {
        if (record.m_nId < 0)
            continue;
        if (record.m_nId == 0) {
            if (record.m_bPointsPast)
                m_warnings.push_back("Record " + record.m_strName + kPointsPast);
            m_warnings.push_back("Record " + record.m_strName +
                                 " is neither a group nor a parameter; it is left out");
            continue;
        }
        const auto it = std::find_if(groups.begin(), groups.end(),
                                     [&](const CC3dGroup& group) { return group.m_nId == record.m_nId; });
        if (it == groups.end()) {
            m_warnings.push_back("Parameter " + record.m_strName + " belongs to no group (number " +
                                 std::to_string(record.m_nId) + "); it is left out");
            continue;
        }
        const std::string strWhose = it->m_strName + ":" + record.m_strName;
        if (record.m_bPointsPast)
            m_warnings.push_back("Parameter " + strWhose + kPointsPast);
        CC3dParameter param;
        param.m_strName = record.m_strName;
        param.m_nGroupId = record.m_nId;
        param.m_bLocked = record.m_bLocked;
        std::size_t q = record.m_nBody;
        if (!ReadValues(record, param, strWhose, q))
            continue;
        param.m_strDescription = Description(q, record.m_nEnd, "parameter " + strWhose);
        const auto same = [&](const CC3dParameter& other) {
            return other.m_nGroupId == param.m_nGroupId && Upper(other.m_strName) == Upper(param.m_strName);
        };
        if (std::find_if(params.begin(), params.end(), same) != params.end()) {
            m_warnings.push_back("Parameter " + strWhose + " appears more than once; the first is used");
            continue;
        }
        params.push_back(std::move(param));
    }
    return {};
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
    if (nLength < m_nStart + 4)
        return kShrunk;
    const std::uint64_t nDeclared = kBlockBytes * m_nBlocks;
    const std::uint64_t nToData = nDataStart > m_nStart ? nDataStart - m_nStart : 0;
    std::uint64_t nWall = nDeclared > 0 ? std::max(nDeclared, nToData) : nToData;
    if (nWall == 0)
        nWall = kBlockBytes * kMaxBlocks;
    const bool bFileEnds = nLength - m_nStart < nWall;
    nWall = std::min(nWall, nLength - m_nStart);

    CSectionBytes bytes(file, m_nStart, static_cast<std::size_t>(nWall),
                        static_cast<std::size_t>(nDeclared > 0 ? nDeclared : kBlockBytes));
    CRecordReader reader(bytes, CC3dByteOrder(m_eProcessor), bFileEnds, warnings);
    std::string strError = reader.Walk();
    if (strError.empty())
        strError = reader.ReadGroups(m_groups);
    if (strError.empty())
        strError = reader.ReadParameters(m_groups, m_params);
    if (!strError.empty())
        return strError;
    if (reader.m_bCut)
        return kCut;
    if (bytes.IsShort())
        return kShrunk;
    m_nEnd = m_nStart + reader.m_nEnd;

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
    for (int n = 2; pParam && strings.size() < nCount; ++n) {
        for (std::string& str : pParam->GetStrings())
            strings.push_back(std::move(str));
        pParam = Find(strGroup, strName + std::to_string(n));
    }
    strings.resize(std::min(strings.size(), nCount));
    return strings;
}

std::vector<double> CC3dParameterSection::GetNumbers(const std::string& strGroup, const std::string& strName,
                                                     std::size_t nCount, bool bUnsigned) const
{
    std::vector<double> numbers;
    const CC3dParameter* pParam = Find(strGroup, strName);
    for (int n = 2; pParam && numbers.size() < nCount; ++n) {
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
