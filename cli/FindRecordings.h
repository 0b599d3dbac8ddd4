#pragma once

#include <string>
#include <vector>

namespace tarvek {

// One file of a run and the target it is converted to; both full paths.
struct CFoundFile {
    std::string m_strSource;
    std::string m_strTarget;
};

// The files of a run, in order. Each path stands for itself, except that with bRecursive a
// folder is searched depth first in name order for recordings, and other files in it are
// left alone. Targets go beside their sources, or into strOutputDir when it is given, there
// in the sub-folders that the search went through. A folder that cannot be searched is
// told in errors, and the search goes on.
std::vector<CFoundFile> FindRecordings(const std::vector<std::string>& paths, bool bRecursive,
                                       const std::string& strOutputDir, std::vector<std::string>& errors);

// The files of a CSV export, as FindRecordings finds them, but a search also finds C3D
// files, and each target is NAME.csv. A C3D file found in a search that is the target
// beside a recording it also found (converted from it) is left out: the recording is
// exported under that name.
std::vector<CFoundFile> FindExportSources(const std::vector<std::string>& paths, bool bRecursive,
                                          const std::string& strOutputDir, std::vector<std::string>& errors);

} // namespace tarvek
