// tarvek-pane-bench FILE.c3d [OUT.png]: shows the file in the channel pane, 1600 by 1000
// pixels, and prints how long the read and the paints take and the memory they need;
// with OUT.png, saves a picture of the pane. For the README's figures.

#include "plot/CChannelPlot.h"
#include "ui/CChannelPane.h"
#include "ui/CChannelView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>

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

// Median milliseconds of five paints after each change.
template <typename Change> double PaintMs(CChannelView& view, Change change)
{
    std::vector<double> times;
    for (int i = 0; i < 5; ++i) {
        change(i);
        QElapsedTimer timer;
        timer.start();
        view.grab();
        times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[2];
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() < 2 || arguments.size() > 3) {
        std::fputs("Usage: tarvek-pane-bench FILE.c3d [OUT.png]\n", stderr);
        return 2;
    }
    CChannelPane pane;
    pane.resize(1600, 1000);
    pane.show();
    const double fBefore = PeakMiB();

    const double fCpuBefore = CpuMs();
    QElapsedTimer timer;
    timer.start();
    QEventLoop loop;
    QObject::connect(&pane, &CChannelPane::FileShown, &loop, &QEventLoop::quit);
    pane.ShowFile(arguments[1]);
    loop.exec();
    const double fReadMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    const double fReadCpuMs = CpuMs() - fCpuBefore;
    std::printf("%s\n", qPrintable(pane.GetStatusText()));
    CChannelView& view = *pane.GetView();
    const tarvek::CChannelPlot* pPlot = view.GetPlot();
    if (!pPlot)
        return 1;

    timer.restart();
    view.grab();
    const double fFirstMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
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

    std::printf("read: %.0f ms (processor %.0f ms); pyramids: %.1f MiB in buckets of %llu samples; peak "
                "resident memory "
                "%.1f MiB before the read, %.1f MiB after\n",
                fReadMs, fReadCpuMs, static_cast<double>(pPlot->GetBytes()) / (1 << 20),
                static_cast<unsigned long long>(
                    pPlot->m_channels.empty() ? 0 : pPlot->m_channels[0].m_pyramid.GetBucket()),
                fBefore, PeakMiB());
    std::printf("paint: first %.1f ms; whole recording %.1f ms, zoomed to a tenth %.1f ms, panned %.1f ms, "
                "zoomed to the least span %.1f ms (medians of 5)\n",
                fFirstMs, fWhole, fZoomed, fPanned, fDeep);
    if (arguments.size() == 3) {
        view.ResetZoom();
        return pane.grab().save(arguments[2]) ? 0 : 1;
    }
    return 0;
}
