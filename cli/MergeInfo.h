#pragma once

#include "cli/CCliHost.h"
#include "merge/CAlignmentRule.h"

#include <cstdio>
#include <string>

namespace tarvek {

// Reads a recording and a trial as a merge would and prints where the recording would
// land and at which rate, writing nothing. False when the two cannot be merged.
bool PrintMergeInfo(CCliHost& host, const std::string& strTrial, const std::string& strSource,
                    const CAlignmentRule& rule, bool bJson, std::FILE* pOut);

} // namespace tarvek
