/*
 * Runs one request per Convert call on the worker's thread and acts as the job's host, gathering
 * its messages, warnings and record into m_outcome. A request takes one of three paths: a merge
 * into a trial, the opening of a C3D file, or a conversion with the request's options. Whether the
 * job recorded a result decides the answer: Converted with the outcome, or Abandoned with the
 * request. Cancellation is a rising serial shared with the window's thread, and both Convert and
 * OnProgress compare the request's serial against it.
 */
#include "ui/CConversionWorker.h"

#include "engine/CConversionJob.h"
#include "merge/CMergeJob.h"
#include "ui/C3dFileOpening.h"
#include "ui/RecordingFiles.h"

CConversionWorker::CConversionWorker(tarvek::CFileSystem& fileSystem, tarvek::CTargetClaims& claims,
                                     QObject* pParent)
    : QObject(pParent), m_fileSystem(fileSystem), m_claims(claims)
{
}

void CConversionWorker::CancelUpTo(quint64 nSerial)
{
    // The loop only ever raises the mark, and compare_exchange_weak reloads nOld when it fails.
    // Example: with the mark at 5, CancelUpTo(3) returns at once and CancelUpTo(8) sets 8.
    quint64 nOld = m_nCancelledUpTo.load();
    while (nOld < nSerial && !m_nCancelledUpTo.compare_exchange_weak(nOld, nSerial)) {
    }
}

void CConversionWorker::Convert(const CConversionRequest& request)
{
    // The outcome is reset for every request because one worker object serves all requests of all
    // runs.
    m_outcome = CConversionOutcome();
    m_outcome.m_request = request;
    m_bRecorded = false;
    // A request cancelled while it waited in the event queue is answered without running any job.
    if (request.m_nSerial <= m_nCancelledUpTo.load()) {
        emit Abandoned(request);
        return;
    }
    if (!request.m_strTrial.isEmpty()) {
        // A merged file is no document of its recording: the recent-file list is left alone.
        tarvek::CMergeJob job(*this, request.m_strTrial.toStdString(), m_fileSystem);
        job.m_pClaims = &m_claims;
        job.m_rule = request.m_rule;
        job.Merge(request.m_strSource.toStdString(), request.m_options.GetTarget(request.m_strSource));
        if (job.HasPlan())
            m_outcome.m_strPlan = QString::fromStdString(job.GetPlan().Describe());
    } else if (IsC3dName(request.m_strSource)) {
        m_outcome.m_bOpened = OpenC3dFile(*this, m_fileSystem, request.m_strSource.toStdString());
    } else {
        tarvek::CConversionJob job(*this, m_fileSystem);
        job.m_pClaims = &m_claims;
        m_outcome.m_bOpened = request.m_options.Convert(job, request.m_strSource);
    }
    // Without a record the file is reported as abandoned whatever m_bOpened says, so the queue
    // lists it under cancelled.
    if (m_bRecorded)
        emit Converted(m_outcome);
    else
        emit Abandoned(request);
}

void CConversionWorker::ShowMessage(const std::string& strText, tarvek::EMessageIcon eIcon)
{
    m_outcome.m_notes.append({QString::fromStdString(strText), eIcon, false});
}

void CConversionWorker::ShowWarning(const std::string& strText)
{
    m_outcome.m_notes.append({QString::fromStdString(strText), tarvek::EMessageIcon::Warning, true});
}

void CConversionWorker::AddRecord(const std::string& strSource, const std::string& strTarget,
                                  const std::string& strResult)
{
    m_outcome.m_record = {strSource, strTarget, strResult};
    m_bRecorded = true;
}

bool CConversionWorker::OnProgress(std::uint64_t nDone, std::uint64_t nTotal)
{
    // Returning false asks the job to stop; this happens for every request whose serial is at or
    // below the cancel mark.
    if (m_outcome.m_request.m_nSerial <= m_nCancelledUpTo.load())
        return false;
    // Each signal crosses to the window's thread; a few dozen a second move the bar
    // smoothly without keeping that thread busy.
    if (nDone == 0 || nDone == nTotal || m_sinceProgress.hasExpired(kProgressIntervalMs)) {
        m_sinceProgress.start();
        emit Progress(nDone, nTotal);
    }
    return true;
}
