// What the channel pane is drawn from: the pyramids of every series, built from the
// stored samples, against the values the reader computes one by one, in every processor's
// form and storage; points with invalid frames; channels whose values overflow; the memory
// bound; the overview of a file still being read; stretches read again; and which pyramid
// a trace is drawn from.

#include "engine/CMemFileSystem.h"
#include "plot/CChannelPlotReader.h"
#include "plot/TracePlan.h"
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
        CMemFileSystem memory;
        memory.AddFile("/t.c3d", bytes);
        CPlotStretch stretch;
        CPlotStretch::SRequest request{10, 100, 2, 1, std::vector<bool>(9, true)};
        ASSERT_EQ(stretch.Read(*memory.OpenRead("/t.c3d"), c3d->GetData(), request, [] { return true; }), "");
        ExpectBuckets(stretch.GetPyramid(1), all, 1, 30, storage.m_pszName);
    }
}

TEST(ChannelPlot, StretchesHoldTheValuesOfTheirFramesInTheBucketsAskedFor)
{
    for (const SStorage& storage : kStorages) {
        const std::vector<std::uint8_t> bytes = Trial(storage).Build();
        COpenedC3d c3d(bytes);
        const CC3dFrames all = c3d.ReadAll();
        CMemFileSystem memory;
        memory.AddFile("/t.c3d", bytes);
        const std::unique_ptr<CFile> pFile = memory.OpenRead("/t.c3d");
        struct SCase {
            CPlotStretch::SRequest m_request;
            std::uint64_t m_nFirstFrame;
            std::uint64_t m_nFrames;
        };
        // Channel 1 and point 1's Y, then every series; the last stretch runs past the end.
        std::vector<bool> some(9, false);
        some[1] = some[4] = true;
        for (const SCase& c :
             {SCase{{17, 50, 1, 1, some}, 17, 50}, SCase{{0, 203, 4, 2, std::vector<bool>(9, true)}, 0, 203},
              SCase{{190, 50, 8, 1, std::vector<bool>(9, true)}, 190, 13}}) {
            CPlotStretch stretch;
            ASSERT_EQ(stretch.Read(*pFile, c3d->GetData(), c.m_request, [] { return true; }), "");
            EXPECT_EQ(stretch.m_request.m_nFirstFrame, c.m_nFirstFrame);
            EXPECT_EQ(stretch.m_request.m_nFrames, c.m_nFrames);
            for (std::size_t s = 0; s < 9; ++s) {
                ASSERT_EQ(stretch.Has(s), c.m_request.m_series[s]);
                if (!stretch.Has(s))
                    continue;
                const CMinMaxPyramid& pyramid = stretch.GetPyramid(s);
                const bool bPoint = s >= 3;
                EXPECT_EQ(stretch.GetFirst(s), bPoint ? c.m_nFirstFrame : 3 * c.m_nFirstFrame);
                EXPECT_EQ(pyramid.GetCount(), bPoint ? c.m_nFrames : 3 * c.m_nFrames);
                EXPECT_EQ(pyramid.GetBucket(),
                          bPoint ? c.m_request.m_nPointBucket : c.m_request.m_nAnalogBucket);
                ExpectBuckets(pyramid, all, s, stretch.GetFirst(s), storage.m_pszName);
            }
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

TEST(ChannelPlot, BucketsAreExactEnoughWhenMuchNarrowerThanAColumn)
{
    struct SCase {
        std::uint64_t m_nBucket;
        double m_fPerColumn;
        bool m_bExact;
    };
    for (const SCase c :
         {SCase{1, 0.01, true}, SCase{1, 1000, true}, SCase{2, 1.5, false}, SCase{2, 7.9, false},
          SCase{2, 8, true}, SCase{128, 511, false}, SCase{128, 512, true}})
        EXPECT_EQ(IsExactEnough(c.m_nBucket, c.m_fPerColumn), c.m_bExact)
            << c.m_nBucket << " " << c.m_fPerColumn;
    EXPECT_EQ(GetExactBucket(0.5), 1u);
    EXPECT_EQ(GetExactBucket(7.9), 1u);
    EXPECT_EQ(GetExactBucket(8), 2u);
    EXPECT_EQ(GetExactBucket(600), 128u);
}

TEST(ChannelPlot, ATraceIsDrawnFromTheStretchWhereItIsExactAndAsksForOneWhereNot)
{
    // 609 instants of 3 channels and 203 frames in buckets of 4; drawn 200 pixels wide.
    const std::vector<std::uint8_t> bytes = Trial(kStorages[0]).Build();
    CChannelPlot plot;
    ASSERT_EQ(ReadPlot(bytes, plot, 9000), "");
    ASSERT_EQ(plot.GetPyramid(0).GetBucket(), 4u);
    const int nColumns = 200;

    // The whole recording: 3 instants a column are too few for buckets of 4, so channel 0
    // wants buckets of 1 over the whole file; its frames 0 to 203, the margin cut off.
    STrace trace = ChooseTrace(plot, nullptr, 0, 0, 609, nColumns);
    EXPECT_EQ(trace.m_pPyramid, &plot.GetPyramid(0));
    EXPECT_FALSE(trace.m_bExact);
    EXPECT_FALSE(trace.m_bSamples);
    std::optional<CPlotStretch::SRequest> request = PlanStretch(plot, nullptr, {0}, 0, 2.03, nColumns);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->m_nFirstFrame, 0u);
    EXPECT_EQ(request->m_nFrames, 203u);
    EXPECT_EQ(request->m_nAnalogBucket, 1u);
    EXPECT_EQ(request->m_series,
              (std::vector<bool>{true, false, false, false, false, false, false, false, false}));

    // Zoomed in to 0.5 s to 0.7 s: 60 instants and 20 frames, drawn as samples once read,
    // with 0.1 s more on either side.
    request = PlanStretch(plot, nullptr, {0, 3, 4, 5}, 0.5, 0.7, nColumns);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->m_nFirstFrame, 40u);
    EXPECT_EQ(request->m_nFrames, 41u);
    EXPECT_EQ(request->m_nAnalogBucket, 1u);
    EXPECT_EQ(request->m_nPointBucket, 1u);
    CMemFileSystem memory;
    memory.AddFile("/t.c3d", bytes);
    auto pStretch = std::make_shared<CPlotStretch>();
    ASSERT_EQ(pStretch->Read(*memory.OpenRead("/t.c3d"), plot.m_data, *request, [] { return true; }), "");
    trace = ChooseTrace(plot, pStretch.get(), 0, 150, 210, nColumns);
    EXPECT_EQ(trace.m_pPyramid, &pStretch->GetPyramid(0));
    EXPECT_EQ(trace.m_fOrigin, 120);
    EXPECT_TRUE(trace.m_bExact);
    EXPECT_TRUE(trace.m_bSamples);
    EXPECT_FALSE(PlanStretch(plot, pStretch.get(), {0, 3, 4, 5}, 0.5, 0.7, nColumns));
    // Channel 1 was not read; a pan past the stretch asks again.
    EXPECT_FALSE(ChooseTrace(plot, pStretch.get(), 1, 150, 210, nColumns).m_bExact);
    EXPECT_FALSE(ChooseTrace(plot, pStretch.get(), 0, 240, 300, nColumns).m_bExact);
    EXPECT_TRUE(PlanStretch(plot, pStretch.get(), {0}, 0.8, 1.0, nColumns));

    // A provisional plot is never exact, and asks for nothing.
    plot.m_bProvisional = true;
    EXPECT_FALSE(ChooseTrace(plot, pStretch.get(), 0, 150, 210, nColumns).m_bExact);
    EXPECT_FALSE(PlanStretch(plot, nullptr, {0}, 0.5, 0.7, nColumns));
}

} // namespace
} // namespace tarvek::test
