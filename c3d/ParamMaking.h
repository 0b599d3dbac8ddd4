#pragma once

#include "c3d/CGroup.h"
#include "c3d/CParam.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tarvek {

// The longest string a one-byte string width can describe.
inline constexpr std::size_t kMaxStringWidth = 255;

// A locked group.
CGroup MakeGroup(const char* pszName, const char* pszDescription, std::int32_t nId);

CParam MakeParam(std::int32_t nGroupId, const char* pszName, const char* pszDescription, std::int32_t bLocked,
                 std::int16_t nType);

// Locked, no dimensions and one value.
CParam MakeScalar(std::int32_t nGroupId, const char* pszName, const char* pszDescription, std::int16_t nType,
                  float fValue);

// Locked, one dimension of nCount values, each fValue.
CParam MakeArray(std::int32_t nGroupId, const char* pszName, const char* pszDescription, std::int16_t nType,
                 int nCount, float fValue);

// Strings padded to the longest of them, at most kMaxStringWidth.
CParam MakeStrings(std::int32_t nGroupId, const char* pszName, const char* pszDescription,
                   std::int32_t bLocked, std::vector<std::string> strings);

} // namespace tarvek
