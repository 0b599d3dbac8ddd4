#pragma once

#include "CFileSystem.h"
#include "CJobHost.h"
#include "CTargetClaims.h"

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
    // When set, a target already written from another source in this run is refused.
    CTargetClaims* m_pClaims = nullptr;

private:
    CJobHost& m_host;
    CFileSystem& m_fileSystem;
};

// The target beside the source: the source's extension (if any) replaced by ".c3d".
// bWindowsPaths makes "\" and a drive's ":" separators too, as on Windows.
std::string MakeTargetPath(const std::string& strSource, bool bWindowsPaths =
#ifdef _WIN32
                                                             true
#else
                                                             false
#endif
);

// The target in strFolder: the source's file name with its extension replaced by ".c3d".
std::string MakeTargetPathIn(const std::string& strFolder, const std::string& strSource,
                             bool bWindowsPaths =
#ifdef _WIN32
                                 true
#else
                                 false
#endif
);

} // namespace tarvek
