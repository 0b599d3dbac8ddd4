#pragma once

#include <string>

namespace tarvek {

// True for a file name whose extension is .wdq, .wdh or .whc in any letter case: the
// recording software writes all three in the same format.
bool IsRecordingName(const std::string& strName);

// True for a file name whose extension is .c3d in any letter case.
bool IsC3dName(const std::string& strName);

} // namespace tarvek
