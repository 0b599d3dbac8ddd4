#include "cli/CBatchRunner.h"

#include "cli/CCliHost.h"
#include "cli/CJson.h"
#include "cli/Console.h"
#include "cli/Files.h"
#include "cli/Interrupt.h"
#include "csv/CCsvExportJob.h"
#include "engine/CConversionJob.h"
#include "engine/PathParts.h"
#include "engine/UpToDate.h"
#include "merge/CMergeJob.h"

#include <set>
#include <system_error>
#include <thread>
#include <utility>

namespace tarvek {

namespace {

// A single recording this large gets a progress line of its own.
constexpr std::uint64_t kLargeFile = 64ull << 20;
constexpr auto kProgressInterval = std::chrono::milliseconds(250);
constexpr std::size_t kNoFile = static_cast<std::size_t>(-1);
// Conversions that may wait for the storage besides those under way. Flushes of one file
// after another each wait for the disk; a few at once let it write them together (500
// recordings of 1 MiB on ext4: 16 flushing at once took 0.4 s, one at a time 3.3 s).
constexpr std::size_t kFlushing = 16;

} // namespace

struct CBatchRunner::CWorker {
    explicit CWorker(bool bEcho) : m_host(bEcho, nullptr) {}

    CCliHost m_host;
    // The file being converted, for the progress line.
    std::atomic<std::size_t> m_nFile{kNoFile};
};

CBatchRunner::CBatchRunner(const COptions& options, std::FILE* pOut, std::FILE* pErr, CFileSystem& fileSystem)
    : m_options(options), m_pOut(pOut), m_pErr(pErr), m_fileSystem(fileSystem),
      m_owners(fileSystem, options.GetNaming(), true),
      m_strTrial(options.m_strTrial.empty() ? std::string() : MakeAbsolute(options.m_strTrial)),
      m_claims(fileSystem), m_line(pErr)
{
}

CBatchRunner::~CBatchRunner() = default;

void CBatchRunner::Prepare()
{
    const std::vector<CFoundFile>& files = *m_pFiles;
    if (!m_options.m_strOutputDir.empty()) {
        std::set<std::string> folders;
        for (const CFoundFile& file : files) {
            if (file.m_bFolder)
                continue;
            std::string strFolder = FolderOf(file.m_strTarget);
            while (strFolder.size() > 1 && NameStart(strFolder) == strFolder.size() &&
                   strFolder.back() != ':')
                strFolder.pop_back();
            std::string strError;
            if (folders.insert(strFolder).second && !m_fileSystem.MakeFolders(strFolder, strError))
                std::fprintf(m_pErr, "tarvek-cli: could not make the folder %s: %s\n", strFolder.c_str(),
                             strError.c_str());
        }
    }
    // Claimed in the order of the files, so that whichever thread comes first, the first
    // source of a target keeps it and the later ones are refused, as in a run on one thread.
    // A recording whose target belongs to another of its name claims nothing: it is refused.
    for (const CFoundFile& file : files)
        if (!file.m_bFolder && m_fileSystem.Exists(file.m_strSource) &&
            m_owners.FindOwner(file.m_strSource, file.m_strTarget).empty())
            m_claims.Claim(file.m_strTarget, file.m_strSource);

    if (m_options.m_bJson || m_options.m_bQuiet || !IsTerminal(m_pErr))
        return;
    m_sizes = GetSourceSizes(files, m_fileSystem);
    std::uint64_t nBytes = 0;
    for (const std::uint64_t nSize : m_sizes)
        nBytes += nSize;
    m_nBytes = nBytes;
    m_bProgress = files.size() > 1 || nBytes >= kLargeFile;
}

std::vector<std::uint64_t> GetSourceSizes(const std::vector<CFoundFile>& files, CFileSystem& fileSystem)
{
    std::vector<std::uint64_t> sizes;
    for (const CFoundFile& file : files) {
        CFileStatus status;
        sizes.push_back(fileSystem.GetFileStatus(file.m_strSource, status) ? status.m_nSize : 0);
    }
    return sizes;
}

// Whether --newer may leave the file's target as it is.
bool CBatchRunner::IsCurrent(const CFoundFile& file)
{
    // Only a conversion's length can be told from the source; an export or a merge is
    // current when none of its inputs changed after it was written.
    if (m_options.m_bCsv)
        return IsNotOlder(m_fileSystem, file.m_strSource, file.m_strTarget);
    if (!m_strTrial.empty())
        return IsNotOlder(m_fileSystem, file.m_strSource, file.m_strTarget) &&
               IsNotOlder(m_fileSystem, m_strTrial, file.m_strTarget);
    return IsUpToDate(m_fileSystem, file.m_strSource, file.m_strTarget, m_options.m_bCalibrated);
}

CBatchRunner::CResult CBatchRunner::Convert(CWorker& worker, std::size_t nFile)
{
    const CFoundFile& file = (*m_pFiles)[nFile];
    CCliHost& host = worker.m_host;
    std::vector<std::string> written;
    const bool bMerge = !m_strTrial.empty();
    std::string strPlan;
    if (file.m_bFolder) {
        host.AddRecord(file.m_strSource, "", kResultCouldNotOpen);
        host.ShowMessage(file.m_strSource + kMsgFolderWithoutSearch, EMessageIcon::Warning);
    } else if (m_options.m_bNewer && m_owners.FindOwner(file.m_strSource, file.m_strTarget).empty() &&
               m_claims.Claim(file.m_strTarget, file.m_strSource).empty() && IsCurrent(file)) {
        host.AddRecord(file.m_strSource, file.m_strTarget, kResultUpToDate);
    } else if (m_options.m_bCsv) {
        CCsvExportJob job(host, m_fileSystem);
        job.m_pOwners = &m_owners;
        job.m_pClaims = &m_claims;
        job.Export(file.m_strSource, file.m_strTarget);
        written = job.m_written;
    } else if (bMerge) {
        CMergeJob job(host, m_strTrial);
        job.m_pClaims = &m_claims;
        job.m_rule = m_options.m_rule;
        job.Merge(file.m_strSource, file.m_strTarget);
        if (job.HasPlan())
            strPlan = job.GetPlan().Describe();
    } else {
        CConversionJob job(host, m_fileSystem);
        job.m_eNaming = m_options.GetNaming();
        job.m_pOwners = &m_owners;
        job.m_pClaims = &m_claims;
        job.m_bCalibrated = m_options.m_bCalibrated;
        job.OnOpenDocument(file.m_strSource, file.m_strTarget);
    }

    CResult result;
    result.m_bDone = true;
    if (host.m_records.m_records.empty())
        return result;
    const ConversionRecord& record = host.m_records.m_records.back();
    if (record.m_strResult == kResultConverted || record.m_strResult == kResultExported ||
        record.m_strResult == kResultMerged)
        result.m_eOutcome = EOutcome::Converted;
    else if (record.m_strResult == kResultUpToDate)
        result.m_eOutcome = EOutcome::UpToDate;
    else
        result.m_eOutcome = EOutcome::Failed;
    if (m_options.m_bQuiet && result.m_eOutcome != EOutcome::Failed)
        return result;
    if (m_options.m_bJson) {
        CJsonObject object;
        object.Add("source", record.m_strSource);
        if (bMerge)
            object.Add("trial", m_strTrial);
        object.Add("target", record.m_strTarget).Add("result", record.m_strResult);
        if (m_options.m_bCsv)
            object.Add("files", written);
        if (!strPlan.empty())
            object.Add("alignment", strPlan);
        object.Add("messages", host.m_messages).Add("warnings", host.m_warnings);
        result.m_strOut = object.ToString() + "\n";
    } else {
        // An export names every file it wrote.
        std::string strTargets = record.m_strTarget.empty() ? "(none)" : record.m_strTarget;
        for (std::size_t i = 1; i < written.size(); ++i)
            strTargets += ", " + written[i];
        result.m_strErr = host.m_strEcho;
        result.m_strOut = record.m_strResult + ": " + record.m_strSource + " -> " + strTargets +
                          (bMerge && !strPlan.empty() && result.m_eOutcome == EOutcome::Converted
                               ? " (into " + m_strTrial + ": " + strPlan + ")"
                               : "") +
                          "\n";
    }
    return result;
}

void CBatchRunner::AcquireSlot()
{
    std::unique_lock<std::mutex> lock(m_slotMutex);
    m_slotFree.wait(lock, [this] { return m_nFreeSlots > 0; });
    --m_nFreeSlots;
}

void CBatchRunner::ReleaseSlot()
{
    {
        const std::lock_guard<std::mutex> lock(m_slotMutex);
        ++m_nFreeSlots;
    }
    m_slotFree.notify_one();
}

void CBatchRunner::Work(CWorker& worker)
{
    for (;;) {
        AcquireSlot();
        bool bHeld = true;
        const auto release = [&] {
            if (std::exchange(bHeld, false))
                ReleaseSlot();
        };
        worker.m_host.m_onFlushing = release;
        if (GetInterruption() != 0) {
            release();
            return;
        }
        const std::size_t nFile = m_nNext.fetch_add(1);
        if (nFile >= m_pFiles->size()) {
            release();
            return;
        }
        // The host forgets the last file's progress before the progress line may take it
        // for this file's.
        worker.m_host.BeginFile((*m_pFiles)[nFile].m_strSource);
        worker.m_nFile = nFile;
        CResult result = Convert(worker, nFile);
        release();
        worker.m_nFile = kNoFile;
        if (!m_sizes.empty())
            m_nBytesDone += m_sizes[nFile];
        ++m_nFilesDone;

        // Whoever finishes the file next in order prints it and those after it that are
        // ready, so that no thread has to be woken for every file.
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_results[nFile] = std::move(result);
        if (nFile != m_nPrinted)
            continue;
        m_line.Clear();
        while (m_nPrinted < m_results.size() && m_results[m_nPrinted].m_bDone)
            Print(m_results[m_nPrinted++]);
        if (m_bProgress)
            DrawProgress();
    }
}

void CBatchRunner::Print(const CResult& result)
{
    switch (result.m_eOutcome) {
    case EOutcome::Converted:
        ++m_nConverted;
        break;
    case EOutcome::UpToDate:
        ++m_nUpToDate;
        break;
    case EOutcome::Failed:
        ++m_nFailed;
        break;
    case EOutcome::Abandoned:
        return;
    }
    if (!result.m_strErr.empty()) {
        std::fputs(result.m_strErr.c_str(), m_pErr);
        std::fflush(m_pErr);
    }
    if (!result.m_strOut.empty()) {
        std::fputs(result.m_strOut.c_str(), m_pOut);
        std::fflush(m_pOut);
    }
}

void CBatchRunner::DrawProgress()
{
    CProgress progress;
    progress.m_nFiles = m_pFiles->size();
    progress.m_nFilesDone = m_nFilesDone;
    progress.m_nBytes = m_nBytes;
    progress.m_nBytesDone = m_nBytesDone;
    for (const std::unique_ptr<CWorker>& pWorker : m_workers) {
        const std::size_t nFile = pWorker->m_nFile;
        const std::uint64_t nTotal = pWorker->m_host.m_nTotal;
        if (nFile != kNoFile && nTotal > 0)
            progress.m_nBytesDone += static_cast<std::uint64_t>(static_cast<double>(m_sizes[nFile]) *
                                                                static_cast<double>(pWorker->m_host.m_nDone) /
                                                                static_cast<double>(nTotal));
    }
    progress.m_fSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
    m_line.Show(FormatProgress(progress));
}

// Between files the workers redraw the line themselves; this keeps it going through a
// long file.
void CBatchRunner::KeepProgressShown()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_bFinished) {
        DrawProgress();
        m_finished.wait_for(lock, kProgressInterval);
    }
}

