// The min/max decimation against a brute-force reference: every stretch of samples, the
// columns of a small file's channels at several zooms, and the memory bound.

#include "engine/CMemFileSystem.h"
#include "plot/CChannelPlot.h"
#include "tests/support/CC3dBuilder.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace tarvek::test {
namespace {

// Samples [nFirst, nEnd) widened to whole buckets, the way the reference sees them.
SMinMax BruteForce(const std::vector<float>& values, std::uint64_t nFirst, std::uint64_t nEnd,
                   std::uint64_t nBucket)
{
    // The reference widens the asked range to whole buckets, since a pyramid with buckets of
    // nBucket can only answer for whole buckets, and skips values that are not finite.
    SMinMax range;
    // With buckets of 8, samples [10, 20) become [8, 24): 10 / 8 * 8 is 8 and (20 + 7) / 8 * 8 is
    // 24.
    const std::uint64_t nFrom = nFirst / nBucket * nBucket;
    // Capped at the size, because the tests ask for ends up to two past the last sample.
    const std::uint64_t nTo =
        std::min<std::uint64_t>((nEnd + nBucket - 1) / nBucket * nBucket, values.size());
    // NaN and infinity never count, so a stretch holding only those stays empty.
    for (std::uint64_t i = nFrom; i < nTo; ++i)
        if (std::isfinite(values[i]))
            range.Add(values[i]);
    return range;
}

// Min and max are compared only when the reference has values; otherwise emptiness alone must
// match.
void ExpectSame(const SMinMax& got, const SMinMax& expected, const std::string& strWhere)
{
    EXPECT_EQ(got.IsEmpty(), expected.IsEmpty()) << strWhere;
    if (!expected.IsEmpty()) {
        EXPECT_EQ(got.m_fMin, expected.m_fMin) << strWhere;
        EXPECT_EQ(got.m_fMax, expected.m_fMax) << strWhere;
    }
}

// A slow sine plus eight bits of a linear congruential generator, scaled by 1/64 and lowered by 2,
// so values lie in about [-3, 3) and the same seed gives the same values.
std::vector<float> Signal(std::size_t nCount, unsigned nSeed)
{
    std::vector<float> values;
    unsigned n = nSeed;
    for (std::size_t i = 0; i < nCount; ++i) {
        n = n * 1103515245u + 12345u;
        values.push_back(static_cast<float>(std::sin(0.01 * static_cast<double>(i))) +
                         static_cast<float>(n >> 16 & 0xFF) / 64.0f - 2.0f);
    }
    return values;
}

TEST(MinMaxPyramid, EveryStretchHasTheRangeOfItsSamples)
{
    std::vector<float> values = Signal(300, 7);
    values[17] = std::numeric_limits<float>::quiet_NaN();
    values[18] = std::numeric_limits<float>::infinity();
    // The run of NaN from 100 to 139 fills whole buckets of 3 and of 8 (104 to 135 are buckets 13
    // to 16 of 8), which must stay empty, while with buckets of 64 it shares buckets with finite
    // values.
    std::fill(values.begin() + 100, values.begin() + 140, std::numeric_limits<float>::quiet_NaN());
    for (const std::uint64_t nBucket : {1u, 3u, 8u, 64u}) {
        // In pieces that do not line up with the buckets.
        CMinMaxPyramid pyramid(nBucket);
        // Pieces of 7 cross bucket edges for every bucket size but 1; the last piece, at 294,
        // holds only 6.
        for (std::size_t i = 0; i < values.size(); i += 7)
            pyramid.Add(values.data() + i, std::min<std::size_t>(7, values.size() - i), 1);
        pyramid.Finish();
        ASSERT_EQ(pyramid.GetCount(), values.size());
        // Every a <= b is checked; with a == b inside a bucket the reference still covers that
        // whole bucket (10..10 with buckets of 8 reads 8 to 16), and only at a bucket edge is it
        // empty.
        for (std::uint64_t a = 0; a <= values.size(); ++a)
            for (std::uint64_t b = a; b <= values.size() + 2; ++b)
                ExpectSame(pyramid.GetRange(a, b), BruteForce(values, a, b, nBucket),
                           std::to_string(nBucket) + ": " + std::to_string(a) + ".." + std::to_string(b));
    }
}

TEST(MinMaxPyramid, StretchesAreRightAroundWholeGroupsWhateverWasReserved)
{
    // Counts around whole groups of one level and of the next, bucket by bucket and in runs,
    // with room reserved for more than comes, less, or none.
    for (const std::size_t nCount : {1u, 7u, 8u, 9u, 63u, 64u, 65u, 511u, 512u, 513u, 1000u}) {
        const std::vector<float> values = Signal(nCount, static_cast<unsigned>(nCount));
        for (const std::uint64_t nReserve :
             {std::uint64_t{0}, std::uint64_t{nCount / 2}, std::uint64_t{4096}}) {
            CMinMaxPyramid pyramid(1);
            pyramid.Reserve(nReserve);
            for (const float f : values)
                pyramid.AddBucket({f, f}, 1);
            pyramid.Finish();
            // Finish is called a second time, and every check below must still hold after it.
            pyramid.Finish();
            const std::string strWhere = std::to_string(nCount) + " reserving " + std::to_string(nReserve);
            ASSERT_EQ(pyramid.GetCount(), nCount) << strWhere;
            // Steps grow with a and with b - a (a runs 0, 1, 2, 3, 5, 7, 10, 14, ...) to keep the
            // pairs few for 1000 samples.
            for (std::uint64_t a = 0; a < nCount; a += 1 + a / 3)
                for (std::uint64_t b = a; b <= nCount; b += 1 + (b - a) / 2)
                    ExpectSame(pyramid.GetRange(a, b), BruteForce(values, a, b, 1),
                               strWhere + ": " + std::to_string(a) + ".." + std::to_string(b));
            // The whole range is checked on its own, since the stepped loop may step past b ==
            // nCount.
            ExpectSame(pyramid.GetRange(0, nCount), BruteForce(values, 0, nCount, 1), strWhere);
        }
    }
}

TEST(MinMaxPyramid, ColumnsOfAFilesChannelsMatchTheBruteForceReference)
{
    // Three channels of 2000 instants, with a spike that must show at every zoom.
    const std::size_t nInstants = 2000;
    std::vector<float> values = Signal(3 * nInstants, 11);
    // Values are interleaved by instant, so this is channel 1 at instant 1234, far above the
    // signal's range of about 3.
    values[3 * 1234 + 1] = 1000;
    CMemFileSystem memory;
    memory.AddFile("/t.c3d", CC3dBuilder::Calibrated({"V", "%", "mph"}, 500, 5, values, {}).Build());

    struct SWindow {
        double m_fFirst;
        double m_fEnd;
        int m_nColumns;
    };
    // Windows with fractional ends, a column per instant, one column fewer, ends past both sides,
    // and a window under one instant wide.
    const std::vector<SWindow> windows = {{0, 2000, 100},       {0, 2000, 2000},  {0, 2000, 1999},
                                          {10.5, 1234.25, 333}, {1230, 1240, 37}, {-50, 2050, 64},
                                          {1999.5, 2000, 3}};
    // 1 MiB keeps every value; 4000 bytes need buckets of 16.
    for (const std::uint64_t nBudget : {std::uint64_t{1} << 20, std::uint64_t{4000}}) {
        const std::atomic<bool> bCancel{false};
        CChannelPlot plot;
        ASSERT_EQ(plot.Read(*memory.OpenRead("/t.c3d"), bCancel, nBudget), "");
        ASSERT_EQ(plot.m_channels.size(), 3u);
        ASSERT_EQ(plot.m_nSamples, nInstants);
        for (std::size_t c = 0; c < 3; ++c) {
            const CMinMaxPyramid& pyramid = plot.m_channels[c].m_pyramid;
            EXPECT_EQ(pyramid.GetBucket(), nBudget > 4000 ? 1u : 16u);
            std::vector<float> channel;
            for (std::size_t i = 0; i < nInstants; ++i)
                channel.push_back(values[3 * i + c]);
            for (const SWindow& w : windows) {
                const std::vector<SMinMax> columns = pyramid.Decimate(w.m_fFirst, w.m_fEnd, w.m_nColumns);
                ASSERT_EQ(columns.size(), static_cast<std::size_t>(w.m_nColumns));
                const double fWidth = (w.m_fEnd - w.m_fFirst) / w.m_nColumns;
                // Column k starts at ceil(first + k * width), clamped to the instants; for 10.5 to
                // 1234.25 in 333 columns the width is about 3.675, so column 0 holds instants 11
                // to 14.
                const auto index = [&](int k) {
                    return static_cast<std::uint64_t>(
                        std::clamp(std::ceil(w.m_fFirst + k * fWidth), 0.0, static_cast<double>(nInstants)));
                };
                for (int k = 0; k < w.m_nColumns; ++k) {
                    const std::uint64_t nFirst = index(k), nEnd = index(k + 1);
                    // A column with no whole instant, such as every column of 1999.5 to 2000,
                    // whose starts all round to 2000, must be empty.
                    ExpectSame(columns[static_cast<std::size_t>(k)],
                               nFirst < nEnd ? BruteForce(channel, nFirst, nEnd, pyramid.GetBucket())
                                             : SMinMax(),
                               "channel " + std::to_string(c) + " from " + std::to_string(w.m_fFirst) +
                                   ", column " + std::to_string(k));
                }
            }
        }
        // The spike survives decimation into buckets of 16, so the channel's maximum is exactly
        // 1000.
        const SMinMax whole = plot.m_channels[1].m_pyramid.GetRange(0, nInstants);
        EXPECT_EQ(whole.m_fMax, 1000);
    }
}

TEST(MinMaxPyramid, BucketsKeepTheMemoryWithinTheBudget)
{
    EXPECT_EQ(CMinMaxPyramid::BucketFor(1000, 1 << 20), 1u);
    // A 1 GiB recording of 16-bit values in 64 MiB: 2^29 samples in buckets of 128.
    EXPECT_EQ(CMinMaxPyramid::BucketFor(std::uint64_t{1} << 29, std::uint64_t{64} << 20), 128u);
    // Zero samples with a zero budget still give a bucket of 1.
    EXPECT_EQ(CMinMaxPyramid::BucketFor(0, 0), 1u);

    const std::uint64_t nBucket = CMinMaxPyramid::BucketFor(10000, 10000);
    EXPECT_EQ(nBucket, 16u);
    // Reserving the full count, adding every sample and finishing must leave the reported bytes
    // within the budget that chose the bucket.
    CMinMaxPyramid pyramid(nBucket);
    pyramid.Reserve(10000);
    const std::vector<float> values = Signal(10000, 3);
    pyramid.Add(values.data(), values.size(), 1);
    pyramid.Finish();
    EXPECT_LE(pyramid.GetBytes(), 10000u);
}

} // namespace
} // namespace tarvek::test
