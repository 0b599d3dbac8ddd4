#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <thread>

namespace tarvek {
class CChannelPlot;
}

// Reads a C3D file into a channel plot on a thread of its own, so the window never waits
// on the disk. A new request cancels the one before; only the last is answered.
class CChannelLoader : public QObject {
    Q_OBJECT

public:
    explicit CChannelLoader(QObject* pParent = nullptr);
    ~CChannelLoader() override;

    void Load(const QString& strPath);
    // Stops the read under way; its answer never comes.
    void Cancel();

signals:
    void Loaded(std::shared_ptr<const tarvek::CChannelPlot> pPlot);
    void Failed(const QString& strError);

private:
    std::thread m_thread;
    std::shared_ptr<std::atomic<bool>> m_pCancel;
    unsigned m_nRequest = 0;
};
