#include "c3d/CC3dParameterSection.h"

#include "engine/CByteStream.h"
#include "engine/LetterCase.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace tarvek {

namespace {

std::string Key(const std::string& strGroup, const std::string& strName)
{
    return Upper(strGroup) + ':' + Upper(strName);
}

const char* ProcessorName(std::uint8_t nProcessor)
{
    switch (nProcessor) {
    case 85:
        return " (DEC)";
    case 86:
        return " (MIPS)";
    default:
        return "";
    }
}

} // namespace

std::string CC3dParameterSection::Read(const std::uint8_t* pSection, std::size_t nBytes)
{
    if (nBytes < 4)
        return "The parameter section is shorter than its header";
    m_nBlocks = pSection[2];
    m_nProcessor = pSection[3];
    if (m_nProcessor != kProcessorIntel)
        return "The file was written for processor type " + std::to_string(m_nProcessor) +
               ProcessorName(m_nProcessor) + "; only type 84 (Intel) can be read";

    std::map<int, std::string> groupNames;
    std::vector<std::pair<int, std::pair<std::string, CC3dParameter>>> params;
    std::size_t p = 4;
    while (p + 2 <= nBytes) {
        const auto nNameLength = static_cast<std::int8_t>(pSection[p]);
        if (nNameLength == 0)
            break;
        const auto nId = static_cast<std::int8_t>(pSection[p + 1]);
        const std::size_t nOffsetAt = p + 2 + static_cast<std::size_t>(std::abs(nNameLength));
        if (nOffsetAt + 2 > nBytes)
            return "A record at byte " + std::to_string(p) + " runs past the parameter section";
        const std::string strName = Upper(std::string(pSection + p + 2, pSection + nOffsetAt));
        const std::uint16_t nOffset = GetU16(pSection + nOffsetAt);
        const std::size_t nEnd = nOffset == 0 ? nBytes : nOffsetAt + nOffset;
        if (nEnd > nBytes)
            return "Record " + strName + " points past the parameter section";
        std::size_t q = nOffsetAt + 2;
        if (nId == 0)
            return "Record " + strName + " is neither a group nor a parameter";
        if (nId < 0) {
            if (q + 1 > nEnd || q + 1 + pSection[q] > nEnd)
                return "Group " + strName + " has a description past its record";
            if (groupNames.emplace(-nId, strName).second)
                m_groups.push_back(strName);
        } else {
            if (q + 2 > nEnd)
                return "Parameter " + strName + " ends before its type";
            CC3dParameter param;
            param.m_nType = static_cast<std::int8_t>(pSection[q]);
            if (param.m_nType != CC3dParameter::kChar && param.m_nType != CC3dParameter::kByte &&
                param.m_nType != CC3dParameter::kInt16 && param.m_nType != CC3dParameter::kFloat)
                return "Parameter " + strName + " has the unknown type " + std::to_string(param.m_nType);
            const std::size_t nDims = pSection[q + 1];
            q += 2;
            if (q + nDims > nEnd)
                return "Parameter " + strName + " has dimensions past its record";
            param.m_dims.assign(pSection + q, pSection + q + nDims);
            q += nDims;
            // Checked against the record at each factor: the product cannot overflow, and no size
            // the record cannot hold is ever allocated.
            std::uint64_t nData = static_cast<std::uint64_t>(std::abs(param.m_nType));
            const bool bNoValues =
                std::find(param.m_dims.begin(), param.m_dims.end(), 0) != param.m_dims.end();
            for (const std::uint8_t nDim : param.m_dims) {
                nData = bNoValues ? 0 : nData * nDim;
                if (nData > nEnd - q)
                    return "Parameter " + strName + " has values past its record";
            }
            param.m_data.assign(pSection + q, pSection + q + nData);
            q += static_cast<std::size_t>(nData);
            if (q < nEnd) {
                const std::size_t nDescription = pSection[q];
                if (q + 1 + nDescription > nEnd)
                    return "Parameter " + strName + " has a description past its record";
                param.m_strDescription.assign(pSection + q + 1, pSection + q + 1 + nDescription);
            }
            params.push_back({nId, {strName, std::move(param)}});
        }
        if (nOffset == 0)
            break;
        p = nEnd;
    }

    for (auto& entry : params) {
        const auto it = groupNames.find(entry.first);
        if (it != groupNames.end())
            m_params.emplace(it->second + ':' + entry.second.first, std::move(entry.second.second));
    }
    return {};
}

const CC3dParameter* CC3dParameterSection::Find(const std::string& strGroup, const std::string& strName) const
{
    const auto it = m_params.find(Key(strGroup, strName));
    return it == m_params.end() ? nullptr : &it->second;
}

} // namespace tarvek
