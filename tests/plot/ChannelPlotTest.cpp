// What the channel pane is drawn from: the pyramids of every series, built from the
// stored samples, against the values the reader computes one by one, in every processor's
// form and storage; points with invalid frames; channels whose values overflow; the memory
// bound; and the overview of a file still being read.

#include "engine/CMemFileSystem.h"
#include "plot/CChannelPlotReader.h"
#include "tests/support/CC3dBuilder.h"
#include "tests/support/COpenedC3d.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace tarvek::test {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

struct SStorage {
    const char* m_pszName;
    std::uint8_t m_nProcessor;
    bool m_bFloats;
    bool m_bUnsigned;
};

const SStorage kStorages[] = {
    {"Intel integers", CC3dBuilder::kIntel, false, false},
    {"Intel unsigned", CC3dBuilder::kIntel, false, true},
    {"Intel floats", CC3dBuilder::kIntel, true, false},
    {"DEC integers", CC3dBuilder::kDec, false, false},
    {"DEC unsigned", CC3dBuilder::kDec, false, true},
    {"DEC floats", CC3dBuilder::kDec, true, false},
    {"MIPS integers", CC3dBuilder::kMips, false, false},
    {"MIPS unsigned", CC3dBuilder::kMips, false, true},
    {"MIPS floats", CC3dBuilder::kMips, true, false},
};

struct SShape {
    int m_nFrames = 203;
    int m_nPoints = 2;
    int m_nChannels = 3;
    int m_nPerFrame = 3;
    // Channel 1's SCALE: negative turns its range over; huge makes its values overflow.
    float m_fScale1 = -2.0f;
};

// A trial of every part the pane draws: points with invalid frames, channels with signed
// offsets and a negative scale, and among the samples the extremes of the storage and, in
// IEEE floats, values that are not finite.
CC3dBuilder Trial(const SStorage& storage, const SShape& shape = {})
{
    CC3dBuilder builder;
    builder.m_nProcessor = storage.m_nProcessor;
    builder.m_fScale = storage.m_bFloats ? -0.5f : 0.5f;
    builder.m_fFrameRate = 100;
    builder.m_nPoints = static_cast<std::uint16_t>(shape.m_nPoints);
    builder.m_nAnalogPerFrame = static_cast<std::uint16_t>(shape.m_nChannels * shape.m_nPerFrame);
    builder.m_nLastFrame = static_cast<std::uint16_t>(shape.m_nFrames);
    builder.AddGroup("POINT", -1);
    builder.AddGroup("ANALOG", -2);
    builder.AddInt16s(1, "USED", {shape.m_nPoints});
    builder.AddFloats(1, "SCALE", {builder.m_fScale});
    builder.AddFloats(1, "RATE", {100});
    builder.AddStrings(1, "UNITS", {"mm"});
    std::vector<std::string> labels, units;
    std::vector<float> scales;
    std::vector<int> offsets;
    for (int p = 0; p < shape.m_nPoints; ++p)
        labels.push_back("P" + std::to_string(p + 1));
    builder.AddStrings(1, "LABELS", labels);
    labels.clear();
    for (int c = 0; c < shape.m_nChannels; ++c) {
        labels.push_back("CH" + std::to_string(c + 1));
        units.push_back(c == 0 ? "mV" : "N");
        scales.push_back(c == 1 ? shape.m_fScale1 : 0.25f);
        offsets.push_back(c == 0 ? -3 : 100 * c);
    }
    builder.AddInt16s(2, "USED", {shape.m_nChannels});
    builder.AddFloats(2, "SCALE", scales, {static_cast<std::uint8_t>(shape.m_nChannels)});
    builder.AddInt16s(2, "OFFSET", offsets);
    builder.AddFloats(2, "GEN_SCALE", {0.5f});
    builder.AddFloats(2, "RATE", {100.0f * static_cast<float>(shape.m_nPerFrame)});
    builder.AddStrings(2, "LABELS", labels);
    builder.AddStrings(2, "UNITS", units);
    if (storage.m_bUnsigned)
        builder.AddStrings(2, "FORMAT", {"UNSIGNED"});

    const bool bSpecials = storage.m_bFloats && storage.m_nProcessor != CC3dBuilder::kDec;
    unsigned n = 12345;
    const auto next = [&n] { return (n = n * 1103515245u + 12345u) >> 8; };
    const auto put = [&](float fValue) {
        if (storage.m_bFloats)
            CC3dBuilder::PutFloat(builder.m_data, fValue);
        else
            CC3dBuilder::PutU16(builder.m_data, static_cast<std::uint16_t>(static_cast<int>(fValue)));
    };
    for (int f = 0; f < shape.m_nFrames; ++f) {
        for (int p = 0; p < shape.m_nPoints; ++p) {
            for (int a = 0; a < 3; ++a)
                put(static_cast<float>(static_cast<int>(next() % 2000) - 1000));
            // Point 2 is not seen in every seventh frame, nor in frames 40 to 59.
            put(p == 1 && (f % 7 == 0 || (f >= 40 && f < 60)) ? -1.0f : 0x0301);
        }
        for (int k = 0; k < shape.m_nChannels * shape.m_nPerFrame; ++k) {
            const unsigned nRandom = next();
            float fValue = storage.m_bUnsigned
                               ? static_cast<float>(nRandom % 65536)
                               : static_cast<float>(static_cast<int>(nRandom % 65536) - 32768);
            if (nRandom % 97 == 0)
                fValue = storage.m_bUnsigned ? 65535.0f : 32767.0f;
            else if (nRandom % 89 == 0)
                fValue = storage.m_bUnsigned ? 0.0f : -32768.0f;
            else if (bSpecials && nRandom % 83 == 0)
                fValue = nRandom % 2 ? kNaN : (nRandom % 4 == 1 ? kInf : -kInf);
            put(fValue);
        }
    }
    return builder;
}

