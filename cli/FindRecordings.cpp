/*
 * Turns the paths named on the command line into the ordered list of files for a run, with their
 * targets. Find treats each path by its kind and fills a parallel vector, searched, marking the
 * entries that came from a folder search. FindRecordings returns Find's list as it is.
 * FindExportSources also admits C3D files, drops a searched C3D file that is a searched
 * recording's conversion target, and turns every target into a CSV path.
 */
#include "cli/FindRecordings.h"

#include "cli/Files.h"
#include "csv/CCsvExportJob.h"
#include "engine/CConversionJob.h"
#include "engine/PathParts.h"
#include "engine/RecordingName.h"

#include <algorithm>
#include <set>

namespace tarvek {

namespace {

// strName in strFolder, as this platform writes paths.
std::string Join(const std::string& strFolder, const std::string& strName)
{
    // No separator is added when strFolder is empty or when NameStart finds nothing after its last
    // separator, so that no separator is doubled.
    if (strFolder.empty() || NameStart(strFolder) == strFolder.size())
        return strFolder + strName;
    return strFolder + (kWindowsPaths ? "\\" : "/") + strName;
}

// Keeps references to Find's output folder and result vectors, so it must not outlive that call.
class CSearch {
public:
    CSearch(CFileSystem& fileSystem, const std::string& strOutputDir, ETargetNaming eNaming, bool bC3d,
            std::vector<CFoundFile>& found, std::vector<std::string>& errors)
        : m_fileSystem(fileSystem), m_strOutputDir(strOutputDir), m_eNaming(eNaming), m_bC3d(bC3d),
          m_found(found), m_errors(errors)
    {
    }

    // strSubFolder: the folders below the one given that the search went through.
    void Add(const std::string& strSource, const std::string& strSubFolder)
    {
        // A C3D file exported keeps its own name: trial.c3d gives trial.csv.
        const ETargetNaming eNaming =
            m_bC3d && IsC3dName(strSource) ? ETargetNaming::ReplaceExtension : m_eNaming;
        std::string strTarget;
        if (m_strOutputDir.empty())
            strTarget = MakeTargetPath(strSource, eNaming);
        else
            strTarget =
                MakeTargetPathIn(strSubFolder.empty() ? m_strOutputDir : Join(m_strOutputDir, strSubFolder),
                                 strSource, eNaming);
        m_found.push_back({strSource, strTarget, false});
    }

    // A folder named without -r gets an empty target and is marked as a folder.
    void AddFolder(const std::string& strFolder) { m_found.push_back({strFolder, "", true}); }

    void Search(const std::string& strFolder, const std::string& strSubFolder)
    {
        std::vector<CFolderEntry> entries;
        std::string strError;
        // What was read before a failure is still searched.
        if (!m_fileSystem.ListFolder(strFolder, entries, strError))
            m_errors.push_back("could not search " + strFolder + ": " + strError);
        // Names are compared byte by byte, so upper-case names come before lower-case ones. Each
        // folder is searched at its place in that order, which makes the search depth first.
        std::sort(entries.begin(), entries.end(),
                  [](const CFolderEntry& a, const CFolderEntry& b) { return a.m_strName < b.m_strName; });
        for (const CFolderEntry& entry : entries) {
            // Links to folders are not followed: they could lead round in a circle.
            if (entry.m_eKind == CFileStatus::EKind::Folder)
                Search(Join(strFolder, entry.m_strName),
                       strSubFolder.empty() ? entry.m_strName : Join(strSubFolder, entry.m_strName));
            else if (entry.m_eKind == CFileStatus::EKind::File &&
                     (IsRecordingName(entry.m_strName) || (m_bC3d && IsC3dName(entry.m_strName))))
                Add(Join(strFolder, entry.m_strName), strSubFolder);
        }
    }

private:
    CFileSystem& m_fileSystem;
    const std::string& m_strOutputDir;
    ETargetNaming m_eNaming;
    bool m_bC3d;
    std::vector<CFoundFile>& m_found;
    std::vector<std::string>& m_errors;
};

std::vector<CFoundFile> Find(const std::vector<std::string>& paths, bool bRecursive,
                             const std::string& strOutputDir, ETargetNaming eNaming, bool bC3d,
                             CFileSystem& fileSystem, std::vector<std::string>& errors,
                             std::vector<bool>& searched)
{
    std::vector<CFoundFile> found;
    // The output folder is made absolute once, here, so every target under it is a full path.
    const std::string strOutput = strOutputDir.empty() ? std::string() : MakeAbsolute(strOutputDir);
    CSearch search(fileSystem, strOutput, eNaming, bC3d, found, errors);
    for (const std::string& strPath : paths) {
        const std::string strAbsolute = MakeAbsolute(strPath);
        CFileStatus status;
        // A path whose status cannot be read, such as a missing one, counts as a file and is added
        // with its target.
        const bool bFolder =
            fileSystem.GetFileStatus(strAbsolute, status) && status.m_eKind == CFileStatus::EKind::Folder;
        if (!bFolder)
            search.Add(strAbsolute, "");
        else if (bRecursive)
            search.Search(strAbsolute, "");
        else
            search.AddFolder(strAbsolute);
        // New entries get this path's flag: only the files found by searching a folder are marked
        // true. A folder added without -r is marked false.
        searched.resize(found.size(), bFolder && bRecursive);
    }
    return found;
}

} // namespace

std::vector<CFoundFile> FindRecordings(const std::vector<std::string>& paths, bool bRecursive,
                                       const std::string& strOutputDir, std::vector<std::string>& errors,
                                       ETargetNaming eNaming, CFileSystem& fileSystem)
{
    std::vector<bool> searched;
    return Find(paths, bRecursive, strOutputDir, eNaming, false, fileSystem, errors, searched);
}

std::vector<CFoundFile> FindExportSources(const std::vector<std::string>& paths, bool bRecursive,
                                          const std::string& strOutputDir, std::vector<std::string>& errors,
                                          ETargetNaming eNaming, CFileSystem& fileSystem)
{
    std::vector<bool> searched;
    const std::vector<CFoundFile> found =
        Find(paths, bRecursive, strOutputDir, eNaming, true, fileSystem, errors, searched);
    // The conversion targets beside the recordings found by a search; MakeTargetPath is used even
    // when an output folder is set.
    std::set<std::string> converted;
    for (std::size_t i = 0; i < found.size(); ++i)
        if (searched[i] && IsRecordingName(found[i].m_strSource))
            converted.insert(MakeTargetPath(found[i].m_strSource, eNaming));
    std::vector<CFoundFile> sources;
    for (std::size_t i = 0; i < found.size(); ++i) {
        const CFoundFile& file = found[i];
        if (file.m_bFolder)
            sources.push_back(file);
        else if (!searched[i] || !IsC3dName(file.m_strSource) || converted.count(file.m_strSource) == 0)
            sources.push_back({file.m_strSource, MakeCsvPath(file.m_strTarget), false});
    }
    return sources;
}

} // namespace tarvek
