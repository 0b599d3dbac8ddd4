#include "c3d/CC3dParameter.h"

#include "engine/CByteStream.h"

namespace tarvek {

std::size_t CC3dParameter::GetCount() const
{
    switch (m_nType) {
    case kByte:
    case kInt16:
    case kFloat:
        return m_data.size() / static_cast<std::size_t>(m_nType);
    default:
        return 0;
    }
}

double CC3dParameter::GetNumber(std::size_t nIndex) const
{
    if (nIndex >= GetCount())
        return 0;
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

std::vector<std::string> CC3dParameter::GetStrings() const
{
    std::vector<std::string> strings;
    if (m_nType != kChar)
        return strings;
    const std::size_t nWidth = m_dims.empty() ? 1 : m_dims[0];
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
