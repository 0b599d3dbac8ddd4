#pragma once

#include "CFileSystem.h"
#include "TargetPath.h"

#include <map>
#include <mutex>
#include <string>

namespace tarvek {

// The refusal of a recording whose target belongs to another, naming that one.
std::string MakeTargetOwnedMessage(const std::string& strOwner);

// Which recording a target belongs to where recordings of one folder share a name
// (SAMPLE.WDQ, SAMPLE.WDH and SAMPLE.WHC all give SAMPLE.c3d): the first of them in byte
// order of their names, in whatever order they are converted, in every run and session. So
// no conversion replaces a target with another recording's data; the others are refused,
// and keeping the extensions in the targets' names gives each its own.
//
// It asks the disk: the folder's listing, and whether the target's folder tells letter case
// apart. With bRemember the answers are kept for the life of the object (a run of the
// command line), else asked anew every time (the window, where files come and go). Safe to
// share between threads.
class CTargetOwners {
public:
    CTargetOwners(CFileSystem& fileSystem, ETargetNaming eNaming, bool bRemember)
        : m_fileSystem(fileSystem), m_eNaming(eNaming), m_bRemember(bRemember)
    {
    }

    // The path of the recording that strSource's target (strTarget) belongs to; empty when
    // it is strSource's own. A source alone with its name, or in a folder that cannot be
    // read, owns its target.
    std::string FindOwner(const std::string& strSource, const std::string& strTarget);

private:
    // The first recording, by name, of each target name in a folder.
    using Owners = std::map<std::string, std::string>;

    const Owners& GetOwners(const std::string& strFolder, bool bIgnoresCase);
    bool IgnoresCase(const std::string& strFolder);

    CFileSystem& m_fileSystem;
    ETargetNaming m_eNaming;
    bool m_bRemember;
    std::mutex m_mutex;
    std::map<std::string, bool> m_ignoresCase;               // by folder
    std::map<std::pair<std::string, bool>, Owners> m_owners; // by folder and letter case rule
};

} // namespace tarvek
