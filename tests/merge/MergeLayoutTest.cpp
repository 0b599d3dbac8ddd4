// A small trial in each processor type and storage, merged with a one-channel recording at
// its analog rate: the merged file's header, parameters and every frame worked out by hand.

#include "tests/merge/MergeFixtures.h"

#include <gtest/gtest.h>

namespace tarvek::test {
namespace {

constexpr int kFrames = 4;
constexpr int kPoints = 3;
constexpr int kPerFrame = 2;

// Point p in frame f: X = 10 f + p, Y = -X - 1, Z = 100 + f; cameras 3 and 4 (mask 0x0C) with a
// residual of 4 steps, except point 2 in frame 1, which is invalid (-1).
float PointValue(int f, int p, int nAxis)
{
    const float fX = static_cast<float>(10 * f + p);
    return nAxis == 0 ? fX : nAxis == 1 ? -fX - 1 : static_cast<float>(100 + f);
}
float Residual(int f, int p)
{
    return f == 1 && p == 2 ? -1.0f : static_cast<float>(0x0C04);
}
// Analog instant j: channel 0 stores j, channel 1 stores -100 - j.
float Stored(int j, int c)
{
    return c == 0 ? static_cast<float>(j) : static_cast<float>(-100 - j);
}

// Integer storage with POINT:SCALE 0.5 (coordinates stored doubled), or floats with -0.5.
CC3dBuilder::Bytes SmallTrial(std::uint8_t nProcessor, bool bFloats)
{
    CC3dBuilder builder;
    builder.m_nProcessor = nProcessor;
    builder.m_nPoints = kPoints;
    builder.m_nAnalogPerFrame = 2 * kPerFrame;
    builder.m_nLastFrame = kFrames;
    builder.m_nSamplesPerFrame = kPerFrame;
    builder.m_fScale = bFloats ? -0.5f : 0.5f;
    builder.m_fFrameRate = 50;
    builder.AddGroup("POINT", -1);
    builder.AddGroup("ANALOG", -2);
    builder.AddInt16s(1, "USED", {kPoints});
    builder.AddFloats(1, "SCALE", {bFloats ? -0.5f : 0.5f});
    builder.AddFloats(1, "RATE", {50});
    builder.AddInt16s(1, "DATA_START", {99});
    builder.AddStrings(1, "LABELS", {"LASI", "RASI", "SACR"});
    builder.AddInt16s(2, "USED", {2});
    builder.AddStrings(2, "LABELS", {"EMG1", "FZ"});
    builder.AddStrings(2, "DESCRIPTIONS", {"left", "plate"});
    builder.AddStrings(2, "UNITS", {"V", "N"});
    builder.AddFloats(2, "SCALE", {0.25f, 1.0f});
    builder.AddInt16s(2, "OFFSET", {10, -3});
    builder.AddFloats(2, "GEN_SCALE", {2.0f});
    builder.AddFloats(2, "RATE", {100});
    for (int f = 0; f < kFrames; ++f) {
        for (int p = 0; p < kPoints; ++p) {
            for (int a = 0; a < 3; ++a) {
                const float fValue = bFloats ? PointValue(f, p, a) : PointValue(f, p, a) / 0.5f;
                if (bFloats)
                    CC3dBuilder::PutFloat(builder.m_data, fValue);
                else
                    CC3dBuilder::PutU16(builder.m_data, static_cast<std::uint16_t>(static_cast<int>(fValue)));
            }
            if (bFloats)
                CC3dBuilder::PutFloat(builder.m_data, Residual(f, p));
            else
                CC3dBuilder::PutU16(builder.m_data,
                                    static_cast<std::uint16_t>(static_cast<int>(Residual(f, p))));
        }
        for (int k = 0; k < kPerFrame; ++k)
            for (int c = 0; c < 2; ++c) {
                const float fStored = Stored(kPerFrame * f + k, c);
                if (bFloats)
                    CC3dBuilder::PutFloat(builder.m_data, fStored);
                else
                    CC3dBuilder::PutU16(builder.m_data,
                                        static_cast<std::uint16_t>(static_cast<int>(fStored)));
            }
    }
    return builder.Build();
}

// One channel at 100 per second, m 0.5 and b 1 per count: instant i holds 10 i counts, so
// 5 i + 1 (mV), and an event marker at instant 3.
std::vector<std::uint8_t> SmallRecording()
{
    CWdqBuilder builder;
    builder.m_nHeaderSize = 2000;
    builder.m_nChannelByte = 1;
    builder.m_fInterval = 0.01;
    builder.m_calibration = {{0.5, 1.0}};
    builder.m_units = {"mV"};
    builder.SetAnnotations({"Left Quad"});
    for (int i = 0; i < 2 * kFrames; ++i)
        builder.m_words.push_back(static_cast<std::uint16_t>((10 * i) << 2));
    // A marker at instant 3, its time stamp, and its comment.
    const std::int32_t nComment = builder.AddComment("heel strike");
    builder.AddEventLongs({3, 1234, nComment});
    return builder.Build();
}

struct SForm {
    std::uint8_t m_nProcessor;
    bool m_bFloats;
};

class MergeLayout : public ::testing::TestWithParam<SForm> {};

TEST_P(MergeLayout, KeepsTheTrialAndAddsTheChannelAsWorkedOutByHand)
{
    const auto merge = Merge(SmallTrial(GetParam().m_nProcessor, GetParam().m_bFloats), SmallRecording());
    ASSERT_TRUE(merge->m_bMerged) << ::testing::PrintToString(merge->m_host.MessageTexts());
    EXPECT_EQ(merge->m_host.m_records.m_records.back().m_strResult, "Merged");
    // The trial's DATA_START is wrong; the merged file's is right.
    EXPECT_EQ(merge->m_host.m_warnings,
              std::vector<std::string>{"The trial trial.c3d: The header puts the data "
                                       "section in block 3, POINT:DATA_START in block 99; "
                                       "block 3 is used"});
    const CMemFileSystem::Bytes& bytes = *merge->m_pBytes;

    // The header: Intel floats, three channels of two samples a frame, the trial's frames.
    EXPECT_EQ(bytes[0], 2);
    EXPECT_EQ(bytes[1], 0x50);
    EXPECT_EQ(WordAt(bytes, 2), kPoints);
    EXPECT_EQ(WordAt(bytes, 3), 3 * kPerFrame);
    EXPECT_EQ(WordAt(bytes, 4), 1);
    EXPECT_EQ(WordAt(bytes, 5), kFrames);
    EXPECT_EQ(FloatAt(bytes, 12), -0.5f);
    const std::uint16_t nDataStart = WordAt(bytes, 9);
    EXPECT_EQ(WordAt(bytes, 10), kPerFrame);
    EXPECT_EQ(FloatAt(bytes, 20), 50.0f);
    EXPECT_EQ(bytes[512 + 1], 0x50);
    EXPECT_EQ(bytes[512 + 3], 84);
    EXPECT_EQ(bytes[512 + 2], nDataStart - 2);

    // The parameters: the trial's, the channel appended to ANALOG's lists, POINT:SCALE
    // negative, DATA_START where the frames are, and the marker in a new EVENT group.
    const CC3dParameterSection& params = merge->m_pReader->GetParameters();
    EXPECT_EQ(params.Find("ANALOG", "USED")->GetWhole(0), 3);
    EXPECT_EQ(params.GetStrings("ANALOG", "LABELS", 3), (std::vector<std::string>{"EMG1", "FZ", "CH001"}));
    EXPECT_EQ(params.GetStrings("ANALOG", "DESCRIPTIONS", 3),
              (std::vector<std::string>{"left", "plate", "Left Quad"}));
    EXPECT_EQ(params.GetStrings("ANALOG", "UNITS", 3), (std::vector<std::string>{"V", "N", "mV"}));
    // Under GEN_SCALE 2 the new channel's SCALE is 1/2: the reader's value is the stored one.
    EXPECT_EQ(params.GetNumbers("ANALOG", "SCALE", 3), (std::vector<double>{0.25, 1, 0.5}));
    EXPECT_EQ(params.GetNumbers("ANALOG", "OFFSET", 3), (std::vector<double>{10, -3, 0}));
    EXPECT_EQ(params.Find("ANALOG", "GEN_SCALE")->GetNumber(0), 2.0);
    EXPECT_EQ(params.Find("ANALOG", "RATE")->GetNumber(0), 100.0);
    EXPECT_EQ(params.Find("POINT", "SCALE")->GetNumber(0), -0.5);
    EXPECT_EQ(params.Find("POINT", "DATA_START")->GetWhole(0), nDataStart);
    EXPECT_EQ(params.Find("POINT", "RATE")->GetNumber(0), 50.0);
    EXPECT_EQ(params.GetStrings("POINT", "LABELS", 3), (std::vector<std::string>{"LASI", "RASI", "SACR"}));
    EXPECT_EQ(params.Find("EVENT", "USED")->GetWhole(0), 1);
    EXPECT_EQ(params.GetStrings("EVENT", "LABELS", 1), std::vector<std::string>{"heel strike"});
    EXPECT_EQ(params.GetNumbers("EVENT", "TIMES", 2), (std::vector<double>{0, 0.03f}));

    // Every frame: the points as coordinates and residual words, then per instant the
    // trial's stored samples and the recording's value 5 i + 1.
    ASSERT_EQ(bytes.size(), 512u * (nDataStart - 1) + 4u * kFrames * (4 * kPoints + 3 * kPerFrame));
    std::size_t nAt = 512u * (nDataStart - 1);
    for (int f = 0; f < kFrames; ++f) {
        for (int p = 0; p < kPoints; ++p) {
            for (int a = 0; a < 3; ++a, nAt += 4)
                EXPECT_EQ(FloatAt(bytes, nAt), PointValue(f, p, a)) << "frame " << f << " point " << p;
            EXPECT_EQ(FloatAt(bytes, nAt), Residual(f, p));
            nAt += 4;
        }
        for (int k = 0; k < kPerFrame; ++k) {
            const int j = kPerFrame * f + k;
            EXPECT_EQ(FloatAt(bytes, nAt), Stored(j, 0));
            EXPECT_EQ(FloatAt(bytes, nAt + 4), Stored(j, 1));
            EXPECT_EQ(FloatAt(bytes, nAt + 8), static_cast<float>(5 * j + 1)) << "instant " << j;
            nAt += 12;
        }
    }
    // What a reader computes: (stored - OFFSET) x SCALE x GEN_SCALE.
    EXPECT_EQ(ChannelValues(*merge->m_pReader, 0)[3], (3.0f - 10) * 0.25f * 2);
    EXPECT_EQ(ChannelValues(*merge->m_pReader, 2)[3], 16.0f);
}

INSTANTIATE_TEST_SUITE_P(EveryForm, MergeLayout,
                         ::testing::Values(SForm{CC3dBuilder::kIntel, false},
                                           SForm{CC3dBuilder::kIntel, true}, SForm{CC3dBuilder::kDec, false},
                                           SForm{CC3dBuilder::kDec, true}, SForm{CC3dBuilder::kMips, false},
                                           SForm{CC3dBuilder::kMips, true}),
                         [](const auto& info) {
                             const char* pszName = info.param.m_nProcessor == CC3dBuilder::kIntel ? "Intel"
                                                   : info.param.m_nProcessor == CC3dBuilder::kDec ? "Dec"
                                                                                                  : "Mips";
                             return std::string(pszName) + (info.param.m_bFloats ? "Floats" : "Integers");
                         });

} // namespace
} // namespace tarvek::test
