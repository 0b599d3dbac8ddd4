/*
 * Turns one source into its target for the host. Before a CCod is made, the checks run in this
 * order: the source exists, no other recording of the same name owns the target, no earlier source
 * in the run claimed it, and the target is not the source itself. Each outcome goes to the host as
 * an AddRecord result and, on failure, as warning messages. File exceptions are sorted into read
 * and write failures by their kind. A conversion the host cancels records nothing. The wait cursor
 * is held by a scoped guard, so it ends on every way out.
 */
#include "engine/CConversionJob.h"

#include "engine/CCod.h"

namespace tarvek {

namespace {

// Ends the wait cursor on every way out of a conversion, exceptions included.
class CWaitCursor {
public:
    // The cursor begins on construction. The destructor ends it only if End has not already done
    // so.
    explicit CWaitCursor(CJobHost& host) : m_host(host) { m_host.BeginWaitCursor(); }
    ~CWaitCursor() { End(); }
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
    // m_bActive makes a second call do nothing. An early End before a message, followed by the
    // destructor, therefore ends the cursor only once.
    void End()
    {
        if (m_bActive) {
            m_bActive = false;
            m_host.EndWaitCursor();
        }
    }

private:
    CJobHost& m_host;
    bool m_bActive = true;
};

} // namespace

bool CConversionJob::OnOpenDocument(const std::string& strPath)
{
    // The target is named from the source by m_eNaming, for example by replacing the extension.
    return OnOpenDocument(strPath, MakeTargetPath(strPath, m_eNaming));
}

bool CConversionJob::OnOpenDocument(const std::string& strPath, const std::string& strTarget)
{
    if (!m_fileSystem.Exists(strPath)) {
        m_host.AddRecord(strPath, "", kResultNotFound);
        m_host.ShowMessage("The selected file could not be found", EMessageIcon::Warning);
        return false;
    }
    const std::string strOpenFailure = "Could not open file " + strPath;

    // Recordings of one name in one folder (SAMPLE.WDQ and SAMPLE.WDH) would replace each
    // other's target from one run to the next: the first of them by name keeps it.
    CTargetOwners owners(m_fileSystem, m_eNaming, false);
    // A run-wide owner table is used when the job has one. Otherwise a local one asks the disk. A
    // non-empty result names the recording that keeps the target.
    const std::string strOwner = (m_pOwners ? *m_pOwners : owners).FindOwner(strPath, strTarget);
    if (!strOwner.empty()) {
        m_host.AddRecord(strPath, strTarget, kResultCouldNotConvert);
        m_host.ShowMessage(MakeTargetOwnedMessage(strOwner), EMessageIcon::Warning);
        m_host.ShowMessage(kResultCouldNotConvert, EMessageIcon::Warning);
        return false;
    }

    if (m_pClaims) {
        // A non-empty result names the source that claimed this target earlier in the run.
        const std::string strFirst = m_pClaims->Claim(strTarget, strPath);
        if (!strFirst.empty()) {
            m_host.AddRecord(strPath, strTarget, kResultCouldNotConvert);
            m_host.ShowMessage(kMsgTargetTaken + strFirst, EMessageIcon::Warning);
            m_host.ShowMessage(kResultCouldNotConvert, EMessageIcon::Warning);
            return false;
        }
    }

    // Writing the target would destroy the source before it is read.
    if (strTarget == strPath || m_fileSystem.IsSameFile(strPath, strTarget)) {
        m_host.AddRecord(strPath, strTarget, kResultCouldNotConvert);
        m_host.ShowMessage("The target file is the source file", EMessageIcon::Warning);
        m_host.ShowMessage(kResultCouldNotConvert, EMessageIcon::Warning);
        return false;
    }

    // The host serves as both the message sink and the progress sink of the converter.
    CCod cod(m_host, m_fileSystem);
    cod.m_strSourcePath = strPath;
    cod.m_bCalibrated = m_bCalibrated;
    cod.m_pProgress = &m_host;
    // The cursor begins only after every refusal above, so those messages appear without it.
    CWaitCursor waitCursor(m_host);
    bool bWritten;
    try {
        if (!cod.Open()) {
            m_host.AddRecord(strPath, strTarget, kResultCouldNotOpen);
            waitCursor.End();
            m_host.ShowMessage(strOpenFailure, EMessageIcon::Warning);
            return false;
        }
        bWritten = cod.WriteC3D(strTarget);
    } catch (const CConversionCancelled&) {
        cod.FreeAll();
        return false;
    } catch (const CFileException& error) {
        cod.FreeAll();
        waitCursor.End();
        // A read failure is reported as a failure to open the source. Every other kind is reported
        // as a failure to convert.
        if (error.m_eKind == CFileException::EKind::Read) {
            m_host.AddRecord(strPath, strTarget, kResultCouldNotOpen);
            m_host.ShowMessage("Could not read file " + strPath + ": " + error.m_strReason,
                               EMessageIcon::Warning);
            m_host.ShowMessage(strOpenFailure, EMessageIcon::Warning);
        } else {
            m_host.AddRecord(strPath, strTarget, kResultCouldNotConvert);
            m_host.ShowMessage("Could not write file " + strTarget + ": " + error.m_strReason,
                               EMessageIcon::Warning);
            m_host.ShowMessage(kResultCouldNotConvert, EMessageIcon::Warning);
        }
        return false;
    }
    cod.FreeAll();
    waitCursor.End();

    if (!bWritten) {
        m_host.AddRecord(strPath, strTarget, kResultCouldNotConvert);
        m_host.ShowMessage(kResultCouldNotConvert, EMessageIcon::Warning);
        return false;
    }
    m_host.AddRecord(strPath, strTarget, kResultConverted);
    // In batch mode the views are refreshed and the call answers true. Outside it, even a
    // successful conversion ends the program through ExitInstance and answers false.
    if (m_host.IsBatchMode()) {
        m_host.UpdateAllViews();
        return true;
    }
    m_host.ExitInstance();
    return false;
}

} // namespace tarvek
