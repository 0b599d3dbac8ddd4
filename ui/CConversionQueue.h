#pragma once

#include "ui/CConversionOutcome.h"

#include <QObject>
#include <QQueue>
#include <QThread>

namespace tarvek {
class CFileSystem;
class CTargetClaims;
} // namespace tarvek
class CConversionWorker;

// The files waiting for conversion, handed one at a time to a worker on its own thread, so
// that the window keeps answering. A run lasts from the first file asked for while idle to
// the last one done; files asked for meanwhile join it in order. Two sources of one target
// are refused within a run; a new run claims the targets anew.
class CConversionQueue : public QObject {
    Q_OBJECT

public:
    CConversionQueue(tarvek::CFileSystem& fileSystem, tarvek::CTargetClaims& claims,
                     QObject* pParent = nullptr);
    // Abandons the run and waits for the worker's thread to end.
    ~CConversionQueue() override;

    void Enqueue(const QList<CConversionRequest>& requests);
    // Abandons the file in progress and drops the waiting ones; the run then ends.
    void Cancel();

    bool IsBusy() const { return m_bBusy; }

signals:
    // File nNumber of the nTotal of this run has started, or more files joined the run.
    void StatusChanged(int nNumber, int nTotal, const QString& strSource);
    void FileProgress(quint64 nDone, quint64 nTotal);
    void FileDone(const CConversionOutcome& outcome);
    void RunFinished(const CRunReport& report);

    void ConversionRequested(const CConversionRequest& request);

private:
    void OnConverted(const CConversionOutcome& outcome);
    void OnAbandoned(const CConversionRequest& request);
    void StartNext();

    QThread m_thread;
    tarvek::CTargetClaims& m_claims;
    CConversionWorker* m_pWorker;
    QQueue<CConversionRequest> m_pending;
    // The files that Cancel took off the queue during this run.
    QList<CConversionRequest> m_dropped;
    quint64 m_nLastSerial = 0;
    bool m_bBusy = false;
    int m_nNumber = 0;
    QString m_strCurrent;
    CRunReport m_run;
};
