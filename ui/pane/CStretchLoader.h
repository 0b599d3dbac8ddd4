#pragma once

#include "engine/CFileSystem.h"
#include "plot/CPlotStretch.h"

#include <QObject>
#include <QString>
#include <QThread>

#include <atomic>
#include <memory>

class CStretchWorker;

// Reads stretches of a file's frames again, in the finer buckets the pane needs zoomed
// in, on a thread of its own, the file open only while a request is read. Only the latest
// request counts: an older one still being read stops at its next chunk and is not
// answered.
class CStretchLoader : public QObject {
    Q_OBJECT

public:
    explicit CStretchLoader(tarvek::CFileSystem& fileSystem = tarvek::GetDiskFileSystem(),
                            QObject* pParent = nullptr);
    // Stops the read under way and waits for the thread to end.
    ~CStretchLoader() override;

    void Read(const QString& strPath, const tarvek::CC3dDataSection& data,
              const tarvek::CPlotStretch::SRequest& request);
    // Drops the request under way.
    void Cancel();

signals:
    void StretchRead(std::shared_ptr<const tarvek::CPlotStretch> pStretch);
    void Failed(const QString& strError);

private:
    void Answer(quint64 nSerial, std::shared_ptr<const tarvek::CPlotStretch> pStretch,
                const QString& strError);

    QThread m_thread;
    CStretchWorker* m_pWorker;
    std::shared_ptr<std::atomic<quint64>> m_pLatest;
};
