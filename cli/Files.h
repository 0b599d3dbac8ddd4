#pragma once

#include <filesystem>
#include <string>

namespace tarvek {

// Paths are UTF-8 text in the engine and here (on POSIX whatever bytes the name has);
// these turn them into std::filesystem paths and back.
std::filesystem::path ToPath(const std::string& strPath);
std::string ToText(const std::filesystem::path& path);

// strPath made absolute and lexically normal, as the job expects; as it is if that fails.
std::string MakeAbsolute(const std::string& strPath);

// True when strTarget is a file that was last written no earlier than strSource.
bool IsUpToDate(const std::string& strSource, const std::string& strTarget);

} // namespace tarvek
