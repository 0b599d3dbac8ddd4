// Zooming and panning the time axis, and the spacing of its ticks.

#include "plot/CTimeWindow.h"

#include <functional>
#include <gtest/gtest.h>

namespace tarvek::test {
namespace {

// One row of the table below: a name printed when a check fails, the moves made on a fresh window,
// and the first and last times expected afterwards.
struct SMove {
    const char* m_pszName;
    std::function<void(CTimeWindow&)> m_move;
    double m_fFirst;
    double m_fLast;
};

TEST(TimeWindow, ZoomAndPanStayWithinTheRecording)
{
    // The expectations keep the zoom point at the same fraction of the window. For example,
    // Zoom(0.1, 20) on 0..100 gives a span of 10 with 20 still a fifth of the way in, so 18..28.
    // "out about a point" first gives 85.5..95.5, and Zoom(2, 95) then gives 76..96. A window
    // pushed past an end slides back inside, so 90..120 becomes 70..100, and a tiny factor stops
    // at a span of 0.01, the value given to SetExtent.
    const std::vector<SMove> moves = {
        {"whole", [](CTimeWindow&) {}, 0, 100},
        {"in about the middle", [](CTimeWindow& w) { w.Zoom(0.5, 50); }, 25, 75},
        {"in about the start", [](CTimeWindow& w) { w.Zoom(0.5, 0); }, 0, 50},
        {"in about a point", [](CTimeWindow& w) { w.Zoom(0.1, 20); }, 18, 28},
        {"out past the whole", [](CTimeWindow& w) { w.Zoom(0.5, 80), w.Zoom(4, 80); }, 0, 100},
        {"out about a point", [](CTimeWindow& w) { w.Zoom(0.1, 95), w.Zoom(2, 95); }, 76, 96},
        {"out against the end", [](CTimeWindow& w) { w.Zoom(0.1, 100), w.Zoom(3, 90); }, 70, 100},
        {"to the least span", [](CTimeWindow& w) { w.Zoom(1e-9, 30); }, 29.997, 30.007},
        {"pan", [](CTimeWindow& w) { w.Zoom(0.1, 0), w.Pan(12.5); }, 12.5, 22.5},
        {"pan past the start", [](CTimeWindow& w) { w.Zoom(0.1, 50), w.Pan(-1000); }, 0, 10},
        {"pan past the end", [](CTimeWindow& w) { w.Zoom(0.1, 50), w.Pan(1000); }, 90, 100},
        {"pan the whole", [](CTimeWindow& w) { w.Pan(5); }, 0, 100},
        {"reset", [](CTimeWindow& w) { w.Zoom(0.1, 50), w.Pan(3), w.Reset(); }, 0, 100},
        {"nothing for nonsense", [](CTimeWindow& w) { w.Zoom(0, 5), w.Zoom(-1, 5), w.Pan(0.0 / 0.0); }, 0,
         100},
    };
    // Each move gets its own window, so no zoom or pan carries over into the next row.
    for (const SMove& move : moves) {
        CTimeWindow window;
        window.SetExtent(0, 100, 0.01);
        move.m_move(window);
        EXPECT_NEAR(window.GetFirst(), move.m_fFirst, 1e-9) << move.m_pszName;
        EXPECT_NEAR(window.GetLast(), move.m_fLast, 1e-9) << move.m_pszName;
    }
}

// An extent that does not start at zero must keep its own start when zoomed about it. An empty
// extent 3..3 is expected to widen to the 0.01 given as the third argument, rather than to stay
// zero wide.
TEST(TimeWindow, ExtentsThatStartLateOrHoldNothing)
{
    CTimeWindow window;
    window.SetExtent(0.2, 10.2, 0.01);
    window.Zoom(0.5, 0.2);
    EXPECT_NEAR(window.GetFirst(), 0.2, 1e-12);
    EXPECT_NEAR(window.GetLast(), 5.2, 1e-12);
    window.SetExtent(3, 3, 0.01);
    EXPECT_EQ(window.GetFirst(), 3);
    EXPECT_NEAR(window.GetLast(), 3.01, 1e-12);
}

TEST(TimeWindow, TicksAreOneTwoOrFiveTimesAPowerOfTen)
{
    struct SCase {
        double m_fSpan;
        int m_nPixels;
        double m_fStep;
    };
    // The expected steps are the smallest 1, 2 or 5 times a power of ten that is at least span ×
    // 80 / pixels. For example, 7 × 80 / 500 = 1.12 gives 2, 3600 × 80 / 700 ≈ 411 gives 500, and
    // 10 × 80 / 1 = 800 gives 1000.
    for (const SCase& c : {SCase{100, 1000, 10}, SCase{1, 800, 0.1}, SCase{7, 500, 2},
                           SCase{0.003, 500, 0.0005}, SCase{3600, 700, 500}, SCase{10, 1, 1000}}) {
        CTimeWindow window;
        window.SetExtent(0, c.m_fSpan, 0);
        EXPECT_DOUBLE_EQ(window.GetTickStep(c.m_nPixels, 80), c.m_fStep)
            << c.m_fSpan << " over " << c.m_nPixels;
    }
}

} // namespace
} // namespace tarvek::test
