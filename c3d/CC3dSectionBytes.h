#pragma once

#include "engine/CFile.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tarvek {

// The bytes of the section, read from the file only as far as the records reach: a wall
// far away (a data section that starts late) costs nothing unless records run there.
class CC3dSectionBytes {
public:
    CC3dSectionBytes(CFile& file, std::uint64_t nStart, std::size_t nWall, std::size_t nFirstRead)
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

} // namespace tarvek
