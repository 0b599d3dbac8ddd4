// tarvek-window-bench [--runs N] [--mib M] [--dir DIR]: converts a recording of M MiB of
// samples (1024 by default) in the window, as one the desktop asks it to open, N + 1 times
// (5 + 1 by default; the first run warms up and is not counted), and prints the longest
// stall of the window's event loop in each run and their median beside the goal. For the
// README's figures.
//
// A stall is the longest time between two events of a 10 ms timer on the window's thread,
// less the time the machine took from that thread: waiting, ready to run, for a processor,
// and processor time the hypervisor gave to other guests. On a shared machine either can
// hold a thread for longer than the program ever does; both are printed.

#include "tests/gui/GuiTestSupport.h"
#include "tests/support/SparseRecording.h"

#include "ui/CConversionQueue.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <unistd.h>
#endif

using namespace tarvek::test;

namespace {

constexpr qint64 kGoalMs = 100;

// Milliseconds the calling thread waited, ready to run, for a processor; 0 where the system
// does not tell.
qint64 RunQueueWaitMs()
{
    std::ifstream stat("/proc/thread-self/schedstat");
    std::uint64_t nOnCpu = 0, nWaitNs = 0;
    stat >> nOnCpu >> nWaitNs;
    return static_cast<qint64>(nWaitNs / 1000000);
}

// Milliseconds of the processors' time that the hypervisor gave to other guests.
qint64 StolenMs()
{
#ifdef _WIN32
    return 0;
#else
    std::ifstream stat("/proc/stat");
    std::string strCpu;
    std::uint64_t nTicks[8] = {};
    stat >> strCpu;
    for (std::uint64_t& nTick : nTicks)
        stat >> nTick;
    const long nHz = ::sysconf(_SC_CLK_TCK);
    return nHz > 0 ? static_cast<qint64>(nTicks[7] * 1000 / static_cast<std::uint64_t>(nHz)) : 0;
#endif
}

struct SRun {
    qint64 m_nConvertMs = 0;
    qint64 m_nWorstGap = 0;   // all counted
    qint64 m_nWorstStall = 0; // less what the machine took
    qint64 m_nWait = 0;       // of the worst stall's gap: waiting for a processor
    qint64 m_nStolen = 0;     // and taken by the host
};

// The gaps between the events of a 10 ms timer while it runs.
class CStallWatch {
public:
    CStallWatch()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { OnTick(); });
    }

    void Start()
    {
        m_run = SRun();
        m_nLastTick = 0;
        m_nLastWait = RunQueueWaitMs();
        m_nLastStolen = StolenMs();
        m_clock.start();
        m_timer.start(10);
    }

    SRun Stop()
    {
        m_timer.stop();
        m_run.m_nConvertMs = m_clock.elapsed();
        return m_run;
    }

private:
    void OnTick()
    {
        const qint64 nNow = m_clock.elapsed(), nWait = RunQueueWaitMs(), nStolen = StolenMs();
        const qint64 nGap = nNow - m_nLastTick;
        const qint64 nStall = nGap - (nWait - m_nLastWait) - (nStolen - m_nLastStolen);
        m_run.m_nWorstGap = std::max(m_run.m_nWorstGap, nGap);
        if (nStall > m_run.m_nWorstStall) {
            m_run.m_nWorstStall = nStall;
            m_run.m_nWait = nWait - m_nLastWait;
            m_run.m_nStolen = nStolen - m_nLastStolen;
        }
        m_nLastTick = nNow;
        m_nLastWait = nWait;
        m_nLastStolen = nStolen;
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_nLastTick = 0, m_nLastWait = 0, m_nLastStolen = 0;
    SRun m_run;
};

template <typename Field> std::vector<qint64> Sorted(const std::vector<SRun>& runs, Field field)
{
    std::vector<qint64> values;
    for (const SRun& run : runs)
        values.push_back(run.*field);
    std::sort(values.begin(), values.end());
    return values;
}

