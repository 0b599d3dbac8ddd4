/*
 * Merges one recording into the trial on behalf of a host and records the outcome. Merge checks
 * the inputs and the target before any work, then runs a CMerger through Open and Write under a
 * wait cursor. Each failure and exception becomes one record plus warnings through Refuse. The
 * plan that Open works out is kept, with m_bPlanned set, only once Open has succeeded, so GetPlan
 * reflects this run only when HasPlan is true.
 */
#include "merge/CMergeJob.h"

#include "engine/CCod.h"
#include "engine/CConversionJob.h"
#include "merge/CMerger.h"

namespace tarvek {

// Adds the record with the target named, shows the detail message when there is one and then the
// result text, and returns false so callers can return it directly.
bool CMergeJob::Refuse(const std::string& strRecording, const std::string& strTarget, const char* pszResult,
                       const std::string& strMessage)
{
    m_host.AddRecord(strRecording, strTarget, pszResult);
    if (!strMessage.empty())
        m_host.ShowMessage(strMessage, EMessageIcon::Warning);
    m_host.ShowMessage(pszResult, EMessageIcon::Warning);
    return false;
}

bool CMergeJob::Merge(const std::string& strRecording, const std::string& strTarget)
{
    // Cleared first so that a run stopping early does not report the previous run's plan.
    m_bPlanned = false;
    if (!m_fileSystem.Exists(strRecording)) {
        // Here the record names no target, unlike the records Refuse adds.
        m_host.AddRecord(strRecording, "", kResultNotFound);
        m_host.ShowMessage("The selected file could not be found", EMessageIcon::Warning);
        return false;
    }
    if (!m_fileSystem.Exists(m_strTrial))
        return Refuse(strRecording, strTarget, kResultCouldNotMerge,
                      "The trial " + m_strTrial + " could not be found");
    if (m_pClaims) {
        // A non-empty answer names the source that already claimed this target, and it is put into
        // the message.
        const std::string strFirst = m_pClaims->Claim(strTarget, strRecording);
        if (!strFirst.empty())
            return Refuse(strRecording, strTarget, kResultCouldNotConvert, kMsgTargetTaken + strFirst);
    }
    // Writing the target would destroy an input before it is read.
    if (strTarget == m_strTrial || m_fileSystem.IsSameFile(m_strTrial, strTarget))
        return Refuse(strRecording, strTarget, kResultCouldNotMerge,
                      "The target file is the trial; write the merged file elsewhere (an output folder)");
    if (strTarget == strRecording || m_fileSystem.IsSameFile(strRecording, strTarget))
        return Refuse(strRecording, strTarget, kResultCouldNotConvert, "The target file is the source file");

    CMerger merger(m_host, m_fileSystem);
    merger.m_pProgress = &m_host;
    m_host.BeginWaitCursor();
    bool bWritten = false;
    try {
        // A failure that Open marks as Recording is reported as a file that could not be opened;
        // failures raised through CMerger::Fail have already shown their message, so none is added
        // here.
        if (!merger.Open(m_strTrial, strRecording, m_rule)) {
            m_host.EndWaitCursor();
            if (merger.GetFailure() == CMerger::EFailure::Recording)
                return Refuse(strRecording, strTarget, kResultCouldNotOpen,
                              "Could not open file " + strRecording);
            return Refuse(strRecording, strTarget, kResultCouldNotMerge, "");
        }
        m_plan = merger.GetPlan();
        m_bPlanned = true;
        bWritten = merger.Write(strTarget);
    } catch (const CConversionCancelled&) {
        m_host.EndWaitCursor();
        return false;
    } catch (const CFileException& error) {
        m_host.EndWaitCursor();
        if (error.m_eKind == CFileException::EKind::Read)
            return Refuse(strRecording, strTarget, kResultCouldNotOpen,
                          "Could not read file " + strRecording + ": " + error.m_strReason);
        return Refuse(strRecording, strTarget, kResultCouldNotConvert,
                      "Could not write file " + strTarget + ": " + error.m_strReason);
    } catch (const CTrialReadError& error) {
        m_host.EndWaitCursor();
        return Refuse(strRecording, strTarget, kResultCouldNotMerge,
                      "Could not read the trial " + m_strTrial + ": " + error.what());
    } catch (const std::exception& error) {
        m_host.EndWaitCursor();
        return Refuse(strRecording, strTarget, kResultCouldNotMerge, error.what());
    }
    m_host.EndWaitCursor();
    // Write returns false only when its temporary file could not be created, after showing its own
    // message.
    if (!bWritten)
        return Refuse(strRecording, strTarget, kResultCouldNotConvert, "");
    m_host.AddRecord(strRecording, strTarget, kResultMerged);
    m_host.UpdateAllViews();
    return true;
}

} // namespace tarvek