int CBatchRunner::Run(const std::vector<CFoundFile>& files)
{
    m_pFiles = &files;
    m_start = std::chrono::steady_clock::now();
    m_results.assign(files.size(), CResult());
    Prepare();

    m_nFreeSlots = std::max<std::size_t>(1, m_options.m_nJobs != 0 ? m_options.m_nJobs
                                                                   : std::thread::hardware_concurrency());
    const std::size_t nWorkers = std::max<std::size_t>(1, std::min(m_nFreeSlots + kFlushing, files.size()));
    for (std::size_t i = 0; i < nWorkers; ++i)
        m_workers.push_back(std::make_unique<CWorker>(!m_options.m_bJson));
    std::thread progress;
    if (m_bProgress)
        progress = std::thread([this] { KeepProgressShown(); });
    // This thread is the first worker; the system may give fewer others than asked.
    std::vector<std::thread> others;
    try {
        for (std::size_t i = 1; i < nWorkers; ++i)
            others.emplace_back([this, &worker = *m_workers[i]] { Work(worker); });
    } catch (const std::system_error&) {
    }
    Work(*m_workers[0]);
    for (std::thread& thread : others)
        thread.join();
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_bFinished = true;
    }
    m_finished.notify_one();
    if (progress.joinable())
        progress.join();

    // After an interruption: what was finished behind a file that was abandoned or never begun.
    m_line.Clear();
    for (; m_nPrinted < m_results.size(); ++m_nPrinted)
        if (m_results[m_nPrinted].m_bDone)
            Print(m_results[m_nPrinted]);

    if (const int nSignal = GetInterruption()) {
        std::fprintf(m_pErr, "tarvek-cli: interrupted by %s; %zu of %zu files done\n",
                     GetInterruptionName(nSignal).c_str(), m_nConverted + m_nUpToDate + m_nFailed,
                     files.size());
        std::fflush(m_pErr);
        EndInterruption();
        return 128 + nSignal;
    }
    if (!m_options.m_bJson && files.size() > 1) {
        std::fprintf(m_pOut, "%zu files: %zu %s, %zu up to date, %zu failed\n", files.size(), m_nConverted,
                     m_options.m_bCsv     ? "exported"
                     : m_strTrial.empty() ? "converted"
                                          : "merged",
                     m_nUpToDate, m_nFailed);
        std::fflush(m_pOut);
    }
    return m_nFailed == 0 ? 0 : 1;
}

} // namespace tarvek
