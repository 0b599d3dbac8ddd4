#pragma once

#include "PathParts.h"

#include <string>

namespace tarvek {

// How a target is named after its recording.
enum class ETargetNaming {
    ReplaceExtension, // SAMPLE.WDH gives SAMPLE.c3d
    KeepExtension     // SAMPLE.WDH gives SAMPLE.WDH.c3d: recordings of one name each get their own
};

// The target's file name for a recording's file name.
std::string MakeTargetName(const std::string& strSourceName, ETargetNaming eNaming);

// The target beside the source: the source's extension (if any) replaced by ".c3d", or
// ".c3d" added. bWindowsPaths makes "\" and a drive's ":" separators too, as on Windows.
std::string MakeTargetPath(const std::string& strSource, ETargetNaming eNaming,
                           bool bWindowsPaths = kWindowsPaths);
inline std::string MakeTargetPath(const std::string& strSource, bool bWindowsPaths = kWindowsPaths)
{
    return MakeTargetPath(strSource, ETargetNaming::ReplaceExtension, bWindowsPaths);
}

// The target in strFolder, named after the source's file name.
std::string MakeTargetPathIn(const std::string& strFolder, const std::string& strSource,
                             ETargetNaming eNaming, bool bWindowsPaths = kWindowsPaths);
inline std::string MakeTargetPathIn(const std::string& strFolder, const std::string& strSource,
                                    bool bWindowsPaths = kWindowsPaths)
{
    return MakeTargetPathIn(strFolder, strSource, ETargetNaming::ReplaceExtension, bWindowsPaths);
}

} // namespace tarvek
