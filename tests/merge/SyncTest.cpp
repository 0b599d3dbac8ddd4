// Placing a recording by a sync pulse: its edge found to a fraction of a sample, and put
// at the trial's first frame or at the same pulse in a channel of the trial.

#include "merge/CEdgeFinder.h"
#include "tests/merge/MergeFixtures.h"

#include <gtest/gtest.h>

namespace tarvek::test {
namespace {

constexpr double kRate = 1000;

// A pulse from 0 to 4 that rises in a straight line over 4 samples from instant fStart:
// its crossing of 2 lies at fStart + 2.
std::vector<double> Pulse(std::size_t nInstants, double fStart)
{
    std::vector<double> values;
    for (std::size_t i = 0; i < nInstants; ++i)
        values.push_back(std::clamp((static_cast<double>(i) - fStart), 0.0, 4.0));
    return values;
}

// Two channels: noise-free EMG-like values, then the pulse.
std::vector<std::uint8_t> PulseRecording(double fRate, double fStart, std::size_t nInstants = 3000)
{
    std::vector<double> emg;
    for (std::size_t i = 0; i < nInstants; ++i)
        emg.push_back(0.5 * std::sin(0.01 * static_cast<double>(i)));
    CWdqBuilder builder = Recording(1 / fRate, {emg, Pulse(nInstants, fStart)}, 1.0 / 1024);
    builder.SetAnnotations({"Left Quad", "Trigger"});
    return builder.Build();
}

// The first crossing of fLevel in values, to a fraction of an instant.
double Edge(const std::vector<float>& values, double fLevel)
{
    CEdgeFinder finder;
    finder.SetLevel(fLevel);
    finder.Search(values.data(), values.size(), 1);
    return finder.GetEdge().value_or(-1);
}

TEST(EdgeFinder, FindsTheFirstRisingCrossingAcrossChunksToAFractionOfASample)
{
    const std::vector<float> values = {3, 1, 0, 0.5f, 1, 4, 0, 9};
    CEdgeFinder finder;
    finder.AddToRange(values.data(), values.size(), 1);
    EXPECT_EQ(finder.GetLeast(), 0);
    EXPECT_EQ(finder.GetGreatest(), 9);
    EXPECT_EQ(finder.GetMiddle(), 4.5);
    // A level of 2 is first crossed going up between 1 (at 4) and 4 (at 5): at 4 + 1/3.
    // The values come in chunks of 3; the crossing spans two of them.
    finder.SetLevel(2);
    EXPECT_FALSE(finder.Search(values.data(), 3, 1));
    EXPECT_FALSE(finder.Search(values.data() + 3, 2, 1));
    EXPECT_TRUE(finder.Search(values.data() + 5, 3, 1));
    EXPECT_NEAR(*finder.GetEdge(), 4 + 1.0 / 3, 1e-12);
}

struct SPulse {
    double m_fRecordingRate;
    double m_fStart;
};

class SyncPulse : public ::testing::TestWithParam<SPulse> {};

// The edge at a known fractional instant is found within a hundredth of a sample, with
// the default level (halfway) and with one given; the merged file puts it at the trial's
// first frame, to the nearest of the trial's samples.
TEST_P(SyncPulse, PutsTheEdgeAtTheTrialsFirstFrame)
{
    const SPulse pulse = GetParam();
    const CC3dBuilder::Bytes trial =
        AnalogTrial(1, static_cast<float>(kRate), 10, std::vector<float>(2000, 0.0f)).Build();
    for (const char* pszSync : {"2", "Trigger@2", "ch002@2.0"}) {
        SCOPED_TRACE(pszSync);
        CAlignmentRule rule;
        std::string strError;
        ASSERT_TRUE(CAlignmentRule::ParseSync(pszSync, rule, strError));
        const auto merge = Merge(trial, PulseRecording(pulse.m_fRecordingRate, pulse.m_fStart), rule);
        ASSERT_TRUE(merge->m_bMerged) << ::testing::PrintToString(merge->m_host.MessageTexts());
        ASSERT_TRUE(merge->m_plan.m_fRecordingEdge);
        EXPECT_NEAR(*merge->m_plan.m_fRecordingEdge, pulse.m_fStart + 2, 0.01);
        EXPECT_NEAR(merge->m_plan.m_fOffset, -(pulse.m_fStart + 2) / pulse.m_fRecordingRate, 0.01 / kRate);
        // In the merged file the pulse passes 2 within half a sample of instant 0: on its
        // ramp, rising by r / 1000 per sample of the trial, instant 0 holds 2 give or take
        // half of that.
        const double fSlope = pulse.m_fRecordingRate / kRate;
        EXPECT_NEAR(ChannelValues(*merge->m_pReader, 2)[0], 2.0, 0.5 * fSlope + 0.01);
    }
}

INSTANTIATE_TEST_SUITE_P(Pulses, SyncPulse,
                         ::testing::Values(SPulse{1000, 1234.37}, SPulse{1000, 17.5}, SPulse{2000, 2501.81}));

// Both files recorded the same pulse: the recording's edge is put on the trial's.
TEST(SyncPulse, PutsTheEdgeOnTheTrialsEdge)
{
    std::vector<float> trialValues;
    for (const double f : Pulse(2000, 480.25))
        trialValues.push_back(static_cast<float>(f));
    const CC3dBuilder::Bytes trial = AnalogTrial(1, static_cast<float>(kRate), 10, trialValues).Build();
    CAlignmentRule rule;
    std::string strError;
    ASSERT_TRUE(CAlignmentRule::ParseSync("Trigger=CH001@2", rule, strError));
    const auto merge = Merge(trial, PulseRecording(kRate, 1234.37), rule);
    ASSERT_TRUE(merge->m_bMerged) << ::testing::PrintToString(merge->m_host.MessageTexts());
    EXPECT_NEAR(*merge->m_plan.m_fTrialEdge, 482.25, 0.01);
    EXPECT_NEAR(merge->m_plan.m_fOffset, (482.25 - 1236.37) / kRate, 0.01 / kRate);
    EXPECT_NEAR(Edge(ChannelValues(*merge->m_pReader, 2), 2), 482.25, 0.5);
}

TEST(SyncPulse, AnEdgeThatIsNotThereIsAnErrorNamingTheChannelAndItsRange)
{
    const CC3dBuilder::Bytes trial =
        AnalogTrial(1, static_cast<float>(kRate), 10, std::vector<float>(2000, 0)).Build();
    struct SCase {
        const char* m_pszSync;
        const char* m_pszMessage;
    };
    for (const SCase& test :
         {SCase{"Trigger@5",
                "No rising edge through 5 V in channel CH002 of the recording rec.wdq: its values "
                "run from 0 to 4 V"},
          SCase{"9", "The recording rec.wdq has no channel 9 (its channels: 1 CH001, 2 CH002)"},
          SCase{"Trigger=CH001",
                "No rising edge through 0 V in channel CH001 of the trial trial.c3d: its values "
                "run from 0 to 0 V"},
          SCase{"2=Sync", "The trial trial.c3d has no analog channel Sync (its channels: 1 CH001)"}}) {
        CAlignmentRule rule;
        std::string strError;
        ASSERT_TRUE(CAlignmentRule::ParseSync(test.m_pszSync, rule, strError));
        const auto merge = Merge(trial, PulseRecording(kRate, 100), rule);
        EXPECT_FALSE(merge->m_bMerged);
        EXPECT_EQ(merge->m_host.m_records.m_records.back().m_strResult, kResultCouldNotMerge);
        EXPECT_EQ(merge->m_host.MessageTexts(),
                  (std::vector<std::string>{test.m_pszMessage, kResultCouldNotMerge}));
        EXPECT_EQ(merge->m_fileSystem.List(), (std::vector<std::string>{kRecording, kTrial}));
    }
}

TEST(AlignmentRule, ReadsSyncAndOffsetTexts)
{
    CAlignmentRule rule;
    std::string strError;
    ASSERT_TRUE(CAlignmentRule::ParseSync("Foot@Switch@1.5=3@-0.25", rule, strError));
    EXPECT_EQ(rule.m_recording.m_strChannel, "Foot@Switch");
    EXPECT_EQ(rule.m_recording.m_fLevel, 1.5);
    ASSERT_TRUE(rule.m_trial);
    EXPECT_EQ(rule.m_trial->m_strChannel, "3");
    EXPECT_EQ(rule.m_trial->m_fLevel, -0.25);
    ASSERT_TRUE(CAlignmentRule::ParseSync("a@b", rule, strError));
    EXPECT_EQ(rule.m_recording.m_strChannel, "a@b");
    EXPECT_FALSE(rule.m_recording.m_fLevel);
    EXPECT_FALSE(CAlignmentRule::ParseSync("@2", rule, strError));
    EXPECT_EQ(strError, "the sync channel is empty in '@2'");
    ASSERT_TRUE(CAlignmentRule::ParseOffset("-0.25", rule, strError));
    EXPECT_EQ(rule.m_fOffset, -0.25);
    EXPECT_FALSE(CAlignmentRule::ParseOffset("1s", rule, strError));
    EXPECT_EQ(strError, "the offset must be a number of seconds, not '1s'");
}

} // namespace
} // namespace tarvek::test
