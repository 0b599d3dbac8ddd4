/*
 * Walks the records of a parameter section, then decodes them in two passes over the list Walk
 * collects. Groups come first; parameters follow, each of which must name the number of a group
 * from the first pass. Every read goes through the section bytes, which load lazily up to the
 * wall. m_nEnd grows to the furthest byte any record's contents reach, and m_bCut notes that the
 * file ended inside a record, as opposed to a section that is merely malformed.
 */
#include "c3d/CC3dRecordReader.h"

#include "engine/LetterCase.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace tarvek {

namespace {

const char* const kPointsPast =
    " points past the end of the parameter section; it is taken as the last record";

} // namespace

// A record holds a signed name length (negative means locked), an id byte, the name, then a 16-bit
// offset to the next record counted from the offset field itself. For example, at p = 4 with a
// 5-letter name, the offset is at 11 and the body at 13, and an offset of 20 puts the next record
// at 31.
std::string CC3dRecordReader::Walk()
{
    const std::size_t nWall = m_bytes.GetWall();
    // Bytes 0 to 3 are the section's header.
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
        // A zero name length ends the list.
        if (nNameLength == 0) {
            m_nEnd = p + 1;
            break;
        }
        const std::size_t nOffsetAt = p + 2 + static_cast<std::size_t>(std::abs(nNameLength));
        // When the wall is not the file's end, the bytes up to it exist, so a record that does not
        // fit is malformed rather than cut.
        if (nOffsetAt + 2 > nWall) {
            if (m_bFileEnds)
                return kCut;
            m_warnings.push_back("The record at byte " + std::to_string(p) +
                                 " of the parameter section runs past its end; the records end before it");
            break;
        }
        m_bytes.Reach(nOffsetAt + 2);
        SRecord record;
        record.m_bLocked = nNameLength < 0;
        record.m_nId = static_cast<std::int8_t>(*m_bytes.At(p + 1));
        record.m_strName.assign(m_bytes.At(p + 2), m_bytes.At(nOffsetAt));
        record.m_nBody = nOffsetAt + 2;
        const std::uint16_t nOffset = m_order.U16(m_bytes.At(nOffsetAt));
        // An offset of zero marks the last record, which runs to the wall.
        bool bLast = nOffset == 0;
        record.m_nEnd = bLast ? nWall : nOffsetAt + nOffset;
        if (record.m_nEnd > nWall) {
            if (m_bFileEnds)
                return kCut;
            // The flag lets ReadGroups and ReadParameters name the record in their warnings.
            record.m_bPointsPast = true;
            record.m_nEnd = nWall;
            bLast = true;
        }
        // This covers at least the name and offset field. Descriptions and values extend it later.
        m_nEnd = std::max(m_nEnd, record.m_nBody);
        m_records.push_back(std::move(record));
        if (bLast)
            break;
        // The offset is at least 1 and sits at least 2 bytes past p, so p grows each time and the
        // loop reaches the wall.
        p = m_records.back().m_nEnd;
        m_nEnd = std::max(m_nEnd, p);
    }
    return {};
}

std::string CC3dRecordReader::Description(std::size_t q, std::size_t nEnd, const std::string& strWhose)
{
    // The last record ends where the file does, and may have lost its description.
    const bool bAtFileEnd = m_bFileEnds && nEnd == m_bytes.GetWall();
    if (q >= nEnd) {
        m_bCut = m_bCut || bAtFileEnd;
        return {};
    }
    m_bytes.Reach(q + 1);
    std::size_t nLength = *m_bytes.At(q);
    // For example, q = 100, nEnd = 110 and a length of 20 reach byte 121, so the description is
    // cut to the 9 bytes 101 to 109.
    if (q + 1 + nLength > nEnd) {
        m_bCut = m_bCut || bAtFileEnd;
        m_warnings.push_back("The description of " + strWhose + " runs past its record; it is cut there");
        nLength = nEnd - q - 1;
    }
    m_nEnd = std::max(m_nEnd, q + 1 + nLength);
    m_bytes.Reach(q + 1 + nLength);
    return std::string(m_bytes.At(q + 1), m_bytes.At(q + 1 + nLength));
}

