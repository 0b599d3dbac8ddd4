/*
 * Each Load cancels and joins the previous read, takes the current request number and a fresh
 * cancel flag, and reads the plot on its own thread. The result is posted back to the loader's
 * thread, where it becomes Loaded or Failed only if no later Load or Cancel has bumped the number.
 */
#include "ui/CChannelLoader.h"

#include "engine/CFileSystem.h"
#include "plot/CChannelPlot.h"

CChannelLoader::CChannelLoader(QObject* pParent) : QObject(pParent) {}

CChannelLoader::~CChannelLoader()
{
    Cancel();
}

void CChannelLoader::Cancel()
{
    // Bumping first makes any answer already queued stale.
    ++m_nRequest;
    if (m_pCancel)
        m_pCancel->store(true);
    // The destructor calls this, so no read thread outlives the loader.
    if (m_thread.joinable())
        m_thread.join();
}

void CChannelLoader::Load(const QString& strPath)
{
    Cancel();
    const unsigned nRequest = m_nRequest;
    // Each request gets its own flag, so cancelling an old read never touches the next.
    m_pCancel = std::make_shared<std::atomic<bool>>(false);
    m_thread = std::thread([this, nRequest, pCancel = m_pCancel, strPath = strPath.toStdString()] {
        auto pPlot = std::make_shared<tarvek::CChannelPlot>();
        std::string strError;
        try {
            const std::unique_ptr<tarvek::CFile> pFile = tarvek::GetDiskFileSystem().OpenRead(strPath);
            // An empty error string means the plot was read.
            strError = pFile ? pPlot->Read(*pFile, *pCancel) : "The file could not be opened";
        } catch (const std::bad_alloc&) {
            strError = "Not enough memory to show the file";
        }
        // Answered on the window's thread; a request overtaken meanwhile is dropped there.
        QMetaObject::invokeMethod(
            this,
            [this, nRequest, pPlot, strError] {
                if (nRequest != m_nRequest)
                    return;
                if (strError.empty())
                    emit Loaded(pPlot);
                else
                    emit Failed(QString::fromStdString(strError));
            },
            Qt::QueuedConnection);
    });
}
