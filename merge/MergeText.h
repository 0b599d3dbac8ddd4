#pragma once

// Texts the merge's messages are made of, shared by its files.

#include "engine/CCod.h"

#include <cstdio>
#include <string>
#include <vector>

namespace tarvek::merge_text {

inline std::string Number(double fValue)
{
    char szText[32];
    std::snprintf(szText, sizeof szText, "%.9g", fValue);
    return szText;
}

inline std::string Seconds(double fValue)
{
    char szText[32];
    std::snprintf(szText, sizeof szText, "%.3f", fValue);
    return szText;
}

inline std::string Trimmed(const std::string& str)
{
    const std::size_t nFirst = str.find_first_not_of(' ');
    const std::size_t nLast = str.find_last_not_of(' ');
    return nFirst == std::string::npos ? std::string() : str.substr(nFirst, nLast - nFirst + 1);
}

// A list of the recording's analog parameters as its conversion writes them.
inline const std::vector<std::string>& Strings(const CCod& cod, const char* pszName)
{
    return cod.m_params[static_cast<std::size_t>(cod.FindParam("Analog", pszName))]->m_strings;
}

} // namespace tarvek::merge_text
