#pragma once

#include "engine/TargetPath.h"
#include "merge/CAlignmentRule.h"

#include <string>
#include <vector>

namespace tarvek {

// What the command line asks for.
struct COptions {
    bool m_bJson = false;
    bool m_bInfo = false;
    bool m_bCsv = false;
    bool m_bRecursive = false;
    bool m_bNewer = false;
    bool m_bQuiet = false;
    bool m_bCalibrated = false;
    // Each target named after the whole source name: SAMPLE.WDH gives SAMPLE.WDH.c3d.
    bool m_bKeepExtension = false;
    bool m_bHelp = false;
    bool m_bVersion = false;
    // Empty: each target beside its source.
    std::string m_strOutputDir;
    // 0: one per processor.
    unsigned m_nJobs = 1;
    // --into: each recording goes into this trial; --offset or --sync place it there.
    std::string m_strTrial;
    std::string m_strOffset;
    std::string m_strSync;
    // What --offset or --sync say, read.
    CAlignmentRule m_rule;
    std::vector<std::string> m_paths;

    ETargetNaming GetNaming() const
    {
        return m_bKeepExtension ? ETargetNaming::KeepExtension : ETargetNaming::ReplaceExtension;
    }
};

extern const char* const kUsage;

// Reads the arguments that follow the program's name, GNU style: long options (or any
// unambiguous beginning of one) with "--opt=value" or "--opt value", short ones alone or
// bundled ("-rq", "-j2", "-o DIR"), options and paths in any order, "--" ending the
// options. False for a usage error, with its text in strError.
bool ParseOptions(const std::vector<std::string>& arguments, COptions& options, std::string& strError);

} // namespace tarvek
