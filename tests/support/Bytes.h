#pragma once

// Byte strings written out by hand in tests: hex, text and their concatenation.

#include <cstdint>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

namespace tarvek::test {

using Bytes = std::vector<std::uint8_t>;

// "FA FF" as bytes.
inline Bytes Hex(const std::string& strHex)
{
    Bytes bytes;
    std::istringstream stream(strHex);
    unsigned nByte;
    while (stream >> std::hex >> nByte)
        bytes.push_back(static_cast<std::uint8_t>(nByte));
    return bytes;
}

inline Bytes Text(const std::string& str)
{
    return Bytes(str.begin(), str.end());
}

inline Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes bytes;
    for (const Bytes& part : parts)
        bytes.insert(bytes.end(), part.begin(), part.end());
    return bytes;
}

// Empty when the bytes do not reach that far.
inline Bytes Slice(const Bytes& bytes, std::size_t nStart, std::size_t nLength)
{
    if (nStart + nLength > bytes.size())
        return {};
    return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(nStart),
                 bytes.begin() + static_cast<std::ptrdiff_t>(nStart + nLength));
}

} // namespace tarvek::test
