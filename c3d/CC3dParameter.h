#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tarvek {

// One parameter as a reader finds it: its type, dimensions and the bytes of its values,
// little-endian as stored.
class CC3dParameter {
public:
    enum EType : std::int8_t { kChar = -1, kByte = 1, kInt16 = 2, kFloat = 4 };

    // Number of numeric values; 0 for characters.
    std::size_t GetCount() const;
    // Value nIndex of a numeric parameter: bytes unsigned, 16-bit integers signed.
    double GetNumber(std::size_t nIndex) const;
    // The texts of a character parameter, one per column of the first dimension, with
    // their padding cut off.
    std::vector<std::string> GetStrings() const;

    std::int8_t m_nType = 0;
    std::vector<std::uint8_t> m_dims;
    std::vector<std::uint8_t> m_data;
    std::string m_strDescription;
};

} // namespace tarvek