void CC3dRecordReader::ReadGroups(std::vector<CC3dGroup>& groups)
{
    for (const SRecord& record : m_records) {
        // A negative id marks a group, whose number is the id's magnitude.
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
        // Of groups sharing a number, the first is kept. The later group's description has still
        // been read, which extends m_nEnd.
        if (const auto it = std::find_if(groups.begin(), groups.end(), same); it != groups.end()) {
            m_warnings.push_back("Group " + group.m_strName + " has the number " +
                                 std::to_string(group.m_nId) + " of group " + it->m_strName +
                                 "; it is left out");
            continue;
        }
        groups.push_back(std::move(group));
    }
}

bool CC3dRecordReader::ReadValues(const SRecord& record, CC3dParameter& param, const std::string& strWhose,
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
    // The type is signed, and its magnitude is the size of one value in bytes.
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
    // Any zero dimension means the parameter has no values at all.
    const bool bNoValues = std::find(param.m_dims.begin(), param.m_dims.end(), 0) != param.m_dims.end();
    for (const std::uint8_t nDim : param.m_dims) {
        nData = bNoValues ? 0 : nData * nDim;
        // nData never exceeds the room left before a factor of at most 255 multiplies it, so the
        // product stays in range. For example, type 2 with dims {3, 4} gives 2 × 3 × 4 = 24 bytes.
        if (nData > nWall - q)
            return past("values");
    }
    // A single value, without dimensions.
    if (nData > nWall - q)
        return past("values");
    // Values that overrun the record but stay inside the wall are kept, and only warned about.
    if (q + nData > record.m_nEnd)
        m_warnings.push_back("Parameter " + strWhose +
                             " has values past its record; they are read to their end");
    m_bytes.Reach(q + nData);
    const std::uint8_t* p = m_bytes.At(q);
    switch (param.m_nType) {
    case CC3dParameter::kInt16:
        // 16-bit values are stored low byte first, whatever the file's order.
        for (std::size_t i = 0; i < nData; i += 2) {
            const std::uint16_t n = m_order.U16(p + i);
            param.m_data.push_back(static_cast<std::uint8_t>(n));
            param.m_data.push_back(static_cast<std::uint8_t>(n >> 8));
        }
        break;
    case CC3dParameter::kFloat:
        // Floats are converted through the file's byte order and written back with PutFloat. Other
        // types are copied byte for byte.
        param.m_data.resize(nData);
        for (std::size_t i = 0; i < nData; i += 4)
            PutFloat(param.m_data.data() + i, m_order.Float(p + i));
        break;
    default:
        param.m_data.assign(p, p + nData);
        break;
    }
    // q now points at the description's length byte, which ReadParameters reads next.
    q += nData;
    m_nEnd = std::max(m_nEnd, q);
    return true;
}

void CC3dRecordReader::ReadParameters(const std::vector<CC3dGroup>& groups,
                                      std::vector<CC3dParameter>& params)
{
    for (const SRecord& record : m_records) {
        if (record.m_nId < 0)
            continue;
        // Id 0 is neither a group's negative number nor a group reference.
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
        // The failing call has already warned or set m_bCut.
        if (!ReadValues(record, param, strWhose, q))
            continue;
        param.m_strDescription = Description(q, record.m_nEnd, "parameter " + strWhose);
        // Names are compared in any letter case within the same group, and the first parameter is
        // kept. The later one's description is still read first, which extends m_nEnd.
        const auto same = [&](const CC3dParameter& other) {
            return other.m_nGroupId == param.m_nGroupId && Upper(other.m_strName) == Upper(param.m_strName);
        };
        if (std::find_if(params.begin(), params.end(), same) != params.end()) {
            m_warnings.push_back("Parameter " + strWhose + " appears more than once; the first is used");
            continue;
        }
        params.push_back(std::move(param));
    }
}

} // namespace tarvek
