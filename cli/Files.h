#pragma once

#include <string>

namespace tarvek {

// strPath made absolute and lexically normal, as the job expects; as it is if that fails.
// Paths are UTF-8 text in the engine and here (on POSIX whatever bytes the name has).
std::string MakeAbsolute(const std::string& strPath);

} // namespace tarvek
