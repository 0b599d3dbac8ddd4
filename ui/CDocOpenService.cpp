/*
 * Turns a requested path into an absolute native path and lets the document open it. Only when
 * that succeeds does the path become the document's path name and get added to the recent-file
 * list, so a refused file changes neither.
 */
#include "ui/CDocOpenService.h"

#include "ui/CRecentFileList.h"
#include "ui/CTarvekDoc.h"

#include <QDir>
#include <QFileInfo>

CDocOpenService::CDocOpenService(CTarvekDoc& doc, CRecentFileList& recentFiles)
    : m_doc(doc), m_recentFiles(recentFiles)
{
}

bool CDocOpenService::OpenDocumentFile(const QString& strPath)
{
    const QString strFullPath = MakeFullPath(strPath);
    // The document refused the file, so its path name and the recent list stay as they were.
    if (!m_doc.OnOpenDocument(strFullPath))
        return false;
    OnDocumentOpened(strFullPath);
    return true;
}

void CDocOpenService::OnDocumentOpened(const QString& strFullPath)
{
    m_doc.SetPathName(strFullPath);
    m_recentFiles.Add(strFullPath);
}

void CDocOpenService::ForgetRecentFile(const QString& strFullPath)
{
    m_recentFiles.Remove(static_cast<int>(m_recentFiles.Paths().indexOf(strFullPath)));
}

QString CDocOpenService::MakeFullPath(const QString& strPath)
{
    // absoluteFilePath resolves a relative path against the working folder; cleanPath then drops
    // "." and ".." before the separators are converted.
    return QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(strPath).absoluteFilePath()));
}
