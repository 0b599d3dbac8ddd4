#pragma once

#include "engine/CFileSystem.h"
#include "engine/CJobHost.h"
#include "engine/CTargetClaims.h"
#include "engine/CTargetOwners.h"

#include <string>
#include <vector>

namespace tarvek {

// Result texts of an export's record; a source that is missing is kResultNotFound, one
// that cannot be read kResultCouldNotOpen, as for a conversion.
inline constexpr const char* kResultExported = "Exported";
inline constexpr const char* kResultCouldNotExport = "Could not export to CSV file";

// Writes the CSV files of one recording or C3D file (a ".c3d" name in any letter case) and
// records the outcome with the host, as the conversion job does: the messages of a
// failure, the warnings of what was read past, progress, and an export that the host
// abandons through OnProgress, which records nothing and leaves nothing behind.
class CCsvExportJob {
public:
    explicit CCsvExportJob(CJobHost& host, CFileSystem& fileSystem = GetDiskFileSystem())
        : m_host(host), m_fileSystem(fileSystem)
    {
    }

    // Writes strTarget (NAME.csv, a full path) and beside it NAME.points.csv and
    // NAME.events.csv when the source has points or events. True when they were written.
    bool Export(const std::string& strSource, const std::string& strTarget);

    // When set, a target already written from another source in this run is refused.
    CTargetClaims* m_pClaims = nullptr;
    // When set, a recording whose name belongs to another of its folder (SAMPLE.WDQ beside
    // SAMPLE.WDH) is refused, as its conversion is, so that neither replaces the other's CSV.
    CTargetOwners* m_pOwners = nullptr;
    // The files of the last export, in place; empty when it failed.
    std::vector<std::string> m_written;

private:
    bool Refuse(const std::string& strSource, const std::string& strTarget, const std::string& strWhy);
    std::vector<std::string> Write(const std::string& strSource, const std::string& strStem);

    CJobHost& m_host;
    CFileSystem& m_fileSystem;
};

// The CSV file of a C3D target: its ".c3d" extension, or whatever it has, replaced by ".csv".
std::string MakeCsvPath(const std::string& strC3dPath);

} // namespace tarvek
