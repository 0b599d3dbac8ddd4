#pragma once

#include "cli/COptions.h"
#include "cli/CProgressLine.h"
#include "cli/FindRecordings.h"
#include "engine/CTargetClaims.h"
#include "engine/CTargetOwners.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tarvek {

inline constexpr const char* kResultUpToDate = "Up to date";

// The size of each file's source, 0 where it cannot be told, for the progress line.
std::vector<std::uint64_t> GetSourceSizes(const std::vector<CFoundFile>& files, CFileSystem& fileSystem);

// Converts the files of a run, up to the asked number at once, each with its own job, and
// prints what became of each file in the order of the files, each file's lines together:
// records on pOut, messages on pErr, and on a terminal a progress line. A conversion that
// waits for the storage to hold its target no longer counts: the next one starts meanwhile,
// so that the flushes of a batch overlap.
class CBatchRunner {
public:
    CBatchRunner(const COptions& options, std::FILE* pOut, std::FILE* pErr,
                 CFileSystem& fileSystem = GetDiskFileSystem());
    ~CBatchRunner();
    CBatchRunner(const CBatchRunner&) = delete;
    CBatchRunner& operator=(const CBatchRunner&) = delete;

    // The exit status: 0 when every file was converted or up to date, 1 when any failed,
    // 128 + the signal's number when the run was interrupted.
    int Run(const std::vector<CFoundFile>& files);

private:
    enum class EOutcome { Converted, UpToDate, Failed, Abandoned };
    struct CResult {
        bool m_bDone = false;
        EOutcome m_eOutcome = EOutcome::Abandoned;
        std::string m_strOut;
        std::string m_strErr;
    };
    struct CWorker;

    void Prepare();
    void Work(CWorker& worker);
    void AcquireSlot();
    void ReleaseSlot();
    CResult Convert(CWorker& worker, std::size_t nFile);
    bool IsCurrent(const CFoundFile& file);
    void Print(const CResult& result);
    void DrawProgress();
    void KeepProgressShown();

    const COptions& m_options;
    std::FILE* m_pOut;
    std::FILE* m_pErr;
    CFileSystem& m_fileSystem;
    const std::vector<CFoundFile>* m_pFiles = nullptr;
    CTargetOwners m_owners;
    // With --into, the trial's full path.
    std::string m_strTrial;
    CTargetClaims m_claims;
    // Of the sources, for the progress line alone.
    std::vector<std::uint64_t> m_sizes;
    std::uint64_t m_nBytes = 0;
    std::vector<std::unique_ptr<CWorker>> m_workers;

    // Conversions that may run at once besides those waiting for the storage.
    std::mutex m_slotMutex;
    std::condition_variable m_slotFree;
    std::size_t m_nFreeSlots = 0;

    std::atomic<std::size_t> m_nNext{0};
    std::atomic<std::size_t> m_nFilesDone{0};
    std::atomic<std::uint64_t> m_nBytesDone{0};

    // The results, the counts, the output and the progress line are the mutex's.
    std::mutex m_mutex;
    std::vector<CResult> m_results;
    std::size_t m_nPrinted = 0;
    std::size_t m_nConverted = 0;
    std::size_t m_nUpToDate = 0;
    std::size_t m_nFailed = 0;
    CProgressLine m_line;
    bool m_bFinished = false;
    std::condition_variable m_finished;

    bool m_bProgress = false;
    std::chrono::steady_clock::time_point m_start;
};

} // namespace tarvek
