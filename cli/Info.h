#pragma once

#include "cli/CCliHost.h"
#include "cli/COptions.h"

#include <cstdio>
#include <string>

namespace tarvek {

// Reads a recording as a conversion with these options would and prints what the target
// would hold, or a C3D file (a ".c3d" name in any letter case) as it is, writing nothing.
// False when the file could not be read.
bool PrintInfo(CCliHost& host, const std::string& strSource, const COptions& options, std::FILE* pOut);

} // namespace tarvek
