/*
 * Opening a file means running a conversion job. OnOpenDocument builds the job on the host and
 * file system, gives it the shared target claims, and lets the options run it. The title follows
 * the path name through a signal.
 */
#include "ui/CTarvekDoc.h"

#include "engine/CConversionJob.h"
#include "ui/CConversionOptions.h"
#include "ui/CTarvekView.h"

#include <QFileInfo>

CTarvekDoc::CTarvekDoc(tarvek::CJobHost& host, tarvek::CFileSystem& fileSystem, tarvek::CTargetClaims& claims,
                       const CConversionOptions& options, QObject* pParent)
    : QObject(pParent), m_host(host), m_fileSystem(fileSystem), m_claims(claims), m_options(options)
{
}

bool CTarvekDoc::OnNewDocument()
{
    SetPathName(QString());
    return true;
}

bool CTarvekDoc::OnOpenDocument(const QString& strPath)
{
    m_strConverting = strPath;
    tarvek::CConversionJob job(m_host, m_fileSystem);
    job.m_pClaims = &m_claims;
    const bool bOpened = m_options.Convert(job, strPath);
    // Cleared once Convert returns, whatever it returned, so a path reads as converting only while
    // its job runs.
    m_strConverting.clear();
    return bOpened;
}

void CTarvekDoc::SetPathName(const QString& strPath)
{
    m_strPathName = strPath;
    emit TitleChanged(GetTitle());
}

QString CTarvekDoc::GetTitle() const
{
    return m_strPathName.isEmpty() ? tr("Untitled") : QFileInfo(m_strPathName).fileName();
}

void CTarvekDoc::AddView(CTarvekView* pView)
{
    m_views.append(pView);
}

void CTarvekDoc::UpdateAllViews()
{
    // Views are held by guarded pointer, so a view deleted since AddView is skipped.
    for (const QPointer<CTarvekView>& pView : m_views) {
        if (pView)
            pView->OnUpdate();
    }
}
