#pragma once

#include <cctype>
#include <string>

namespace tarvek {

// Letter case of the ASCII letters only, whatever the locale: names in files and paths
// compare the same on every machine.
inline std::string Lower(std::string str)
{
    for (char& c : str)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return str;
}

inline std::string Upper(std::string str)
{
    for (char& c : str)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return str;
}

} // namespace tarvek
