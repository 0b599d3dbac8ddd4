#pragma once

#include "tests/support/CWdqBuilder.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace tarvek::test {

// 16 channels at 2000 per second with nDataBytes of samples, all in a hole of the file:
// a large conversion that takes no room and no time to set up.
inline void WriteSparseRecording(const std::string& strPath, std::uint32_t nDataBytes)
{
    CWdqBuilder builder;
    builder.m_nChannelByte = 16;
    builder.m_nHeaderSize = 110 + 36 * 16 + 2;
    builder.m_fInterval = 1.0 / 2000;
    builder.m_nDataBytes = nDataBytes;
    const std::vector<std::uint8_t> header = builder.BuildHeader();
    const std::filesystem::path path = std::filesystem::u8path(strPath);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
    std::filesystem::resize_file(path, header.size() + std::uint64_t{nDataBytes});
}

} // namespace tarvek::test
