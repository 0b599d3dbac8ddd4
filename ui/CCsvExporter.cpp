/*
 * Owns the export thread and its worker and lets one export run at a time. Export is ignored while
 * busy, and either worker answer clears the busy flag before passing on Finished or Cancelled.
 * Progress is forwarded unchanged.
 */
#include "ui/CCsvExporter.h"

#include "ui/CCsvExportWorker.h"

CCsvExporter::CCsvExporter(tarvek::CFileSystem& fileSystem, QObject* pParent)
    : QObject(pParent), m_pWorker(new CCsvExportWorker(fileSystem))
{
    m_thread.setObjectName(QStringLiteral("csv-export"));
    m_pWorker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_pWorker, &QObject::deleteLater);
    connect(this, &CCsvExporter::ExportRequested, m_pWorker, &CCsvExportWorker::Export);
    connect(m_pWorker, &CCsvExportWorker::Progress, this, &CCsvExporter::Progress);
    connect(m_pWorker, &CCsvExportWorker::Exported, this, [this](const CConversionOutcome& outcome) {
        m_bBusy = false;
        emit Finished(outcome);
    });
    connect(m_pWorker, &CCsvExportWorker::Abandoned, this, [this] {
        m_bBusy = false;
        emit Cancelled();
    });
    m_thread.start();
}

CCsvExporter::~CCsvExporter()
{
    // Cancelling first lets an export under way stop at its next chunk, so wait does not block
    // until it ends.
    m_pWorker->Cancel();
    m_thread.quit();
    m_thread.wait();
}

void CCsvExporter::Export(const QString& strSource, const QString& strTarget)
{
    if (m_bBusy)
        return;
    m_bBusy = true;
    // The cancel flag stays set after a cancelled export, so it is cleared before each request;
    // otherwise the new export would stop at its first chunk.
    m_pWorker->ResetCancel();
    emit ExportRequested(strSource, strTarget);
}

void CCsvExporter::Cancel()
{
    if (m_bBusy)
        m_pWorker->Cancel();
}
