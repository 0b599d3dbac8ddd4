#pragma once

#include "engine/CFileSystem.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <map>
#include <memory>
#include <thread>

namespace tarvek {
class CChannelPlot;
}

// Reads a C3D file into a channel plot on a thread of its own, so the window never waits
// on the disk; a second thread reads the file's chunks ahead of it, and it reads the next
// ones too while it waits for one (CReadAhead). A file with many frames gets an overview
// first, from a few frames at evenly spaced places, then again now and then as the read
// goes on, each marked provisional. A new request cancels the one before without waiting
// for it: the old read stops at its next chunk, its answer is dropped, and its thread is
// joined once it says it has ended. Only the last request is answered.
class CChannelLoader : public QObject {
    Q_OBJECT

public:
    // From this many bytes of frames on, an overview comes before the whole plot.
    static constexpr quint64 kOverviewBytes = quint64{32} << 20;
    // How often the overview is drawn again while the rest is read.
    static constexpr int kOverviewIntervalMs = 500;

    explicit CChannelLoader(tarvek::CFileSystem& fileSystem = tarvek::GetDiskFileSystem(),
                            QObject* pParent = nullptr);
    // Waits for the reads still under way, which use the file system and this loader.
    ~CChannelLoader() override;

    void Load(const QString& strPath);
    // Stops the read under way, without waiting for it; its answer never comes.
    void Cancel();
    void SetOverviewBytes(quint64 nBytes) { m_nOverviewBytes = nBytes; }
    // The memory the pyramids of a file may take.
    void SetBudgetBytes(quint64 nBytes) { m_nBudgetBytes = nBytes; }
    // Reads whose threads have not yet ended, cancelled ones included.
    std::size_t GetReadsUnderWay() const { return m_threads.size(); }

signals:
    void Overview(std::shared_ptr<const tarvek::CChannelPlot> pPlot);
    void Loaded(std::shared_ptr<const tarvek::CChannelPlot> pPlot);
    void Failed(const QString& strError);

private:
    // On the read's thread.
    void Read(unsigned nRequest, const std::string& strPath, const std::atomic<bool>& bCancel,
              quint64 nOverviewBytes, quint64 nBudgetBytes);
    // On the read's thread: hands a result to the window's thread, where a request
    // overtaken meanwhile is dropped.
    void Post(unsigned nRequest, std::shared_ptr<const tarvek::CChannelPlot> pPlot,
              const std::string& strError);

    tarvek::CFileSystem& m_fileSystem;
    quint64 m_nOverviewBytes = kOverviewBytes;
    quint64 m_nBudgetBytes;
    std::map<unsigned, std::thread> m_threads;
    std::shared_ptr<std::atomic<bool>> m_pCancel;
    unsigned m_nRequest = 0;
};
