/*
 * Reads the values of a parameter, whose bytes are kept in the form of processor type 84.
 * GetNumber gives numbers by index, GetWhole gives them as counts, and GetStrings splits a
 * character parameter into texts by its first dimension.
 */
#include "c3d/CC3dParameter.h"

#include "engine/CByteStream.h"

#include <cmath>

namespace tarvek {

double CC3dParameter::GetNumber(std::size_t nIndex) const
{
    if (m_nType == kChar || nIndex >= GetCount())
        return 0;
    // The type's value is also its width in bytes, so it steps through m_data.
    const std::uint8_t* p = m_data.data() + nIndex * static_cast<std::size_t>(m_nType);
    switch (m_nType) {
    case kByte:
        return p[0];
    case kInt16:
        return static_cast<std::int16_t>(GetU16(p));
    default:
        return GetFloat(p);
    }
}

std::int64_t CC3dParameter::GetWhole(std::size_t nIndex) const
{
    if (m_nType == kChar || nIndex >= GetCount())
        return -1;
    // 16-bit integers are read unsigned here, so a stored -1 gives 65535.
    if (m_nType == kInt16)
        return GetU16(m_data.data() + 2 * nIndex);
    const double fValue = GetNumber(nIndex);
    // The negated test also rejects NaN. Example: 3.5 and -2.0 both give -1.
    if (!(fValue >= 0 && fValue <= 4294967295.0) || fValue != std::floor(fValue))
        return -1;
    return static_cast<std::int64_t>(fValue);
}

std::vector<std::string> CC3dParameter::GetStrings() const
{
    std::vector<std::string> strings;
    if (m_nType != kChar)
        return strings;
    // Example: dimensions 4 x 3 over 12 bytes give three texts of 4 characters. A trailing
    // remainder shorter than nWidth is dropped.
    const std::size_t nWidth = m_dims.empty() ? m_data.size() : m_dims[0];
    if (nWidth == 0)
        return strings;
    for (std::size_t i = 0; i + nWidth <= m_data.size(); i += nWidth) {
        std::string str(m_data.begin() + static_cast<std::ptrdiff_t>(i),
                        m_data.begin() + static_cast<std::ptrdiff_t>(i + nWidth));
        const std::size_t nEnd = str.find_last_not_of(std::string(" \0", 2));
        str.resize(nEnd == std::string::npos ? 0 : nEnd + 1);
        strings.push_back(std::move(str));
    }
    return strings;
}

} // namespace tarvek
