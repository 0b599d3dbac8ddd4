#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tarvek {

// One group of the parameter section, as the file holds it.
class CC3dGroup {
public:
    std::string m_strName; // in the letter case of the file
    std::string m_strDescription;
    // The group's number, 1 to 127; the file stores it negated.
    int m_nId = 0;
    // Stored as a negative name length.
    bool m_bLocked = false;
};

// One parameter as the file holds it: its type, dimensions and values. The values are
// kept in the form of processor type 84 whatever the file's (little-endian integers,
// IEEE floats), so that they read the same from any file and a writer can copy them.
class CC3dParameter {
public:
    enum EType : std::int8_t { kChar = -1, kByte = 1, kInt16 = 2, kFloat = 4 };

    static bool IsType(std::int8_t nType)
    {
        return nType == kChar || nType == kByte || nType == kInt16 || nType == kFloat;
    }

    // Number of values: the product of the dimensions (1 without any); for characters,
    // the number of characters.
    std::size_t GetCount() const
    {
        return m_data.size() / (m_nType == kChar ? 1 : static_cast<std::size_t>(m_nType));
    }
    // Value nIndex of a numeric parameter (bytes unsigned, 16-bit integers signed); 0
    // for characters or past the values.
    double GetNumber(std::size_t nIndex) const;
    // Value nIndex as a count: 16-bit integers unsigned (the format's counts run to
    // 65535), floats when whole and not negative; -1 for anything else.
    std::int64_t GetWhole(std::size_t nIndex) const;
    // The texts of a character parameter, one per column of the first dimension (a
    // single text without dimensions), with their padding of spaces or zero bytes cut off.
    std::vector<std::string> GetStrings() const;

    std::string m_strName; // in the letter case of the file
    std::string m_strDescription;
    int m_nGroupId = 0;
    bool m_bLocked = false;
    std::int8_t m_nType = kChar;
    std::vector<std::uint8_t> m_dims;
    std::vector<std::uint8_t> m_data;
};

} // namespace tarvek
