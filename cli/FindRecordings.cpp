#include "cli/FindRecordings.h"

#include "engine/RecordingName.h"

#include "cli/Files.h"
#include "csv/CCsvExportJob.h"
#include "engine/CConversionJob.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>

namespace tarvek {

namespace {

namespace fs = std::filesystem;

class CSearch {
public:
    CSearch(const std::string& strOutputDir, bool bC3d, std::vector<CFoundFile>& found,
            std::vector<std::string>& errors)
        : m_strOutputDir(strOutputDir), m_bC3d(bC3d), m_found(found), m_errors(errors)
    {
    }

    void Add(const std::string& strSource, const fs::path& subFolder)
    {
        std::string strTarget;
        if (m_strOutputDir.empty())
            strTarget = MakeTargetPath(strSource);
        else if (subFolder.empty())
            strTarget = MakeTargetPathIn(m_strOutputDir, strSource);
        else
            strTarget = MakeTargetPathIn(ToText(ToPath(m_strOutputDir) / subFolder), strSource);
        m_found.push_back({strSource, strTarget});
    }

    void Search(const fs::path& folder, const fs::path& subFolder)
    {
        std::vector<std::pair<std::string, fs::directory_entry>> entries;
        std::error_code error;
        for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
            entries.emplace_back(ToText(it->path().filename()), *it);
        if (error)
            m_errors.push_back("could not search " + ToText(folder) + ": " + error.message());
        std::sort(entries.begin(), entries.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [strName, entry] : entries) {
            std::error_code ignored;
            // Links to folders are not followed: they could lead round in a circle.
            if (entry.is_directory(ignored) && !entry.is_symlink(ignored))
                Search(entry.path(), subFolder / ToPath(strName));
            else if ((IsRecordingName(strName) || (m_bC3d && IsC3dName(strName))) &&
                     entry.is_regular_file(ignored))
                Add(ToText(entry.path()), subFolder);
        }
    }

private:
    const std::string& m_strOutputDir;
    bool m_bC3d;
    std::vector<CFoundFile>& m_found;
    std::vector<std::string>& m_errors;
};

std::vector<CFoundFile> Find(const std::vector<std::string>& paths, bool bRecursive,
                             const std::string& strOutputDir, bool bC3d, std::vector<std::string>& errors,
                             std::vector<bool>& searched)
{
    std::vector<CFoundFile> found;
    const std::string strOutput = strOutputDir.empty() ? std::string() : MakeAbsolute(strOutputDir);
    CSearch search(strOutput, bC3d, found, errors);
    for (const std::string& strPath : paths) {
        const std::string strAbsolute = MakeAbsolute(strPath);
        std::error_code ignored;
        const bool bSearch = bRecursive && fs::is_directory(ToPath(strAbsolute), ignored);
        if (bSearch)
            search.Search(ToPath(strAbsolute), fs::path());
        else
            search.Add(strAbsolute, fs::path());
        searched.resize(found.size(), bSearch);
    }
    return found;
}

} // namespace

std::vector<CFoundFile> FindRecordings(const std::vector<std::string>& paths, bool bRecursive,
                                       const std::string& strOutputDir, std::vector<std::string>& errors)
{
    std::vector<bool> searched;
    return Find(paths, bRecursive, strOutputDir, false, errors, searched);
}

std::vector<CFoundFile> FindExportSources(const std::vector<std::string>& paths, bool bRecursive,
                                          const std::string& strOutputDir, std::vector<std::string>& errors)
{
    std::vector<bool> searched;
    const std::vector<CFoundFile> found = Find(paths, bRecursive, strOutputDir, true, errors, searched);
    std::set<std::string> converted;
    for (std::size_t i = 0; i < found.size(); ++i)
        if (searched[i] && IsRecordingName(found[i].m_strSource))
            converted.insert(MakeTargetPath(found[i].m_strSource));
    std::vector<CFoundFile> sources;
    for (std::size_t i = 0; i < found.size(); ++i)
        if (!searched[i] || !IsC3dName(found[i].m_strSource) || converted.count(found[i].m_strSource) == 0)
            sources.push_back({found[i].m_strSource, MakeCsvPath(found[i].m_strTarget)});
    return sources;
}

} // namespace tarvek
