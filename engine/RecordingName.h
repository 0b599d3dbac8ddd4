#pragma once

#include <string>

namespace tarvek {

// True for a file name whose extension is .wdq, .wdh or .whc in any letter case: the
// recording software writes all three in the same format.
bool IsRecordingName(const std::string& strName);

} // namespace tarvek
