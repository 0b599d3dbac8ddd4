#pragma once

#include "CFileSystem.h"

#include <string>

namespace tarvek {

// True when strTarget is a file not older than strSource and exactly as long as the
// conversion of strSource in the layout asked for would write it, which its header and
// description tell without converting. A target cut short by a crash, or written in the
// other layout, is not up to date, whatever its time.
bool IsUpToDate(CFileSystem& fileSystem, const std::string& strSource, const std::string& strTarget,
                bool bCalibrated);

// True when strTarget is a file not older than strSource: all that can be asked of a target
// whose length the source does not tell (a CSV export).
bool IsNotOlder(CFileSystem& fileSystem, const std::string& strSource, const std::string& strTarget);

} // namespace tarvek
