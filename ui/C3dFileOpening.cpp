/*
 * Checks that a path exists, opens it through the given file system, lets a CC3dReader open it,
 * and records the outcome on the host: not found, could not read with the reason in a warning box,
 * or shown with each of the reader's warnings passed on.
 */
#include "ui/C3dFileOpening.h"

#include "c3d/CC3dReader.h"
#include "engine/CConversionJob.h"
#include "engine/CFileSystem.h"
#include "engine/CJobHost.h"
#include "ui/CConversionOutcome.h"

bool OpenC3dFile(tarvek::CJobHost& host, tarvek::CFileSystem& fileSystem, const std::string& strPath)
{
    if (!fileSystem.Exists(strPath)) {
        host.AddRecord(strPath, "", tarvek::kResultNotFound);
        host.ShowMessage("The selected file could not be found", tarvek::EMessageIcon::Warning);
        return false;
    }
    std::string strReason;
    std::vector<std::string> warnings;
    // File errors and running out of memory become the reason text instead of escaping to the
    // caller.
    try {
        const std::unique_ptr<tarvek::CFile> pFile = fileSystem.OpenRead(strPath);
        if (pFile) {
            tarvek::CC3dReader reader(*pFile);
            strReason = reader.Open();
            warnings = reader.GetWarnings();
        } else {
            strReason = "The file could not be opened";
        }
    } catch (const tarvek::CFileException& error) {
        strReason = "Could not read the file: " + error.m_strReason;
    } catch (const std::bad_alloc&) {
        strReason = "Not enough memory to read the file";
    }
    // An empty reason means the reader opened the file.
    if (!strReason.empty()) {
        host.AddRecord(strPath, "", kResultCouldNotReadC3d);
        host.ShowMessage("Could not read C3D file " + strPath + ": " + strReason,
                         tarvek::EMessageIcon::Warning);
        return false;
    }
    host.AddRecord(strPath, "", kResultShown);
    for (const std::string& strWarning : warnings)
        host.ShowWarning(strWarning);
    return true;
}
