#pragma once

#include "engine/CJobHost.h"
#include "ui/CConversionOutcome.h"

#include <QElapsedTimer>
#include <QObject>

#include <atomic>

namespace tarvek {
class CFileSystem;
} // namespace tarvek

// Runs the CSV export job on the exporter's thread and is its host there: it keeps what the
// job records and says, and sends it to the window when the export is done.
class CCsvExportWorker : public QObject, public tarvek::CJobHost {
    Q_OBJECT

public:
    explicit CCsvExportWorker(tarvek::CFileSystem& fileSystem, QObject* pParent = nullptr);

    // Safe from any thread: abandons the export under way, or the next one if none is, at
    // its next chunk.
    void Cancel() { m_bCancelled = true; }
    // Safe from any thread: lets the next export run.
    void ResetCancel() { m_bCancelled = false; }

public slots:
    // strTarget is NAME.csv; the outcome's request names the source.
    void Export(const QString& strSource, const QString& strTarget);

signals:
    void Progress(quint64 nDone, quint64 nTotal);
    void Exported(const CConversionOutcome& outcome);
    void Abandoned();

public:
    void ShowMessage(const std::string& strText, tarvek::EMessageIcon eIcon) override;
    void ShowWarning(const std::string& strText) override;
    void BeginWaitCursor() override {}
    void EndWaitCursor() override {}
    int ExitInstance() override { return 0; }
    bool IsBatchMode() const override { return true; }
    void UpdateAllViews() override {}
    void AddRecord(const std::string& strSource, const std::string& strTarget,
                   const std::string& strResult) override;
    bool OnProgress(std::uint64_t nDone, std::uint64_t nTotal) override;

private:
    static constexpr qint64 kProgressIntervalMs = 25;

    tarvek::CFileSystem& m_fileSystem;
    std::atomic<bool> m_bCancelled{false};
    QElapsedTimer m_sinceProgress;
    CConversionOutcome m_outcome;
    bool m_bRecorded = false;
};
