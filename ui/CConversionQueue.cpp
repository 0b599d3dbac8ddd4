/*
 * Feeds requests one at a time to a worker living on a dedicated thread and gathers its answers
 * into a run report. Enqueue numbers each request and either enlarges the running total or starts
 * a run. Each Converted or Abandoned answer is appended to the report and calls StartNext, which
 * hands over the next request or, when none wait, emits the report and returns to idle. Cancel
 * drops the waiting requests and raises the worker's cancel serial so that the file in progress
 * stops at its next chunk.
 */
#include "ui/CConversionQueue.h"

#include "engine/CTargetClaims.h"
#include "ui/CConversionWorker.h"

CConversionQueue::CConversionQueue(tarvek::CFileSystem& fileSystem, tarvek::CTargetClaims& claims,
                                   QObject* pParent)
    : QObject(pParent), m_claims(claims), m_pWorker(new CConversionWorker(fileSystem, claims))
{
    m_thread.setObjectName(QStringLiteral("conversion"));
    m_pWorker->moveToThread(&m_thread);
    // Once moved, the worker has no parent, so it is deleted on its own thread when that thread's
    // event loop ends.
    connect(&m_thread, &QThread::finished, m_pWorker, &QObject::deleteLater);
    // Because the worker lives on m_thread, this request reaches Convert queued on that thread,
    // and the worker's answers come back queued to this object's thread.
    connect(this, &CConversionQueue::ConversionRequested, m_pWorker, &CConversionWorker::Convert);
    connect(m_pWorker, &CConversionWorker::Progress, this, &CConversionQueue::FileProgress);
    connect(m_pWorker, &CConversionWorker::Converted, this, &CConversionQueue::OnConverted);
    connect(m_pWorker, &CConversionWorker::Abandoned, this, &CConversionQueue::OnAbandoned);
    m_thread.start();
}

CConversionQueue::~CConversionQueue()
{
    // Cancelling every serial handed out makes a conversion under way return at its next progress
    // check, so wait does not block for a whole file.
    m_pWorker->CancelUpTo(m_nLastSerial);
    m_thread.quit();
    m_thread.wait();
}

void CConversionQueue::Enqueue(const QList<CConversionRequest>& requests)
{
    if (requests.isEmpty())
        return;
    for (CConversionRequest request : requests) {
        // Serials start at 1 and keep rising across runs, so CancelUpTo with the last one reaches
        // every request given so far and none given later.
        request.m_nSerial = ++m_nLastSerial;
        m_pending.enqueue(request);
    }
    m_run.m_nRequested += static_cast<int>(requests.size());
    if (m_bBusy) {
        emit StatusChanged(m_nNumber, m_run.m_nRequested, m_strCurrent);
    } else {
        // The worker is idle: the last run's conversions are all over.
        m_claims.Clear();
        StartNext();
    }
}

void CConversionQueue::Cancel()
{
    if (!m_bBusy)
        return;
    // Dropped requests are held apart until the run ends so that the report lists the file in
    // progress first, as OnAbandoned adds it, and these after it.
    m_dropped.append(m_pending);
    m_pending.clear();
    m_run.m_bCancelled = true;
    m_pWorker->CancelUpTo(m_nLastSerial);
}

void CConversionQueue::OnConverted(const CConversionOutcome& outcome)
{
    m_run.m_outcomes.append(outcome);
    emit FileDone(outcome);
    StartNext();
}

void CConversionQueue::OnAbandoned(const CConversionRequest& request)
{
    m_run.m_cancelled.append(request);
    StartNext();
}

void CConversionQueue::StartNext()
{
    if (m_pending.isEmpty()) {
        m_run.m_cancelled.append(m_dropped);
        m_dropped.clear();
        // The state is reset before RunFinished, so a receiver that enqueues at once starts a
        // fresh run instead of joining this one.
        const CRunReport report = m_run;
        m_run = CRunReport();
        m_nNumber = 0;
        m_strCurrent.clear();
        m_bBusy = false;
        emit RunFinished(report);
        return;
    }
    m_bBusy = true;
    const CConversionRequest request = m_pending.dequeue();
    m_strCurrent = request.m_strSource;
    // Example: with 3 files requested and a 4th joining during file 2, the third file reports 3 of
    // 4.
    emit StatusChanged(++m_nNumber, m_run.m_nRequested, m_strCurrent);
    emit ConversionRequested(request);
}