qint64 Median(const std::vector<qint64>& sorted)
{
    const std::size_t n = sorted.size();
    return n % 2 == 1 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
}

int Usage()
{
    std::fputs("Usage: tarvek-window-bench [--runs N] [--mib M] [--dir DIR]\n", stderr);
    return 2;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    const QStringList arguments = QApplication::arguments();
    int nRuns = 5;
    std::uint32_t nMiB = 1024;
    std::string strDir;
    for (int i = 1; i < arguments.size(); ++i) {
        if (i + 1 == arguments.size())
            return Usage();
        bool bNumber = true;
        if (arguments[i] == "--runs")
            nRuns = arguments[++i].toInt(&bNumber);
        else if (arguments[i] == "--mib")
            nMiB = arguments[++i].toUInt(&bNumber);
        else if (arguments[i] == "--dir")
            strDir = arguments[++i].toStdString();
        else
            return Usage();
        if (!bNumber || nRuns < 1 || nMiB < 1 || nMiB > 3999)
            return Usage();
    }

    CScratchDir scratch;
    UseScratchSettingsEverywhere(scratch);
    CTestRun run;
    const std::string strSource = strDir.empty() ? run.m_dir.Path("large.wdq") : strDir + "/large.wdq";
    WriteSparseRecording(strSource, nMiB << 20);
    if (!run.App().InitInstance({}))
        return 1;

    std::printf("tarvek-window-bench: %u MiB of samples, %d counted %s after one that warms up; goal: the "
                "window's event loop stalls for at most %lld ms\n",
                static_cast<unsigned>(nMiB), nRuns, nRuns == 1 ? "run" : "runs",
                static_cast<long long>(kGoalMs));
    std::vector<SRun> runs;
    CStallWatch watch;
    for (int i = 0; i <= nRuns; ++i) {
        watch.Start();
        run.App().OpenDocumentFiles({QString::fromStdString(strSource)});
        const bool bDone = run.WaitUntilIdle(600000);
        const SRun result = watch.Stop();
        if (!bDone || run.Rows().size() != i + 1 || !run.Rows().last().endsWith(" | Converted")) {
            std::fprintf(stderr, "tarvek-window-bench: the conversion of %s failed\n", strSource.c_str());
            return 1;
        }
        std::printf("run %d%s: converted in %.2f s; longest gap between timer events %lld ms; longest stall "
                    "%lld ms (a gap less %lld ms waiting for a processor and %lld ms taken by the host)\n",
                    i, i == 0 ? " (not counted)" : "", static_cast<double>(result.m_nConvertMs) / 1000,
                    static_cast<long long>(result.m_nWorstGap), static_cast<long long>(result.m_nWorstStall),
                    static_cast<long long>(result.m_nWait), static_cast<long long>(result.m_nStolen));
        std::fflush(stdout);
        if (i > 0)
            runs.push_back(result);
    }
    std::filesystem::remove(std::filesystem::u8path(strSource));
    std::filesystem::remove(std::filesystem::u8path(strSource).replace_extension(".c3d"));

    const std::vector<qint64> stalls = Sorted(runs, &SRun::m_nWorstStall);
    const std::vector<qint64> gaps = Sorted(runs, &SRun::m_nWorstGap);
    const std::vector<qint64> times = Sorted(runs, &SRun::m_nConvertMs);
    std::printf("longest stall: median %lld ms (%lld to %lld), goal <= %lld ms: %s\n",
                static_cast<long long>(Median(stalls)), static_cast<long long>(stalls.front()),
                static_cast<long long>(stalls.back()), static_cast<long long>(kGoalMs),
                Median(stalls) <= kGoalMs ? "met" : "NOT MET");
    std::printf("longest gap, the machine's share included: median %lld ms (%lld to %lld); conversion: "
                "median %.2f s\n",
                static_cast<long long>(Median(gaps)), static_cast<long long>(gaps.front()),
                static_cast<long long>(gaps.back()), static_cast<double>(Median(times)) / 1000);
    return 0;
}