// The range of each series' values as the reader computes them, over [nFirst, nEnd) of
// its own samples (instants or frames).
SMinMax Expected(const CC3dFrames& all, std::size_t nSeries, std::uint64_t nFirst, std::uint64_t nEnd)
{
    SMinMax range;
    if (nSeries < all.m_nChannels) {
        for (std::uint64_t i = nFirst; i < nEnd; ++i) {
            const float fValue = all.m_values[static_cast<std::size_t>(i) * all.m_nChannels + nSeries];
            if (std::isfinite(fValue))
                range.Add(fValue);
        }
        return range;
    }
    const std::size_t nPoint = (nSeries - all.m_nChannels) / 3, nAxis = (nSeries - all.m_nChannels) % 3;
    for (std::uint64_t f = nFirst; f < nEnd; ++f) {
        const float* pPoint = all.GetPoint(static_cast<std::size_t>(f), nPoint);
        if (pPoint[3] >= 0 && std::isfinite(pPoint[nAxis]))
            range.Add(pPoint[nAxis]);
    }
    return range;
}

std::uint64_t SeriesCount(const CC3dFrames& all, std::size_t nSeries)
{
    return nSeries < all.m_nChannels ? all.GetInstants() : all.m_nFrames;
}

// Every bucket of pyramid, which begins at sample nFirst of its series, has the range of
// the series' values there.
void ExpectBuckets(const CMinMaxPyramid& pyramid, const CC3dFrames& all, std::size_t nSeries,
                   std::uint64_t nFirst, const std::string& strWhere)
{
    const std::uint64_t nBucket = pyramid.GetBucket();
    const std::uint64_t nEnd = nFirst + pyramid.GetCount();
    ASSERT_LE(nEnd, SeriesCount(all, nSeries)) << strWhere;
    for (std::size_t j = 0; j < pyramid.GetBuckets().size(); ++j) {
        const SMinMax got = pyramid.GetBuckets()[j];
        const SMinMax expected =
            Expected(all, nSeries, nFirst + j * nBucket, std::min(nFirst + (j + 1) * nBucket, nEnd));
        ASSERT_EQ(got.IsEmpty(), expected.IsEmpty())
            << strWhere << ", series " << nSeries << ", bucket " << j;
        if (!expected.IsEmpty()) {
            ASSERT_EQ(got.m_fMin, expected.m_fMin) << strWhere << ", series " << nSeries << ", bucket " << j;
            ASSERT_EQ(got.m_fMax, expected.m_fMax) << strWhere << ", series " << nSeries << ", bucket " << j;
        }
    }
    const SMinMax whole = pyramid.GetRange(0, pyramid.GetCount());
    const SMinMax expected = Expected(all, nSeries, nFirst, nEnd);
    EXPECT_TRUE(whole.IsEmpty() == expected.IsEmpty() &&
                (whole.IsEmpty() || (whole.m_fMin == expected.m_fMin && whole.m_fMax == expected.m_fMax)))
        << strWhere << ", series " << nSeries;
}

