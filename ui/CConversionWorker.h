#pragma once

#include "engine/CJobHost.h"
#include "ui/CConversionOutcome.h"

#include <QElapsedTimer>
#include <QObject>

#include <atomic>

namespace tarvek {
class CFileSystem;
class CTargetClaims;
} // namespace tarvek

// Runs the conversion job on its own thread and is the job's host there: it keeps what the
// job records and says for one file, and sends it to the window when the file is done. A C3D
// file is not converted but opened to be shown. The engine shares nothing between
// conversions, so nothing else crosses the threads.
class CConversionWorker : public QObject, public tarvek::CJobHost {
    Q_OBJECT

public:
    CConversionWorker(tarvek::CFileSystem& fileSystem, tarvek::CTargetClaims& claims,
                      QObject* pParent = nullptr);

    // Safe from any thread: abandons the conversions of every request up to nSerial at
    // their next chunk.
    void CancelUpTo(quint64 nSerial);

public slots:
    void Convert(const CConversionRequest& request);

signals:
    void Progress(quint64 nDone, quint64 nTotal);
    void Converted(const CConversionOutcome& outcome);
    void Abandoned(const CConversionRequest& request);

public:
    void ShowMessage(const std::string& strText, tarvek::EMessageIcon eIcon) override;
    void ShowWarning(const std::string& strText) override;
    // The window shows progress instead of a wait cursor.
    void BeginWaitCursor() override {}
    void EndWaitCursor() override {}
    // The window converts in batch mode only, so the job never ends the program's run.
    int ExitInstance() override { return 0; }
    bool IsBatchMode() const override { return true; }
    // The window adds the record when the file is done.
    void UpdateAllViews() override {}
    void AddRecord(const std::string& strSource, const std::string& strTarget,
                   const std::string& strResult) override;
    bool OnProgress(std::uint64_t nDone, std::uint64_t nTotal) override;

private:
    tarvek::CFileSystem& m_fileSystem;
    tarvek::CTargetClaims& m_claims;
    static constexpr qint64 kProgressIntervalMs = 25;

    std::atomic<quint64> m_nCancelledUpTo{0};
    QElapsedTimer m_sinceProgress;
    CConversionOutcome m_outcome;
    bool m_bRecorded = false;
};
