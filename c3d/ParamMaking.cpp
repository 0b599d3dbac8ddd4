/*
 * Helpers that build CGroup and CParam values with name, description, lock flag and type set.
 * Values are filled through SetValue, so numbers land in their type's bytes.
 */
#include "c3d/ParamMaking.h"

#include <algorithm>

namespace tarvek {

CGroup MakeGroup(const char* pszName, const char* pszDescription, std::int32_t nId)
{
    CGroup group;
    group.m_strName = pszName;
    group.m_strDescription = pszDescription;
    // Every group made here is locked.
    group.m_bLocked = 1;
    group.m_nId = nId;
    return group;
}

CParam MakeParam(std::int32_t nGroupId, const char* pszName, const char* pszDescription, std::int32_t bLocked,
                 std::int16_t nType)
{
    CParam param;
    param.m_nGroupId = nGroupId;
    param.m_strName = pszName;
    param.m_strDescription = pszDescription;
    param.m_bLocked = bLocked;
    param.m_nType = nType;
    return param;
}

CParam MakeScalar(std::int32_t nGroupId, const char* pszName, const char* pszDescription, std::int16_t nType,
                  float fValue)
{
    CParam param = MakeParam(nGroupId, pszName, pszDescription, 1, nType);
    param.m_nValues = 1;
    param.m_pValues.resize(1);
    // Integer types keep only the truncated value: 12.0f in an int16 stores 12.
    param.SetValue(0, fValue);
    return param;
}

CParam MakeArray(std::int32_t nGroupId, const char* pszName, const char* pszDescription, std::int16_t nType,
                 int nCount, float fValue)
{
    CParam param = MakeParam(nGroupId, pszName, pszDescription, 1, nType);
    param.m_nDims = 1;
    param.m_pDims = {static_cast<std::uint8_t>(nCount)};
    param.m_nValues = static_cast<std::int16_t>(nCount);
    param.m_pValues.resize(static_cast<std::size_t>(nCount));
    for (int i = 0; i < nCount; ++i)
        param.SetValue(i, fValue);
    return param;
}

CParam MakeStrings(std::int32_t nGroupId, const char* pszName, const char* pszDescription,
                   std::int32_t bLocked, std::vector<std::string> strings)
{
    CParam param = MakeParam(nGroupId, pszName, pszDescription, bLocked, CParam::kChar);
    // Strings all empty still get a width of one: a width of zero would leave readers
    // strings of no bytes to split, where blanks read as empty.
    std::size_t nWidth = strings.empty() ? 0 : 1;
    for (const std::string& str : strings)
        nWidth = std::max(nWidth, str.size());
    param.m_nDims = 2;
    // Example: {"V", "mV"} gives dimensions {2, 2}. A 300-character string makes the width 255,
    // and DataBytes later cuts the strings to that width.
    param.m_pDims = {static_cast<std::uint8_t>(std::min(nWidth, kMaxStringWidth)),
                     static_cast<std::uint8_t>(strings.size())};
    // One value per string; the characters themselves stay in m_strings.
    param.m_nValues = static_cast<std::int16_t>(strings.size());
    param.m_strings = std::move(strings);
    return param;
}

} // namespace tarvek
