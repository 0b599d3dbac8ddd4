#include "cli/Files.h"

namespace tarvek {

std::filesystem::path ToPath(const std::string& strPath)
{
    return std::filesystem::u8path(strPath);
}

std::string ToText(const std::filesystem::path& path)
{
    const std::u8string str = path.u8string();
    return std::string(str.begin(), str.end());
}

std::string MakeAbsolute(const std::string& strPath)
{
    std::error_code error;
    const std::filesystem::path path = std::filesystem::absolute(ToPath(strPath), error);
    return error ? strPath : ToText(path.lexically_normal());
}

bool IsUpToDate(const std::string& strSource, const std::string& strTarget)
{
    std::error_code error;
    const auto source = std::filesystem::last_write_time(ToPath(strSource), error);
    if (error || !std::filesystem::is_regular_file(ToPath(strTarget), error))
        return false;
    const auto target = std::filesystem::last_write_time(ToPath(strTarget), error);
    return !error && target >= source;
}

} // namespace tarvek
