// The text of the progress line.

#include "cli/CProgressLine.h"

#include <gtest/gtest.h>

namespace tarvek::test {
namespace {

TEST(Progress, TellsFilesBytesSpeedAndTimeLeft)
{
    constexpr std::uint64_t kMiB = 1 << 20;
    struct Case {
        CProgress progress;
        const char* pszText;
    };
    const Case cases[] = {
        // Nothing to go by yet: no speed, no time left.
        {{0, 200, 0, 400 * kMiB, 0.0}, "0 of 200 files, 0.0 of 400.0 MiB"},
        // 100 MiB in 4 s is 25 MiB/s; 300 MiB more take 12 s.
        {{50, 200, 100 * kMiB, 400 * kMiB, 4.0},
         "50 of 200 files, 100.0 of 400.0 MiB, 25.0 MiB/s, 0:12 left"},
        // 1 MiB in 2 s; 3999 MiB more take 7998 s, that is 133 min 18 s.
        {{0, 1, kMiB, 4000 * kMiB, 2.0}, "0 of 1 files, 1.0 of 4000.0 MiB, 0.5 MiB/s, 133:18 left"},
        // A source that grew meanwhile has nothing left, not a negative time.
        {{1, 1, 3 * kMiB, 2 * kMiB, 1.0}, "1 of 1 files, 3.0 of 2.0 MiB, 3.0 MiB/s, 0:00 left"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatProgress(c.progress), c.pszText);
}

} // namespace
} // namespace tarvek::test
