/*
 * Parses a C3D byte image from the header words, along the chain of records in the parameter
 * section, to the data section. It accepts only processor code 84 and a data section that starts
 * right after the counted parameter blocks. The constructor runs Parse once, which either fills
 * m_params, m_groups and m_nDataOffset or stops at the first problem and leaves the reason in
 * m_strError. The accessors read the stored little-endian bytes; callers must first see an empty
 * m_strError and a parameter that exists and holds enough values.
 */
#pragma once

// Reads a C3D file back the way an independent reader does, following the record offsets
// and block counts rather than the writer's own arithmetic, and says what it cannot accept.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace tarvek::test {

class CC3dReader {
public:
    // The raw parts of one parameter record: a type byte whose magnitude is the width of one
    // value, the dimension bytes, the value bytes as stored, and the description.
    struct SParam {
        std::int8_t m_nType = 0;
        std::vector<std::uint8_t> m_dims;
        std::vector<std::uint8_t> m_data;
        std::string m_strDescription;
    };

    // Empty m_strError when the whole file could be read.
    explicit CC3dReader(std::vector<std::uint8_t> file) : m_file(std::move(file)) { m_strError = Parse(); }

    // Words are numbered from 1. Word(9) reads bytes 16 and 17, and HeaderFloat(7) reads the four
    // bytes starting at byte 12.
    std::uint16_t Word(int nWord) const { return U16(2 * static_cast<std::size_t>(nWord - 1)); }
    float HeaderFloat(int nWord) const { return F32(2 * static_cast<std::size_t>(nWord - 1)); }

    const SParam* Find(const std::string& strGroup, const std::string& strName) const
    {
        const auto it = m_params.find({strGroup, strName});
        return it == m_params.end() ? nullptr : &it->second;
    }
    float Float(const std::string& strGroup, const std::string& strName, std::size_t nIndex = 0) const
    {
        float f;
        std::memcpy(&f, Find(strGroup, strName)->m_data.data() + 4 * nIndex, sizeof f);
        return f;
    }
    std::int16_t Int16(const std::string& strGroup, const std::string& strName, std::size_t nIndex = 0) const
    {
        const SParam& param = *Find(strGroup, strName);
        // Two bytes, low byte first, taken as signed, so FF FF gives -1.
        return static_cast<std::int16_t>(param.m_data[2 * nIndex] | (param.m_data[2 * nIndex + 1] << 8));
    }
    std::vector<std::string> Strings(const std::string& strGroup, const std::string& strName) const
    {
        const SParam& param = *Find(strGroup, strName);
        // The first dimension is the string width, and a parameter with no dimensions splits into
        // one-byte strings. For example, dims {4, 2} with "CH01CH02" give "CH01" and "CH02".
        // Padding spaces are kept, and any tail shorter than one width is dropped.
        const std::size_t nWidth = param.m_dims.empty() ? 1 : param.m_dims[0];
        std::vector<std::string> strings;
        for (std::size_t i = 0; i + nWidth <= param.m_data.size(); i += nWidth)
            strings.emplace_back(param.m_data.begin() + static_cast<std::ptrdiff_t>(i),
                                 param.m_data.begin() + static_cast<std::ptrdiff_t>(i + nWidth));
        return strings;
    }

    // A negative scale factor in the header means frames of floats.
    bool IsFloat() const { return HeaderFloat(7) < 0; }
    std::size_t ValueBytes() const { return IsFloat() ? 4 : 2; }

    // Value k of frame i of the data section.
    std::int16_t Value(std::size_t nFrame, std::size_t nValue) const
    {
        // Frames lie Word(3) values apart. With Word(3) = 4, value 1 of frame 2 starts 2 × (8 + 1)
        // = 18 bytes into the data.
        return static_cast<std::int16_t>(U16(m_nDataOffset + 2 * (nFrame * Word(3) + nValue)));
    }
    float FloatValue(std::size_t nFrame, std::size_t nValue) const
    {
        return F32(m_nDataOffset + 4 * (nFrame * Word(3) + nValue));
    }

    std::vector<std::uint8_t> m_file;
    std::string m_strError;
    // Keyed by group name and then parameter name; m_groups lists the group names in the order
    // their records appear.
    std::map<std::pair<std::string, std::string>, SParam> m_params;
    std::vector<std::string> m_groups;
    // Byte offset of the data section, 512 × (Word(9) − 1).
    std::size_t m_nDataOffset = 0;

private:
    // Always little-endian. This matches the byte order of the files Parse accepts, which must
    // carry the Intel processor code.
    std::uint16_t U16(std::size_t n) const
    {
        return static_cast<std::uint16_t>(m_file[n] | (m_file[n + 1] << 8));
    }
    float F32(std::size_t n) const
    {
        float f;
        std::memcpy(&f, m_file.data() + n, sizeof f);
        return f;
    }

