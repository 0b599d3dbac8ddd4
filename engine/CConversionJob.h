#pragma once

#include "CFileSystem.h"
#include "CJobHost.h"
#include "CTargetClaims.h"
#include "CTargetOwners.h"
#include "TargetPath.h"

#include <string>

namespace tarvek {

// Result texts of a conversion record.
inline constexpr const char* kResultConverted = "Converted";
inline constexpr const char* kResultNotFound = "The file could not be found";
inline constexpr const char* kResultCouldNotOpen = "Could not open source file";
inline constexpr const char* kResultCouldNotConvert = "Could not convert to c3d file";

// Turns one WDQ file into the C3D file beside it and records the outcome with the host.
class CConversionJob {
public:
    explicit CConversionJob(CJobHost& host, CFileSystem& fileSystem = GetDiskFileSystem())
        : m_host(host), m_fileSystem(fileSystem)
    {
    }

    // strPath must be a full path. True only for a file converted in batch mode; a
    // conversion outside batch mode ends with the host's ExitInstance and false. A
    // conversion that the host abandons through OnProgress records nothing.
    bool OnOpenDocument(const std::string& strPath);
    // The same, with the target written elsewhere than beside the source.
    bool OnOpenDocument(const std::string& strPath, const std::string& strTarget);

    // Calibrated values in floating point instead of the raw counts.
    bool m_bCalibrated = false;
    // How the target beside the source is named; also which recordings share a target.
    ETargetNaming m_eNaming = ETargetNaming::ReplaceExtension;
    // When set, a target already written from another source in this run is refused.
    CTargetClaims* m_pClaims = nullptr;
    // Who owns a target that recordings of one name share, as a run remembers it; when
    // null, asked of the disk for each file. Made with m_eNaming.
    CTargetOwners* m_pOwners = nullptr;

private:
    CJobHost& m_host;
    CFileSystem& m_fileSystem;
};

} // namespace tarvek
