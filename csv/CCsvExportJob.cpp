/*
 * Exports one recording or C3D file to CSV and records the outcome with the host. Export first
 * runs the checks that can refuse a source: missing, owned by another recording, target claimed
 * earlier, or target being the source itself. Write then reads the source and fills a CCsvWriter.
 * Write reports failure by throwing, and the throw destroys the writer, whose uncommitted files
 * remove their temporaries. Export's catch then turns each failure kind into one record and its
 * messages.
 */
#include "csv/CCsvExportJob.h"

#include "csv/CsvFromC3d.h"
#include "csv/CsvFromRecording.h"
#include "engine/CCod.h"
#include "engine/CConversionJob.h"
#include "engine/RecordingName.h"

#include <new>

namespace tarvek {

namespace {

// The source could not be read; its messages are shown.
class CSourceFailure {};

} // namespace

// Only a dot inside the last path component counts as an extension. "/data/run.1/trial" has no dot
// after its last slash, so it becomes "/data/run.1/trial.csv", while "/data/walk.c3d" becomes
// "/data/walk.csv". On Windows a backslash or a drive colon also ends the folder part.
std::string MakeCsvPath(const std::string& strC3dPath)
{
    const std::size_t nName = strC3dPath.find_last_of(
#ifdef _WIN32
        "/\\:"
#else
        "/"
#endif
    );
    const std::size_t nStart = nName == std::string::npos ? 0 : nName + 1;
    const std::size_t nDot = strC3dPath.rfind('.');
    return strC3dPath.substr(0, nDot != std::string::npos && nDot >= nStart ? nDot : strC3dPath.size()) +
           ".csv";
}

// Records the refusal under the target, then shows the reason followed by the could-not-export
// text. It returns false so that callers can return it.
bool CCsvExportJob::Refuse(const std::string& strSource, const std::string& strTarget,
                           const std::string& strWhy)
{
    m_host.AddRecord(strSource, strTarget, kResultCouldNotExport);
    m_host.ShowMessage(strWhy, EMessageIcon::Warning);
    m_host.ShowMessage(kResultCouldNotExport, EMessageIcon::Warning);
    return false;
}

bool CCsvExportJob::Export(const std::string& strSource, const std::string& strTarget)
{
    // Cleared first, so a failed export never leaves the previous export's files in m_written.
    m_written.clear();
    if (!m_fileSystem.Exists(strSource)) {
        m_host.AddRecord(strSource, "", kResultNotFound);
        m_host.ShowMessage("The selected file could not be found", EMessageIcon::Warning);
        return false;
    }
    // The owner check applies only to recording names; a C3D source is not checked here.
    if (m_pOwners && IsRecordingName(strSource)) {
        const std::string strOwner = m_pOwners->FindOwner(strSource, strTarget);
        if (!strOwner.empty())
            return Refuse(strSource, strTarget, MakeTargetOwnedMessage(strOwner));
    }
    // The claim is made here, before the same-file check. A later source naming the same target is
    // refused with the first source's name.
    if (m_pClaims) {
        const std::string strFirst = m_pClaims->Claim(strTarget, strSource);
        if (!strFirst.empty())
            return Refuse(strSource, strTarget, kMsgTargetTaken + strFirst);
    }
    // A path spelled differently that still names the source is caught only by IsSameFile.
    if (strTarget == strSource || m_fileSystem.IsSameFile(strSource, strTarget))
        return Refuse(strSource, strTarget, "The target file is the source file");

    const std::string strOpenFailure = "Could not open file " + strSource;
    try {
        m_written = Write(strSource, strTarget);
    } catch (const CConversionCancelled&) {
        // A cancelled export records and shows nothing; unwinding has already removed the writer's
        // temporary files.
        return false;
    } catch (const CSourceFailure&) {
        m_host.AddRecord(strSource, strTarget, kResultCouldNotOpen);
        m_host.ShowMessage(strOpenFailure, EMessageIcon::Warning);
        return false;
    } catch (const CFileException& error) {
        m_host.AddRecord(strSource, strTarget, kResultCouldNotOpen);
        m_host.ShowMessage("Could not read file " + strSource + ": " + error.m_strReason,
                           EMessageIcon::Warning);
        m_host.ShowMessage(strOpenFailure, EMessageIcon::Warning);
        return false;
    } catch (const CCsvFileError& error) {
        // A write-side failure is a refusal to export rather than an open failure. An empty reason
        // means the temporary file could not be created.
        return Refuse(strSource, strTarget,
                      error.m_strReason.empty()
                          ? "Could not open file to write: " + error.m_strPath
                          : "Could not write file " + error.m_strPath + ": " + error.m_strReason);
    } catch (const std::bad_alloc&) {
        // Running out of memory records could-not-export, shown as information rather than as a
        // warning.
        m_host.AddRecord(strSource, strTarget, kResultCouldNotExport);
        m_host.ShowMessage(kMsgNoMemory, EMessageIcon::Information);
        return false;
    }
    m_host.AddRecord(strSource, strTarget, kResultExported);
    return true;
}

// A C3D name is read with CC3dReader, and its parse error string is rethrown as a read
// CFileException. Any other name is opened as a recording. Commit puts the files in place only
// after all their rows are written.
std::vector<std::string> CCsvExportJob::Write(const std::string& strSource, const std::string& strTarget)
{
    CCsvWriter writer(m_fileSystem, strTarget);
    if (IsC3dName(strSource)) {
        const std::unique_ptr<CFile> file = m_fileSystem.OpenRead(strSource);
        if (!file)
            throw CSourceFailure();
        CC3dReader reader(*file);
        const std::string strError = reader.Open();
        if (!strError.empty())
            throw CFileException(CFileException::EKind::Read, strError);
        for (const std::string& strWarning : reader.GetWarnings())
            m_host.ShowWarning(strWarning);
        WriteC3dCsv(reader, writer, &m_host);
        return writer.Commit();
    }
    CCod cod(m_host, m_fileSystem);
    cod.m_strSourcePath = strSource;
    cod.m_bCalibrated = true;
    if (!cod.Open())
        throw CSourceFailure();
    WriteRecordingCsv(cod, writer, &m_host);
    // The recording's data is freed before Commit moves the files.
    cod.FreeAll();
    return writer.Commit();
}

} // namespace tarvek
