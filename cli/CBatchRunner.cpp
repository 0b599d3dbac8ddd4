#include "cli/CBatchRunner.h"

#include "cli/CCliHost.h"
#include "cli/CJson.h"
#include "cli/Console.h"
#include "cli/Files.h"
#include "cli/Interrupt.h"
#include "engine/CConversionJob.h"
#include "merge/CMergeJob.h"

#include <set>
#include <system_error>
#include <thread>

namespace tarvek {

namespace {

// A single recording this large gets a progress line of its own.
constexpr std::uint64_t kLargeFile = 64ull << 20;
constexpr auto kProgressInterval = std::chrono::milliseconds(250);
constexpr std::size_t kNoFile = static_cast<std::size_t>(-1);

} // namespace

struct CBatchRunner::CWorker {
    explicit CWorker(bool bEcho) : m_host(bEcho, nullptr) {}

    CCliHost m_host;
    // The file being converted, for the progress line.
    std::atomic<std::size_t> m_nFile{kNoFile};
};

CBatchRunner::CBatchRunner(const COptions& options, std::FILE* pOut, std::FILE* pErr)
    : m_options(options), m_pOut(pOut), m_pErr(pErr),
      m_strTrial(options.m_strTrial.empty() ? std::string() : MakeAbsolute(options.m_strTrial)), m_line(pErr)
{
}

CBatchRunner::~CBatchRunner() = default;

void CBatchRunner::Prepare()
{
    const std::vector<CFoundFile>& files = *m_pFiles;
    CFileSystem& fileSystem = GetDiskFileSystem();
    if (!m_options.m_strOutputDir.empty()) {
        std::set<std::filesystem::path> folders;
        for (const CFoundFile& file : files) {
            const std::filesystem::path folder = ToPath(file.m_strTarget).parent_path();
            if (!folders.insert(folder).second)
                continue;
            std::error_code error;
            std::filesystem::create_directories(folder, error);
            if (error)
                std::fprintf(m_pErr, "tarvek-cli: could not make the folder %s: %s\n", ToText(folder).c_str(),
                             error.message().c_str());
        }
    }
    // Claimed in the order of the files, so that whichever thread comes first, the first
    // source of a target keeps it and the later ones are refused, as in a run on one thread.
    for (const CFoundFile& file : files)
        if (fileSystem.Exists(file.m_strSource))
            m_claims.Claim(file.m_strTarget, file.m_strSource);

    if (m_options.m_bJson || m_options.m_bQuiet || !IsTerminal(m_pErr))
        return;
    std::uint64_t nBytes = 0;
    for (const CFoundFile& file : files) {
        std::error_code error;
        const std::uintmax_t nSize = std::filesystem::file_size(ToPath(file.m_strSource), error);
        m_sizes.push_back(error ? 0 : nSize);
        nBytes += m_sizes.back();
    }
    m_nBytes = nBytes;
    m_bProgress = files.size() > 1 || nBytes >= kLargeFile;
}

CBatchRunner::CResult CBatchRunner::Convert(CWorker& worker, std::size_t nFile)
{
    const CFoundFile& file = (*m_pFiles)[nFile];
    CCliHost& host = worker.m_host;
    const bool bMerge = !m_strTrial.empty();
    std::string strPlan;
    // A merged file is up to date when neither of its inputs changed after it was written.
    if (m_options.m_bNewer && m_claims.Claim(file.m_strTarget, file.m_strSource).empty() &&
        IsUpToDate(file.m_strSource, file.m_strTarget) &&
        (!bMerge || IsUpToDate(m_strTrial, file.m_strTarget))) {
        host.AddRecord(file.m_strSource, file.m_strTarget, kResultUpToDate);
    } else if (bMerge) {
        CMergeJob job(host, m_strTrial);
        job.m_pClaims = &m_claims;
        job.m_rule = m_options.m_rule;
        job.Merge(file.m_strSource, file.m_strTarget);
        if (job.HasPlan())
            strPlan = job.GetPlan().Describe();
    } else {
        CConversionJob job(host);
        job.m_pClaims = &m_claims;
        job.m_bCalibrated = m_options.m_bCalibrated;
        job.OnOpenDocument(file.m_strSource, file.m_strTarget);
    }

    CResult result;
    result.m_bDone = true;
    if (host.m_records.m_records.empty())
        return result;
    const ConversionRecord& record = host.m_records.m_records.back();
    if (record.m_strResult == kResultConverted || record.m_strResult == kResultMerged)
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
        if (!strPlan.empty())
            object.Add("alignment", strPlan);
        object.Add("messages", host.m_messages).Add("warnings", host.m_warnings);
        result.m_strOut = object.ToString() + "\n";
    } else {
        result.m_strErr = host.m_strEcho;
        result.m_strOut = record.m_strResult + ": " + record.m_strSource + " -> " +
                          (record.m_strTarget.empty() ? "(none)" : record.m_strTarget) +
                          (bMerge && !strPlan.empty() && result.m_eOutcome == EOutcome::Converted
                               ? " (into " + m_strTrial + ": " + strPlan + ")"
                               : "") +
                          "\n";
    }
    return result;
}

void CBatchRunner::Work(CWorker& worker)
{
    for (;;) {
        if (GetInterruption() != 0)
            return;
        const std::size_t nFile = m_nNext.fetch_add(1);
        if (nFile >= m_pFiles->size())
            return;
        // The host forgets the last file's progress before the progress line may take it
        // for this file's.
        worker.m_host.BeginFile((*m_pFiles)[nFile].m_strSource);
        worker.m_nFile = nFile;
        CResult result = Convert(worker, nFile);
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

    std::size_t nWorkers = m_options.m_nJobs != 0 ? m_options.m_nJobs : std::thread::hardware_concurrency();
    nWorkers = std::max<std::size_t>(1, std::min(nWorkers, files.size()));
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
                     m_strTrial.empty() ? "converted" : "merged", m_nUpToDate, m_nFailed);
        std::fflush(m_pOut);
    }
    return m_nFailed == 0 ? 0 : 1;
}

} // namespace tarvek
