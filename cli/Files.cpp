/*
 * Uses u8path so the UTF-8 text is read as UTF-8 on every platform, and returns the input
 * unchanged when absolute() reports an error.
 */
#include "cli/Files.h"

#include <filesystem>

namespace tarvek {

std::string MakeAbsolute(const std::string& strPath)
{
    std::error_code error;
    const std::filesystem::path path = std::filesystem::absolute(std::filesystem::u8path(strPath), error);
    if (error)
        return strPath;
    const std::u8string str = path.lexically_normal().u8string();
    return std::string(str.begin(), str.end());
}

} // namespace tarvek