    std::string Parse()
    {
        // 1024 bytes cover the header block and the first parameter block, so the fixed reads at
        // bytes 512 to 515 below stay in range.
        if (m_file.size() < 1024)
            return "shorter than a header block and one parameter block";
        if (m_file[0] != 2 || m_file[1] != 0x50)
            return "header block does not point at block 2 with the key 0x50";
        if (m_file[512 + 1] != 0x50 || m_file[512 + 3] != 84)
            return "parameter section header lacks the key or the processor code";
        // Byte 514 counts the parameter blocks, which start at block 2. A count of 1 ends the
        // section at byte 1024.
        const std::size_t nSectionEnd = 512 * (1 + static_cast<std::size_t>(m_file[512 + 2]));
        if (nSectionEnd > m_file.size())
            return "the file ends inside a counted parameter block";
        // With a count of 1, the data must start at block 3, byte 1024; blocks left between the
        // section and the data are refused.
        if (Word(9) != 2 + m_file[512 + 2])
            return "data start does not follow the parameter section";
        m_nDataOffset = 512 * (static_cast<std::size_t>(Word(9)) - 1);

        std::map<int, std::string> groupNames;
        std::vector<std::pair<int, std::pair<std::string, SParam>>> params;
        // The first record follows the section's four-byte header.
        std::size_t p = 516;
        for (;;) {
            if (p >= nSectionEnd)
                return "records run past the parameter section";
            // A negative length marks a locked record, so only the magnitude counts. A zero
            // length, which zero padding also gives, ends the chain.
            const auto nNameLength = static_cast<std::size_t>(std::abs(static_cast<std::int8_t>(m_file[p])));
            if (nNameLength == 0)
                break;
            const auto nId = static_cast<std::int8_t>(m_file[p + 1]);
            const std::size_t nOffsetField = p + 2 + nNameLength;
            if (nOffsetField + 2 > nSectionEnd)
                return "a record runs past the parameter section";
            const std::string strName(m_file.begin() + static_cast<std::ptrdiff_t>(p + 2),
                                      m_file.begin() + static_cast<std::ptrdiff_t>(nOffsetField));
            // The offset counts from the offset field itself. A body of 10 bytes gives an offset
            // of 12.
            const std::size_t nNext = nOffsetField + U16(nOffsetField);
            if (U16(nOffsetField) == 0 || nNext > nSectionEnd)
                return "record " + strName + " points past the parameter section";
            std::size_t q = nOffsetField + 2;
            if (nId < 0) {
                // A group's body is just the description length byte and the description, and it
                // must end exactly where the offset points.
                const std::size_t nDescription = m_file[q];
                if (q + 1 + nDescription != nNext)
                    return "group " + strName + " has an offset that disagrees with its description";
                // Stored under the positive id, so that parameters, whose ids are positive, can
                // find their group after the loop even when they come first.
                groupNames[-nId] = strName;
                m_groups.push_back(strName);
            } else {
                SParam param;
                param.m_nType = static_cast<std::int8_t>(m_file[q]);
                const std::size_t nDims = m_file[q + 1];
                q += 2;
                if (q + nDims > nNext)
                    return "parameter " + strName + " has dimensions past its record";
                param.m_dims.assign(m_file.begin() + static_cast<std::ptrdiff_t>(q),
                                    m_file.begin() + static_cast<std::ptrdiff_t>(q + nDims));
                q += nDims;
                // The data length is |type| times the product of the dimensions. Type −1 with dims
                // {4, 2} takes 8 bytes, and a parameter with no dimensions holds one value.
                std::size_t nData = static_cast<std::size_t>(std::abs(param.m_nType));
                for (const std::uint8_t nDim : param.m_dims)
                    nData *= nDim;
                // The + 1 leaves room for the description length byte that follows the data.
                if (q + nData + 1 > nNext)
                    return "parameter " + strName + " has data past its record";
                param.m_data.assign(m_file.begin() + static_cast<std::ptrdiff_t>(q),
                                    m_file.begin() + static_cast<std::ptrdiff_t>(q + nData));
                q += nData;
                const std::size_t nDescription = m_file[q];
                if (q + 1 + nDescription != nNext)
                    return "parameter " + strName + " has an offset that disagrees with its contents";
                param.m_strDescription.assign(m_file.begin() + static_cast<std::ptrdiff_t>(q + 1),
                                              m_file.begin() + static_cast<std::ptrdiff_t>(nNext));
                params.push_back({nId, {strName, std::move(param)}});
            }
            p = nNext;
        }
        // Parameters are joined to groups only after every record has been read. A repeated group
        // and name pair keeps the later record.
        for (auto& entry : params) {
            const auto it = groupNames.find(entry.first);
            if (it == groupNames.end())
                return "parameter " + entry.second.first + " belongs to no group";
            m_params[{it->second, entry.second.first}] = std::move(entry.second.second);
        }

        // Values per frame times frames, formed in 64 bits because two 16-bit words promoted to
        // int could overflow.
        const std::uint64_t nValues = static_cast<std::uint64_t>(Word(3)) * Word(5);
        // The length must match exactly, with no trailing bytes. For example, 4 floats per frame
        // and 10 frames need 160 bytes after m_nDataOffset.
        if (m_file.size() != m_nDataOffset + ValueBytes() * nValues)
            return "the data section is not as long as the header's frames";
        return {};
    }
};

} // namespace tarvek::test
