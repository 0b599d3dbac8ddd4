#include "cli/FindRecordings.h"

#include "cli/Files.h"
#include "engine/CConversionJob.h"
#include "engine/PathParts.h"
#include "engine/RecordingName.h"

#include <algorithm>

namespace tarvek {

namespace {

// strName in strFolder, as this platform writes paths.
std::string Join(const std::string& strFolder, const std::string& strName)
{
    if (strFolder.empty() || NameStart(strFolder) == strFolder.size())
        return strFolder + strName;
    return strFolder + (kWindowsPaths ? "\\" : "/") + strName;
}

class CSearch {
public:
    CSearch(CFileSystem& fileSystem, const std::string& strOutputDir, ETargetNaming eNaming,
            std::vector<CFoundFile>& found, std::vector<std::string>& errors)
        : m_fileSystem(fileSystem), m_strOutputDir(strOutputDir), m_eNaming(eNaming), m_found(found),
          m_errors(errors)
    {
    }

    // strSubFolder: the folders below the one given that the search went through.
    void Add(const std::string& strSource, const std::string& strSubFolder)
    {
        std::string strTarget;
        if (m_strOutputDir.empty())
            strTarget = MakeTargetPath(strSource, m_eNaming);
        else
            strTarget = MakeTargetPathIn(
                strSubFolder.empty() ? m_strOutputDir : Join(m_strOutputDir, strSubFolder), strSource);
        m_found.push_back({strSource, strTarget, false});
    }

    void AddFolder(const std::string& strFolder) { m_found.push_back({strFolder, "", true}); }

    void Search(const std::string& strFolder, const std::string& strSubFolder)
    {
        std::vector<CFolderEntry> entries;
        std::string strError;
        // What was read before a failure is still searched.
        if (!m_fileSystem.ListFolder(strFolder, entries, strError))
            m_errors.push_back("could not search " + strFolder + ": " + strError);
        std::sort(entries.begin(), entries.end(),
                  [](const CFolderEntry& a, const CFolderEntry& b) { return a.m_strName < b.m_strName; });
        for (const CFolderEntry& entry : entries) {
            // Links to folders are not followed: they could lead round in a circle.
            if (entry.m_eKind == CFileStatus::EKind::Folder)
                Search(Join(strFolder, entry.m_strName),
                       strSubFolder.empty() ? entry.m_strName : Join(strSubFolder, entry.m_strName));
            else if (entry.m_eKind == CFileStatus::EKind::File && IsRecordingName(entry.m_strName))
                Add(Join(strFolder, entry.m_strName), strSubFolder);
        }
    }

private:
    CFileSystem& m_fileSystem;
    const std::string& m_strOutputDir;
    ETargetNaming m_eNaming;
    std::vector<CFoundFile>& m_found;
    std::vector<std::string>& m_errors;
};

} // namespace

std::vector<CFoundFile> FindRecordings(const std::vector<std::string>& paths, bool bRecursive,
                                       const std::string& strOutputDir, std::vector<std::string>& errors,
                                       ETargetNaming eNaming, CFileSystem& fileSystem)
{
    std::vector<CFoundFile> found;
    const std::string strOutput = strOutputDir.empty() ? std::string() : MakeAbsolute(strOutputDir);
    CSearch search(fileSystem, strOutput, eNaming, found, errors);
    for (const std::string& strPath : paths) {
        const std::string strAbsolute = MakeAbsolute(strPath);
        CFileStatus status;
        if (!fileSystem.GetFileStatus(strAbsolute, status) || status.m_eKind != CFileStatus::EKind::Folder)
            search.Add(strAbsolute, "");
        else if (bRecursive)
            search.Search(strAbsolute, "");
        else
            search.AddFolder(strAbsolute);
    }
    return found;
}

} // namespace tarvek
