#pragma once

#include "engine/CFileSystem.h"
#include "engine/TargetPath.h"

#include <string>
#include <vector>

namespace tarvek {

// After the path of a folder named without -r.
inline constexpr const char* kMsgFolderWithoutSearch = " is a folder; use -r to search it";

// One file of a run and the target it is converted to; both full paths. A folder named
// without a search has no target: it is refused as the run comes to it.
struct CFoundFile {
    std::string m_strSource;
    std::string m_strTarget;
    bool m_bFolder = false;
};

// The files of a run, in order. Each path stands for itself, except that with bRecursive a
// folder is searched depth first in name order for recordings, and other files in it are
// left alone. Targets, named as eNaming says, go beside their sources, or into strOutputDir
// when it is given, there in the sub-folders that the search went through. A folder that
// cannot be searched is told in errors, and the search goes on. Every question goes to the
// file layer.
std::vector<CFoundFile> FindRecordings(const std::vector<std::string>& paths, bool bRecursive,
                                       const std::string& strOutputDir, std::vector<std::string>& errors,
                                       ETargetNaming eNaming = ETargetNaming::ReplaceExtension,
                                       CFileSystem& fileSystem = GetDiskFileSystem());

// The files of a CSV export, as FindRecordings finds them, but a search also finds C3D
// files, and each target is NAME.csv (a recording's named as eNaming says). A C3D file found in a search that
// is the target beside a recording it also found (converted from it) is left out: the recording is exported
// under that name.
std::vector<CFoundFile> FindExportSources(const std::vector<std::string>& paths, bool bRecursive,
                                          const std::string& strOutputDir, std::vector<std::string>& errors,
                                          ETargetNaming eNaming = ETargetNaming::ReplaceExtension,
                                          CFileSystem& fileSystem = GetDiskFileSystem());

} // namespace tarvek
