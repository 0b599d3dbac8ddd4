#pragma once

#include "ui/CConversionOutcome.h"

#include <QObject>
#include <QThread>

namespace tarvek {
class CFileSystem;
} // namespace tarvek
class CCsvExportWorker;

// Exports a file to CSV on a thread of its own, one file at a time, so that the window
// keeps answering while a large file is written out.
class CCsvExporter : public QObject {
    Q_OBJECT

public:
    explicit CCsvExporter(tarvek::CFileSystem& fileSystem, QObject* pParent = nullptr);
    // Abandons the export under way and waits for the thread to end.
    ~CCsvExporter() override;

    // strTarget is NAME.csv. Ignored while an export is under way.
    void Export(const QString& strSource, const QString& strTarget);
    // Abandons the export under way: nothing is written, Finished is not sent.
    void Cancel();
    bool IsBusy() const { return m_bBusy; }

signals:
    void Progress(quint64 nDone, quint64 nTotal);
    void Finished(const CConversionOutcome& outcome);
    void Cancelled();

    void ExportRequested(const QString& strSource, const QString& strTarget);

private:
    QThread m_thread;
    CCsvExportWorker* m_pWorker;
    bool m_bBusy = false;
};
