/*
 * Hosts one CSV export per Export call on the exporter's thread, gathering the job's notes and
 * record into an outcome. A recorded result is sent with Exported; otherwise Abandoned is emitted.
 * Cancellation is a single flag rather than a serial, so it stays set until ResetCancel clears it
 * before the next export.
 */
#include "ui/CCsvExportWorker.h"

#include "csv/CCsvExportJob.h"

CCsvExportWorker::CCsvExportWorker(tarvek::CFileSystem& fileSystem, QObject* pParent)
    : QObject(pParent), m_fileSystem(fileSystem)
{
}

void CCsvExportWorker::Export(const QString& strSource, const QString& strTarget)
{
    m_outcome = CConversionOutcome();
    m_outcome.m_request.m_strSource = strSource;
    m_bRecorded = false;
    tarvek::CCsvExportJob job(*this, m_fileSystem);
    // The job's own result is kept apart from the record; only the record decides between Exported
    // and Abandoned below.
    m_outcome.m_bOpened = job.Export(strSource.toStdString(), strTarget.toStdString());
    if (m_bRecorded)
        emit Exported(m_outcome);
    else
        emit Abandoned();
}

void CCsvExportWorker::ShowMessage(const std::string& strText, tarvek::EMessageIcon eIcon)
{
    m_outcome.m_notes.append({QString::fromStdString(strText), eIcon, false});
}

void CCsvExportWorker::ShowWarning(const std::string& strText)
{
    m_outcome.m_notes.append({QString::fromStdString(strText), tarvek::EMessageIcon::Warning, true});
}

void CCsvExportWorker::AddRecord(const std::string& strSource, const std::string& strTarget,
                                 const std::string& strResult)
{
    m_outcome.m_record = {strSource, strTarget, strResult};
    m_bRecorded = true;
}

bool CCsvExportWorker::OnProgress(std::uint64_t nDone, std::uint64_t nTotal)
{
    // A set flag makes the job stop at this chunk, and every later chunk as well, until
    // ResetCancel.
    if (m_bCancelled)
        return false;
    if (nDone == 0 || nDone == nTotal || m_sinceProgress.hasExpired(kProgressIntervalMs)) {
        m_sinceProgress.start();
        emit Progress(nDone, nTotal);
    }
    return true;
}
