#pragma once

#include "cli/CCliHost.h"

#include <cstdio>
#include <string>

namespace tarvek {

// Reads a C3D file with the library's reader and prints what it holds: its storage,
// frames, rates, points, analog channels, events, and every group and parameter; the
// faults it read past go to the host as warnings. False when it could not be read.
bool PrintC3dInfo(CCliHost& host, const std::string& strSource, bool bJson, std::FILE* pOut);

} // namespace tarvek
