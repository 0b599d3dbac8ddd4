#pragma once

#include "engine/CFileSystem.h"
#include "engine/CJobHost.h"
#include "engine/CTargetClaims.h"
#include "merge/CAlignmentRule.h"
#include "merge/CMergePlan.h"

#include <string>

namespace tarvek {

// Result texts of a merge's record; a recording that cannot be found or read, and a target
// that cannot be written, get those of a conversion.
inline constexpr const char* kResultMerged = "Merged";
inline constexpr const char* kResultCouldNotMerge = "Could not merge into the trial";

// Puts one recording into a trial and records the outcome with the host, as a conversion
// job records a conversion: the target is named by the caller, written beside it under a
// temporary name and put in place once complete.
class CMergeJob {
public:
    CMergeJob(CJobHost& host, const std::string& strTrial, CFileSystem& fileSystem = GetDiskFileSystem())
        : m_host(host), m_strTrial(strTrial), m_fileSystem(fileSystem)
    {
    }

    // True when the merged file was written. A merge that the host abandons through
    // OnProgress records nothing.
    bool Merge(const std::string& strRecording, const std::string& strTarget);

    // What the last Merge worked out, once it got that far.
    const CMergePlan& GetPlan() const { return m_plan; }
    bool HasPlan() const { return m_bPlanned; }

    CAlignmentRule m_rule;
    // When set, a target already written from another source in this run is refused.
    CTargetClaims* m_pClaims = nullptr;

private:
    bool Refuse(const std::string& strRecording, const std::string& strTarget, const char* pszResult,
                const std::string& strMessage);

    CJobHost& m_host;
    std::string m_strTrial;
    CFileSystem& m_fileSystem;
    CMergePlan m_plan;
    bool m_bPlanned = false;
};

} // namespace tarvek
