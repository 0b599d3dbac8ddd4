/*
 * Runs stretch reads one at a time on a thread of their own, and tags each request with a serial
 * from a shared counter. Read and Cancel bump the counter, so an outdated request is skipped,
 * stops at its next bContinue check, or has its answer dropped on the loader's thread. Only the
 * latest request becomes StretchRead or Failed.
 */
#include "ui/pane/CStretchLoader.h"

// Lives on the loader's thread.
class CStretchWorker : public QObject {
public:
    explicit CStretchWorker(tarvek::CFileSystem& fileSystem) : m_fileSystem(fileSystem) {}

    // Reads the stretch, or gives the reason it could not; null when a later request
    // overtook it. The file is open only meanwhile: Windows replaces no file that is open,
    // and a file on screen is converted again.
    std::shared_ptr<const tarvek::CPlotStretch> Read(const std::string& strPath,
                                                     const tarvek::CC3dDataSection& data,
                                                     const tarvek::CPlotStretch::SRequest& request,
                                                     const std::function<bool()>& bContinue,
                                                     std::string& strError)
    {
        try {
            const std::unique_ptr<tarvek::CFile> pFile = m_fileSystem.OpenRead(strPath);
            if (!pFile) {
                strError = "The file could not be opened";
                return nullptr;
            }
            auto pStretch = std::make_shared<tarvek::CPlotStretch>();
            strError = pStretch->Read(*pFile, data, request, bContinue);
            // An error returns null with its text; a read that finished but was overtaken returns
            // null with no text.
            return strError.empty() && bContinue() ? pStretch : nullptr;
        } catch (const std::bad_alloc&) {
            strError = "Not enough memory to read the samples";
        } catch (const tarvek::CFileException& e) {
            strError = "Could not read the file: " + e.m_strReason;
        }
        return nullptr;
    }

private:
    tarvek::CFileSystem& m_fileSystem;
};

CStretchLoader::CStretchLoader(tarvek::CFileSystem& fileSystem, QObject* pParent)
    : QObject(pParent), m_pWorker(new CStretchWorker(fileSystem)),
      m_pLatest(std::make_shared<std::atomic<quint64>>(0))
{
    m_thread.setObjectName(QStringLiteral("stretch"));
    m_pWorker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_pWorker, &QObject::deleteLater);
    m_thread.start();
}

CStretchLoader::~CStretchLoader()
{
    // Bumping the serial stops a read under way at its next check, so wait need not sit out a
    // whole stretch.
    ++*m_pLatest;
    m_thread.quit();
    m_thread.wait();
}

void CStretchLoader::Read(const QString& strPath, const tarvek::CC3dDataSection& data,
                          const tarvek::CPlotStretch::SRequest& request)
{
    // If a second Read comes before the worker starts the first, that first task sees latest 2
    // against its serial 1 and returns at once.
    const quint64 nSerial = ++*m_pLatest;
    QMetaObject::invokeMethod(
        m_pWorker,
        [this, pWorker = m_pWorker, pLatest = m_pLatest, nSerial, strPath = strPath.toStdString(), data,
         request] {
            const auto bContinue = [&] { return pLatest->load() == nSerial; };
            if (!bContinue())
                return;
            std::string strError;
            std::shared_ptr<const tarvek::CPlotStretch> pStretch =
                pWorker->Read(strPath, data, request, bContinue, strError);
            // The serial is checked again before answering; Answer checks once more on the
            // loader's thread, where a later Read or Cancel may have arrived.
            if (bContinue())
                Answer(nSerial, std::move(pStretch), QString::fromStdString(strError));
        },
        Qt::QueuedConnection);
}

void CStretchLoader::Cancel()
{
    ++*m_pLatest;
}

void CStretchLoader::Answer(quint64 nSerial, std::shared_ptr<const tarvek::CPlotStretch> pStretch,
                            const QString& strError)
{
    QMetaObject::invokeMethod(
        this,
        [this, nSerial, pStretch = std::move(pStretch), strError] {
            if (m_pLatest->load() != nSerial)
                return;
            // A null stretch with no error text emits nothing.
            if (pStretch)
                emit StretchRead(pStretch);
            else if (!strError.isEmpty())
                emit Failed(strError);
        },
        Qt::QueuedConnection);
}
