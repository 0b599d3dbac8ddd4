#pragma once

#include "tests/support/CScratchDir.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

namespace tarvek::test {

// The temporary files in the folder that have samples in them: conversions under way.
inline std::size_t CountTemporaries(const CScratchDir& dir)
{
    std::size_t nCount = 0;
    for (const std::string& strName : dir.List()) {
        if (strName[0] != '.' || !strName.ends_with(".tmp"))
            continue;
        // A small file's temporary may be renamed between the listing and the size, which
        // then comes back as the largest size there is.
        std::error_code error;
        const std::uintmax_t nSize = std::filesystem::file_size(dir.m_path / strName, error);
        if (!error && nSize > 65536)
            ++nCount;
    }
    return nCount;
}

} // namespace tarvek::test
