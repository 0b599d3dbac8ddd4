#pragma once

#include "engine/CFileSystem.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <thread>

namespace tarvek {
class CChannelPlot;
}

// Reads a C3D file into a channel plot on a thread of its own, so the window never waits
// on the disk. A file with many frames gets an overview first, from a few frames at evenly
// spaced places, then again now and then as the read goes on, each marked provisional.
// A new request cancels the one before; only the last is answered.
class CChannelLoader : public QObject {
    Q_OBJECT

public:
    // From this many bytes of frames on, an overview comes before the whole plot.
    static constexpr quint64 kOverviewBytes = quint64{32} << 20;
    // How often the overview is drawn again while the rest is read.
    static constexpr int kOverviewIntervalMs = 500;

    explicit CChannelLoader(tarvek::CFileSystem& fileSystem = tarvek::GetDiskFileSystem(),
                            QObject* pParent = nullptr);
    ~CChannelLoader() override;

    void Load(const QString& strPath);
    // Stops the read under way; its answer never comes.
    void Cancel();
    void SetOverviewBytes(quint64 nBytes) { m_nOverviewBytes = nBytes; }
    // The memory the pyramids of a file may take.
    void SetBudgetBytes(quint64 nBytes) { m_nBudgetBytes = nBytes; }

signals:
    void Overview(std::shared_ptr<const tarvek::CChannelPlot> pPlot);
    void Loaded(std::shared_ptr<const tarvek::CChannelPlot> pPlot);
    void Failed(const QString& strError);

private:
    // On the read's thread: hands a result to the window's thread, where a request
    // overtaken meanwhile is dropped.
    void Post(unsigned nRequest, std::shared_ptr<const tarvek::CChannelPlot> pPlot,
              const std::string& strError);

    tarvek::CFileSystem& m_fileSystem;
    quint64 m_nOverviewBytes = kOverviewBytes;
    quint64 m_nBudgetBytes;
    std::thread m_thread;
    std::shared_ptr<std::atomic<bool>> m_pCancel;
    unsigned m_nRequest = 0;
};
