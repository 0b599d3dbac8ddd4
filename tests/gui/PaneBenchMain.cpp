// tarvek-pane-bench FILE.c3d [OUT.png] [--runs N]: shows the file in the channel pane, 1600
// by 1000 pixels, N times (5 by default) after one uncounted run that warms the page cache,
// each time beside `cat FILE > /dev/null` and beside the pyramids read alone (the library,
// without the pane's overviews and paints), in turns. Prints the medians of the time to the
// first plot on screen (an overview, for a large file) and to the whole file's pyramids, of
// the pyramids alone and of cat, and of their ratios; the memory, and the paint times. With
// OUT.png, saves a picture of the pane. For the README's figures.

#include "engine/CFileSystem.h"
#include "plot/CChannelPlot.h"
#include "ui/pane/CChannelPane.h"
#include "ui/pane/CChannelView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <vector>

#if __has_include(<sys/resource.h>)
#include <sys/resource.h>
#endif

namespace {

// Peak resident memory of the process so far, in MiB; 0 where the system does not say.
double PeakMiB()
{
#if __has_include(<sys/resource.h>)
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024;
#else
    return 0;
#endif
}

// Processor time of the process so far, all threads, in milliseconds: less disturbed than
// the wall clock when the machine is shared.
double CpuMs()
{
#if __has_include(<sys/resource.h>)
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& tv) { return static_cast<double>(tv.tv_sec) * 1e3 + tv.tv_usec / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
#else
    return 0;
#endif
}

double Ms(const QElapsedTimer& timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

struct SStats {
    double m_fMedian;
    double m_fLeast;
    double m_fMost;
};

SStats Stats(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return {values[values.size() / 2], values.front(), values.back()};
}

// Median milliseconds of five paints after each change.
template <typename Change> double PaintMs(CChannelView& view, Change change)
{
    std::vector<double> times;
    for (int i = 0; i < 5; ++i) {
        change(i);
        QElapsedTimer timer;
        timer.start();
        view.grab();
        times.push_back(Ms(timer));
    }
    return Stats(times).m_fMedian;
}

// cat FILE > /dev/null, in milliseconds.
double CatMs(const QString& strPath)
{
    QProcess cat;
    cat.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    cat.start(QStringLiteral("cat"), {strPath});
    cat.waitForFinished(-1);
    return Ms(timer);
}

// The whole file's pyramids read by the library alone, in milliseconds.
double PyramidsMs(const QString& strPath)
{
    QElapsedTimer timer;
    timer.start();
    const std::unique_ptr<tarvek::CFile> pFile = tarvek::GetDiskFileSystem().OpenRead(strPath.toStdString());
    tarvek::CChannelPlot plot;
    const std::atomic<bool> bCancel{false};
    if (!pFile || !plot.Read(*pFile, bCancel).empty())
        std::fputs("The file could not be read\n", stderr);
    return Ms(timer);
}

struct SRead {
    double m_fFirstMs = 0;
    double m_fWholeMs = 0;
    double m_fCpuMs = 0;
};

// Shows the file; the first plot counts once it is painted.
SRead ShowMs(CChannelPane& pane, const QString& strPath)
{
    pane.Clear();
    SRead read;
    QEventLoop loop;
    QElapsedTimer timer;
    const auto firstPlot = [&] {
        if (read.m_fFirstMs == 0) {
            pane.GetView()->grab();
            read.m_fFirstMs = Ms(timer);
        }
    };
    const QMetaObject::Connection overview = QObject::connect(&pane, &CChannelPane::OverviewShown, firstPlot);
    const QMetaObject::Connection shown = QObject::connect(&pane, &CChannelPane::FileShown, [&] {
        read.m_fWholeMs = Ms(timer);
        firstPlot();
        loop.quit();
    });
    const double fCpu = CpuMs();
    timer.start();
    pane.ShowFile(strPath);
    loop.exec();
    read.m_fCpuMs = CpuMs() - fCpu;
    QObject::disconnect(overview);
    QObject::disconnect(shown);
    return read;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QStringList arguments = QApplication::arguments().mid(1);
    int nRuns = 5;
    if (const qsizetype i = arguments.indexOf(QStringLiteral("--runs")); i >= 0 && i + 1 < arguments.size()) {
        nRuns = std::max(arguments[i + 1].toInt(), 1);
        arguments.remove(i, 2);
    }
    if (arguments.isEmpty() || arguments.size() > 2) {
        std::fputs("Usage: tarvek-pane-bench FILE.c3d [OUT.png] [--runs N]\n", stderr);
        return 2;
    }
    const QString strPath = arguments[0];
    CChannelPane pane;
    pane.resize(1600, 1000);
    pane.show();
    const double fBefore = PeakMiB();

    std::vector<double> firsts, wholes, cpus, alones, cats, ratios, aloneRatios;
    double fShownMiB = 0;
    for (int nRun = 0; nRun <= nRuns; ++nRun) {
        double fCat = 0, fAlone = 0;
        SRead read;
        // Each first in turn.
        for (int nStep = 0; nStep < 3; ++nStep) {
            switch ((nRun + nStep) % 3) {
            case 0:
                fCat = CatMs(strPath);
                break;
            case 1:
                read = ShowMs(pane, strPath);
                // The pane's memory, before a read on this thread adds its own.
                if (nRun == 0)
                    fShownMiB = PeakMiB();
                break;
            default:
                // With the pane's plot gone, so that the two are never held at once.
                pane.Clear();
                fAlone = PyramidsMs(strPath);
                break;
            }
        }
        if (nRun == 0)
            continue;
        firsts.push_back(read.m_fFirstMs);
        wholes.push_back(read.m_fWholeMs);
        cpus.push_back(read.m_fCpuMs);
        alones.push_back(fAlone);
        cats.push_back(fCat);
        ratios.push_back(read.m_fWholeMs / fCat);
        aloneRatios.push_back(fAlone / fCat);
    }
    // Shown once more for the paints below.
    ShowMs(pane, strPath);
    std::printf("%s\n", qPrintable(pane.GetStatusText()));
    CChannelView& view = *pane.GetView();
    const tarvek::CChannelPlot* pPlot = view.GetPlot();
    if (!pPlot)
        return 1;

    const SStats first = Stats(firsts), whole = Stats(wholes), alone = Stats(alones), cat = Stats(cats);
    const SStats ratio = Stats(ratios), aloneRatio = Stats(aloneRatios);
    std::printf(
        "medians of %d runs: first plot %.0f ms (%.0f to %.0f); whole file in the pane %.0f ms (%.0f to "
        "%.0f, processor %.0f ms); pyramids alone %.0f ms (%.0f to %.0f); cat %.0f ms (%.0f to %.0f)\n",
        nRuns, first.m_fMedian, first.m_fLeast, first.m_fMost, whole.m_fMedian, whole.m_fLeast, whole.m_fMost,
        Stats(cpus).m_fMedian, alone.m_fMedian, alone.m_fLeast, alone.m_fMost, cat.m_fMedian, cat.m_fLeast,
        cat.m_fMost);
    std::printf(
        "ratios to cat: whole file in the pane %.2f (%.2f to %.2f), pyramids alone %.2f (%.2f to %.2f)\n",
        ratio.m_fMedian, ratio.m_fLeast, ratio.m_fMost, aloneRatio.m_fMedian, aloneRatio.m_fLeast,
        aloneRatio.m_fMost);
    std::printf(
        "pyramids: %.1f MiB in buckets of %llu samples; peak resident memory %.1f MiB before the first "
        "read, %.1f MiB once the pane showed the file\n",
        static_cast<double>(pPlot->GetBytes()) / (1 << 20),
        static_cast<unsigned long long>(pPlot->GetSeriesCount() == 0 ? 0 : pPlot->GetPyramid(0).GetBucket()),
        fBefore, fShownMiB);

    QElapsedTimer timer;
    timer.start();
    view.grab();
    const double fFirstMs = Ms(timer);
    const double fMiddle = (pPlot->m_fStart + pPlot->GetEnd()) / 2;
    const double fWhole = PaintMs(view, [&](int) { view.ResetZoom(); });
    const double fZoomed = PaintMs(view, [&](int) {
        view.ResetZoom();
        view.ZoomAbout(0.1, fMiddle);
    });
    const double fPanned = PaintMs(view, [&](int) { view.Pan(view.GetWindow().GetSpan() / 7); });
    const double fDeep = PaintMs(view, [&](int) {
        view.ResetZoom();
        view.ZoomAbout(1e-6, fMiddle);
    });
    std::printf("paint: first %.1f ms; whole recording %.1f ms, zoomed to a tenth %.1f ms, panned %.1f ms, "
                "zoomed to the least span %.1f ms (medians of 5)\n",
                fFirstMs, fWhole, fZoomed, fPanned, fDeep);

    // Zoomed in from the whole file, until what is in view is drawn exactly: the stretch
    // read again, in the buckets the zoom needs.
    for (const double fSpan : {60.0, 0.2}) {
        std::vector<double> times;
        for (int i = 0; i < 5; ++i) {
            view.ResetZoom();
            QCoreApplication::processEvents();
            QElapsedTimer timer;
            timer.start();
            view.ZoomAbout(fSpan / view.GetWindow().GetSpan(), fMiddle + i * fSpan);
            QEventLoop loop;
            QObject::connect(&view, &CChannelView::StretchShown, &loop, [&] {
                if (view.IsExact())
                    loop.quit();
            });
            if (!view.IsExact())
                loop.exec();
            view.grab();
            times.push_back(Ms(timer));
        }
        std::printf("zoomed to %g s: exact after %.1f ms (median of 5), the stretch %.2f MiB\n", fSpan,
                    Stats(times).m_fMedian,
                    view.GetStretch() ? static_cast<double>(view.GetStretch()->GetBytes()) / (1 << 20) : 0.0);
    }
    if (arguments.size() == 2) {
        view.ResetZoom();
        return pane.grab().save(arguments[1]) ? 0 : 1;
    }
    return 0;
}