std::string ReadPlot(const std::vector<std::uint8_t>& bytes, CChannelPlot& plot, std::uint64_t nBudget)
{
    CMemFileSystem memory;
    memory.AddFile("/t.c3d", bytes);
    const std::atomic<bool> bCancel{false};
    return plot.Read(*memory.OpenRead("/t.c3d"), bCancel, nBudget);
}

TEST(ChannelPlot, EverySeriesHasTheRangesOfItsValuesInEveryStorage)
{
    for (const SStorage& storage : kStorages) {
        const std::vector<std::uint8_t> bytes = Trial(storage).Build();
        COpenedC3d c3d(bytes);
        ASSERT_EQ(c3d.m_strError, "") << storage.m_pszName;
        const CC3dFrames all = c3d.ReadAll();
        // Every value kept, then buckets of 4 samples.
        for (const std::uint64_t nBudget : {std::uint64_t{1} << 20, std::uint64_t{9000}}) {
            const std::string strWhere =
                std::string(storage.m_pszName) + ", budget " + std::to_string(nBudget);
            CChannelPlot plot;
            ASSERT_EQ(ReadPlot(bytes, plot, nBudget), "") << strWhere;
            ASSERT_EQ(plot.GetSeriesCount(), 3u + 3 * 2);
            EXPECT_EQ(plot.m_nSamples, 203u * 3);
            EXPECT_EQ(plot.m_nFrames, 203u);
            EXPECT_EQ(plot.GetPyramid(0).GetBucket(), nBudget > 9000 ? 1u : 4u) << strWhere;
            EXPECT_LE(plot.GetBytes(), nBudget) << strWhere;
            for (std::size_t s = 0; s < plot.GetSeriesCount(); ++s) {
                EXPECT_EQ(plot.GetPyramid(s).GetCount(), SeriesCount(all, s)) << strWhere;
                ExpectBuckets(plot.GetPyramid(s), all, s, 0, strWhere);
            }
        }
    }
}

TEST(ChannelPlot, PointsAreNamedAndTheirInvalidFramesLeftOut)
{
    CChannelPlot plot;
    ASSERT_EQ(ReadPlot(Trial(kStorages[0]).Build(), plot, std::uint64_t{1} << 20), "");
    ASSERT_EQ(plot.m_points.size(), 2u);
    EXPECT_EQ(plot.m_points[1].m_strLabel, "P2");
    EXPECT_EQ(plot.m_strPointUnits, "mm");
    EXPECT_EQ(plot.m_fFrameRate, 100);
    EXPECT_EQ(plot.m_fRate, 300);
    EXPECT_EQ(plot.GetStripCount(), 5u);
    EXPECT_EQ(plot.GetStripSeries(4), (std::vector<std::size_t>{6, 7, 8}));
    EXPECT_TRUE(plot.IsPointSeries(3));
    EXPECT_EQ(plot.GetRate(3), 100);
    // Point 2 (series 6 to 8) was not seen in frames 40 to 59, nor in frame 70; point 1 was.
    for (std::size_t s = 6; s < 9; ++s) {
        EXPECT_TRUE(plot.GetPyramid(s).GetRange(40, 60).IsEmpty());
        EXPECT_TRUE(plot.GetPyramid(s).GetRange(70, 71).IsEmpty());
        EXPECT_FALSE(plot.GetPyramid(s).GetRange(39, 40).IsEmpty());
        EXPECT_FALSE(plot.GetPyramid(3 + s % 3).GetRange(40, 60).IsEmpty());
    }
}

