#pragma once

#include <string>

namespace tarvek {

// Paths as this platform writes them: on Windows "\" and a drive's ":" end a folder too.
inline constexpr bool kWindowsPaths =
#ifdef _WIN32
    true;
#else
    false;
#endif

// Where the last component of strPath begins.
inline std::size_t NameStart(const std::string& strPath, bool bWindowsPaths = kWindowsPaths)
{
    const std::size_t nSeparator = strPath.find_last_of(bWindowsPaths ? "/\\:" : "/");
    return nSeparator == std::string::npos ? 0 : nSeparator + 1;
}

// The folder of strPath with its closing separator; empty for a bare name.
inline std::string FolderOf(const std::string& strPath, bool bWindowsPaths = kWindowsPaths)
{
    return strPath.substr(0, NameStart(strPath, bWindowsPaths));
}

inline std::string NameOf(const std::string& strPath, bool bWindowsPaths = kWindowsPaths)
{
    return strPath.substr(NameStart(strPath, bWindowsPaths));
}

} // namespace tarvek
