/*
 * Loads C3D files into channel plots, each load on a std::thread of its own, and hands every
 * result back to the loader's thread through queued calls. Load bumps m_nRequest and sets the
 * previous read's cancel flag, so only results tagged with the current number are emitted. A
 * thread that ends queues its own join and removal from m_threads; the destructor joins any that
 * are still listed. Read opens the file, sketches an overview when the file is large enough, and
 * opens the file a second time for the read-ahead. It then feeds the chunks to the reader, posting
 * overviews at intervals and then the final plot or an error.
 */
#include "ui/pane/CChannelLoader.h"

#include "plot/CChannelPlotReader.h"
#include "ui/pane/CReadAhead.h"

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

} // namespace

CChannelLoader::CChannelLoader(tarvek::CFileSystem& fileSystem, QObject* pParent)
    : QObject(pParent), m_fileSystem(fileSystem), m_nBudgetBytes(tarvek::CChannelPlot::kBudgetBytes)
{
}

CChannelLoader::~CChannelLoader()
{
    // Cancelling first makes the reads under way stop at their next check of the flag, so that the
    // joins do not wait for whole files.
    Cancel();
    for (auto& [nRequest, thread] : m_threads)
        thread.join();
}

void CChannelLoader::Cancel()
{
    // Raising the number makes Post drop any answer already queued for an older request, even one
    // the flag was too late to stop.
    ++m_nRequest;
    if (m_pCancel)
        m_pCancel->store(true);
    // Only this reference goes; the thread keeps its own copy of the flag, so it still sees true.
    m_pCancel.reset();
}

void CChannelLoader::Load(const QString& strPath)
{
    Cancel();
    const unsigned nRequest = m_nRequest;
    // Each request has a flag of its own, so a later Cancel never touches the new read through an
    // old flag.
    m_pCancel = std::make_shared<std::atomic<bool>>(false);
    // Settings and path are copied into the thread, so SetOverviewBytes or SetBudgetBytes affect
    // only the next Load, and the std::string outlives the caller's QString.
    m_threads.emplace(nRequest,
                      std::thread([this, nRequest, pCancel = m_pCancel, nOverviewBytes = m_nOverviewBytes,
                                   nBudgetBytes = m_nBudgetBytes, strPath = strPath.toStdString()] {
                          Read(nRequest, strPath, *pCancel, nOverviewBytes, nBudgetBytes);
                          // Queued behind the thread's last answer; the join then waits only for the
                          // thread to return from here.
                          QMetaObject::invokeMethod(
                              this,
                              [this, nRequest] {
                                  // Queued rather than run on the reading thread, so the lookup
                                  // happens on the loader's thread and only after Load's emplace
                                  // has finished.
                                  const auto it = m_threads.find(nRequest);
                                  it->second.join();
                                  m_threads.erase(it);
                              },
                              Qt::QueuedConnection);
                      }));
}

void CChannelLoader::Read(unsigned nRequest, const std::string& strPath, const std::atomic<bool>& bCancel,
                          quint64 nOverviewBytes, quint64 nBudgetBytes)
{
    const auto bContinue = [&] { return !bCancel.load(std::memory_order_relaxed); };
    std::string strError;
    try {
        std::unique_ptr<tarvek::CFile> pFile = m_fileSystem.OpenRead(strPath);
        if (!pFile)
            return Post(nRequest, nullptr, "The file could not be opened");
        tarvek::CChannelPlotReader reader(*pFile, nBudgetBytes);
        strError = reader.Open();
        // Files with less than m_nOverviewBytes of frame data skip the sketch and get only the
        // final plot.
        const bool bOverviews = strError.empty() && reader.GetDataBytes() >= nOverviewBytes;
        if (bOverviews)
            strError = reader.ReadSketch(bContinue);
        Clock::time_point last = Clock::now();
        // The first overview goes out only if the sketch succeeded and no cancel has come in.
        if (bOverviews && strError.empty() && bContinue())
            Post(nRequest, reader.MakeOverview(), {});
        if (strError.empty()) {
            // The taker reads too, from an opening of its own.
            const std::unique_ptr<tarvek::CFile> pTakersFile = m_fileSystem.OpenRead(strPath);
            if (!pTakersFile)
                return Post(nRequest, nullptr, "The file could not be opened");
            // Slot 0 is the reader's own opening and slot 1 the second one; the read-ahead's
            // nReader picks between them, so the two never share one file position.
            tarvek::CFile* files[] = {pFile.get(), pTakersFile.get()};
            CReadAhead readAhead(
                reader.GetChunks(),
                [&](std::size_t nReader, std::uint64_t nChunk, tarvek::CC3dFrames& frames) {
                    return reader.ReadChunk(*files[nReader], nChunk, frames);
                },
                bContinue);
            while (!reader.IsDone() && bContinue()) {
                const tarvek::CC3dFrames* pChunk = readAhead.Take();
                if (!pChunk) {
                    strError = readAhead.GetError();
                    break;
                }
                reader.AddChunk(*pChunk);
                readAhead.GiveBack(pChunk);
                // The clock is checked only after each chunk, so with a 500 ms interval a 2.3 s
                // read posts overviews no sooner than 0.5, 1.0, 1.5 and 2.0 s.
                if (bOverviews && Clock::now() - last >= std::chrono::milliseconds(kOverviewIntervalMs)) {
                    Post(nRequest, reader.MakeOverview(), {});
                    last = Clock::now();
                }
            }
        }
        // A cancelled read posts an empty error and no plot, for which Post emits nothing.
        if (!strError.empty() || !bContinue())
            return Post(nRequest, nullptr, strError);
        auto pPlot = std::make_shared<tarvek::CChannelPlot>();
        strError = reader.Finish(*pPlot, bContinue);
        // Closed before the plot is shown: Windows replaces no file that is open, and a
        // file on screen is converted again.
        pFile.reset();
        Post(nRequest, strError.empty() ? std::move(pPlot) : nullptr, strError);
    } catch (const std::bad_alloc&) {
        // Running out of memory and file errors end as a Failed message instead of escaping the
        // thread as exceptions.
        Post(nRequest, nullptr, "Not enough memory to show the file");
    } catch (const tarvek::CFileException& e) {
        Post(nRequest, nullptr, "Could not read the file: " + e.m_strReason);
    }
}

void CChannelLoader::Post(unsigned nRequest, std::shared_ptr<const tarvek::CChannelPlot> pPlot,
                          const std::string& strError)
{
    QMetaObject::invokeMethod(
        this,
        [this, nRequest, pPlot = std::move(pPlot), strError] {
            // The check runs on the loader's thread, the only one that changes m_nRequest, so an
            // answer overtaken while it waited in the queue is dropped here.
            if (nRequest != m_nRequest)
                return;
            // An error takes precedence over a plot, and m_bProvisional tells an overview from the
            // final plot; a null plot with no error emits nothing.
            if (!strError.empty())
                emit Failed(QString::fromStdString(strError));
            else if (pPlot && pPlot->m_bProvisional)
                emit Overview(pPlot);
            else if (pPlot)
                emit Loaded(pPlot);
        },
        Qt::QueuedConnection);
}