TEST(ChannelPlot, ChannelsWhoseValuesOverflowKeepTheFiniteOnes)
{
    // Channel 2's SCALE x GEN_SCALE of 5e35 takes stored values past about 680 beyond
    // the largest float: those do not count, the others do.
    SShape shape;
    shape.m_fScale1 = 1e36f;
    for (const SStorage& storage : {kStorages[0], kStorages[2]}) {
        const std::vector<std::uint8_t> bytes = Trial(storage, shape).Build();
        COpenedC3d c3d(bytes);
        const CC3dFrames all = c3d.ReadAll();
        ASSERT_FALSE(Expected(all, 1, 0, all.GetInstants()).IsEmpty());
        for (const std::uint64_t nBudget : {std::uint64_t{1} << 20, std::uint64_t{9000}}) {
            CChannelPlot plot;
            ASSERT_EQ(ReadPlot(bytes, plot, nBudget), "");
            for (std::size_t s = 0; s < plot.GetSeriesCount(); ++s)
                ExpectBuckets(plot.GetPyramid(s), all, s, 0, storage.m_pszName);
        }
    }
}

TEST(ChannelPlot, AnOverviewIsSketchedThenRefinedAsTheFileIsRead)
{
    SShape shape;
    shape.m_nFrames = 3000;
    const std::vector<std::uint8_t> bytes = Trial(kStorages[0], shape).Build();
    COpenedC3d c3d(bytes);
    const CC3dFrames all = c3d.ReadAll();
    CMemFileSystem memory;
    memory.AddFile("/t.c3d", bytes);
    const std::unique_ptr<CFile> pFile = memory.OpenRead("/t.c3d");
    // Chunks of 100 frames of 34 bytes, buckets of 4 samples; the overview keeps at most
    // 2048 buckets, of 8 instants of the channels and of 4 frames of the points.
    CChannelPlotReader reader(*pFile, 200000, 3400);
    ASSERT_EQ(reader.Open(), "");
    EXPECT_EQ(reader.GetDataBytes(), 3000u * 34);
    ASSERT_EQ(reader.ReadSketch([] { return true; }), "");
    const auto within = [&](const CChannelPlot& overview, std::uint64_t nReadFrames) {
        for (std::size_t s = 0; s < overview.GetSeriesCount(); ++s) {
            const CMinMaxPyramid& pyramid = overview.GetPyramid(s);
            ASSERT_EQ(pyramid.GetCount(), SeriesCount(all, s));
            const std::uint64_t nBucket = pyramid.GetBucket();
            const std::uint64_t nRead = s < 3 ? 3 * nReadFrames : nReadFrames;
            for (std::size_t j = 0; j < pyramid.GetBuckets().size(); ++j) {
                const SMinMax got = pyramid.GetBuckets()[j];
                const SMinMax truth =
                    Expected(all, s, j * nBucket, std::min((j + 1) * nBucket, SeriesCount(all, s)));
                // Read: the bucket's range; sketched: some of its values, where it has any.
                if ((j + 1) * nBucket <= nRead) {
                    ASSERT_TRUE(got.m_fMin == truth.m_fMin && got.m_fMax == truth.m_fMax) << s << " " << j;
                } else {
                    ASSERT_TRUE(got.IsEmpty() || (got.m_fMin >= truth.m_fMin && got.m_fMax <= truth.m_fMax))
                        << s << " " << j;
                }
            }
        }
    };
    const std::shared_ptr<CChannelPlot> pSketch = reader.MakeOverview();
    EXPECT_TRUE(pSketch->m_bProvisional);
    EXPECT_EQ(pSketch->m_fDone, 0);
    EXPECT_EQ(pSketch->GetPyramid(0).GetBucket(), 8u);
    EXPECT_EQ(pSketch->GetPyramid(3).GetBucket(), 4u);
    within(*pSketch, 0);
    // Every bucket of the overview got some values from the sketch.
    for (const SMinMax& range : pSketch->GetPyramid(0).GetBuckets())
        EXPECT_FALSE(range.IsEmpty());

    for (int i = 0; i < 12; ++i)
        ASSERT_EQ(reader.ReadNext(), "");
    const std::shared_ptr<CChannelPlot> pHalf = reader.MakeOverview();
    EXPECT_EQ(pHalf->m_fDone, 0.4);
    within(*pHalf, 1200);
    while (!reader.IsDone())
        ASSERT_EQ(reader.ReadNext(), "");
    CChannelPlot plot;
    ASSERT_EQ(reader.Finish(plot, [] { return true; }), "");
    EXPECT_FALSE(plot.m_bProvisional);
    for (std::size_t s = 0; s < plot.GetSeriesCount(); ++s)
        ExpectBuckets(plot.GetPyramid(s), all, s, 0, "read in chunks");
}

 // namespace
} // namespace tarvek::test
