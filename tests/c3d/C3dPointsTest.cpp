// Points and long files: coordinates in real units and the residual word in each storage,
// labels and calibration past 255 entries, and frame counts past the header's 65535.

#include "c3d/CC3dReader.h"
#include "tests/support/CC3dBuilder.h"
#include "tests/support/COpenedC3d.h"

#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>

namespace tarvek::test {
namespace {

// Each case is one residual word, given as the float the reader hands it out as, with the valid
// flag, camera mask and residual it must split into. A negative word is invalid, whether whole or
// not, and gives no cameras and a residual of -1. A zero word is valid, with no cameras and no
// residual.
TEST(C3dPoints, TheResidualWordTakenApart)
{
    struct SCase {
        float m_fWord;
        bool m_bValid;
        int m_nCameras;
        float m_fResidual;
    };
    // High byte: the cameras (bit 0 for camera 1); low byte: the residual in steps of
    // |POINT:SCALE|, here 0.25.
    for (const SCase c : {SCase{0, true, 0, 0}, SCase{0x0110, true, 1, 4}, SCase{0x7F01, true, 0x7F, 0.25f},
                          SCase{0x7FFF, true, 0x7F, 63.75f}, SCase{-1, false, 0, -1},
                          SCase{-32768, false, 0, -1}, SCase{-0.5f, false, 0, -1}}) {
        // The scale is passed negative, as a float file's POINT:SCALE would be, and only its
        // magnitude counts. 0x7F01 gives cameras 0x7F and 1 x 0.25 = 0.25; 0x7FFF gives 255 x 0.25
        // = 63.75.
        const CC3dPoints::SResidual residual = CC3dPoints::SplitResidual(c.m_fWord, -0.25f);
        EXPECT_EQ(residual.m_bValid, c.m_bValid) << c.m_fWord;
        EXPECT_EQ(residual.m_nCameras, c.m_nCameras) << c.m_fWord;
        EXPECT_EQ(residual.m_fResidual, c.m_fResidual) << c.m_fWord;
        // IsValid looks at the word alone, and must agree with the full split's flag in every
        // case.
        EXPECT_EQ(CC3dPoints::IsValid(c.m_fWord), c.m_bValid) << c.m_fWord;
    }
}

// The frame holds X, Y, Z and the residual word of each point in turn. Coordinates are multiplied
// by POINT:SCALE, so 4 gives 1 and 32767 gives 8191.75, where the header's 0.5 would give 2 and
// 16383.5. Residual words come back as stored: 0x0110 stays 0x0110 and -1 stays -1.
TEST(C3dPoints, IntegerCoordinatesAreScaledByPointScale)
{
    // Two points, one frame. The header's scale factor and POINT:SCALE differ: the points
    // take POINT:SCALE, and the reader says so.
    CC3dBuilder builder;
    // The header's scale is positive, so the frames hold 16-bit integers; it is set apart from
    // POINT:SCALE below to raise the warning.
    builder.m_fScale = 0.5f;
    builder.m_fFrameRate = 120;
    builder.m_nPoints = 2;
    builder.m_nLastFrame = 1;
    // The group takes a negative id and its parameters the positive one, so the calls with 1 below
    // land in POINT.
    builder.AddGroup("POINT", -1);
    builder.AddInt16s(1, "USED", {2});
    builder.AddFloats(1, "SCALE", {0.25f});
    builder.AddFloats(1, "RATE", {120});
    builder.AddStrings(1, "UNITS", {"mm"});
    builder.AddStrings(1, "LABELS", {"LHEE", "RHEE"});
    // One description serves two points, so the second point's description reads as empty.
    builder.AddStrings(1, "DESCRIPTIONS", {"Left heel"});
    for (const int n : {4, -4, 32767, 0x0110, 0, 0, 0, -1})
        CC3dBuilder::PutU16(builder.m_data, static_cast<std::uint16_t>(n));
    COpenedC3d c3d(builder.Build());
    ASSERT_EQ(c3d.m_strError, "");
    EXPECT_EQ(c3d->GetWarnings(),
              std::vector<std::string>{"The header's scale factor 0.5 and POINT:SCALE 0.25 "
                                       "differ; the points are scaled by POINT:SCALE"});
    EXPECT_EQ(c3d.ReadAll().m_points, (std::vector<float>{1, -1, 8191.75f, 0x0110, 0, 0, 0, -1}));
    const CC3dPoints& points = c3d->GetPoints();
    EXPECT_EQ(points.m_strUnits, "mm");
    EXPECT_EQ(points.m_fRate, 120);
    ASSERT_EQ(points.m_points.size(), 2u);
    EXPECT_EQ(points.m_points[0].m_strDescription, "Left heel");
    EXPECT_EQ(points.m_points[1].m_strLabel, "RHEE");
    EXPECT_EQ(points.m_points[1].m_strDescription, "");
}

// Pads n to three digits after the prefix: Name("P", 7) is "P007" and Name("P", 299) is "P299".
// The same call builds the labels written and the labels expected.
std::string Name(const char* pszPrefix, int n)
{
    char text[16];
    std::snprintf(text, sizeof text, "%s%03d", pszPrefix, n);
    return text;
}

// Entries 0 to 254 go to the first parameters and 255 to 299 to those ending in 2, and the reader
// must join each pair in order. The checks at 0, 254, 255 and 299 sit on both sides of that seam.
// No GEN_SCALE is written, and the expected values follow (stored - offset) x scale alone.
TEST(C3dPoints, LabelsScalesAndOffsetsGoOnInTheirSecondParametersPast255)
{
    // 300 points and 300 channels, one frame: the first 255 entries in LABELS, SCALE,
    // OFFSET, UNITS; the other 45 in LABELS2, SCALE2, OFFSET2, UNITS2.
    const int nCount = 300;
    CC3dBuilder builder;
    builder.m_fScale = 1;
    builder.m_nPoints = nCount;
    // As many analog values per frame as channels gives one sample of each channel in each frame.
    builder.m_nAnalogPerFrame = nCount;
    builder.m_nLastFrame = 1;
    builder.AddGroup("POINT", -1);
    builder.AddGroup("ANALOG", -2);
    builder.AddInt16s(1, "USED", {nCount});
    builder.AddInt16s(2, "USED", {nCount});
    builder.AddFloats(1, "RATE", {100});
    builder.AddFloats(2, "RATE", {100});
    for (const int nFirst : {0, 255}) {
        // The first pass takes entries 0 to 254 (255 of them), the second 255 to 299 (45).
        const int nEnd = nFirst == 0 ? 255 : nCount;
        const std::string strSuffix = nFirst == 0 ? "" : "2";
        std::vector<std::string> pointLabels, channelLabels, units;
        std::vector<float> scales;
        std::vector<int> offsets;
        for (int i = nFirst; i < nEnd; ++i) {
            pointLabels.push_back(Name("P", i));
            channelLabels.push_back(Name("A", i));
            units.push_back(i % 2 ? "N" : "mV");
            // Each channel gets its own scale and offset, i / 4 and -i, so a value read with a
            // neighbour's calibration would not match.
            scales.push_back(static_cast<float>(i) / 4);
            offsets.push_back(-i);
        }
        builder.AddStrings(1, "LABELS" + strSuffix, pointLabels);
        builder.AddStrings(2, "LABELS" + strSuffix, channelLabels);
        builder.AddStrings(2, "UNITS" + strSuffix, units);
        builder.AddFloats(2, "SCALE" + strSuffix, scales);
        builder.AddInt16s(2, "OFFSET" + strSuffix, offsets);
    }
    // Each point's words are i, -i, 2i and a residual word of 0. A header scale of 1 and no
    // POINT:SCALE leave them unscaled.
    for (int i = 0; i < nCount; ++i)
        for (const int n : {i, -i, 2 * i, 0})
            CC3dBuilder::PutU16(builder.m_data, static_cast<std::uint16_t>(n));
    // Every channel stores 4, so each value depends only on its own channel's calibration.
    for (int i = 0; i < nCount; ++i)
        CC3dBuilder::PutU16(builder.m_data, 4);
    COpenedC3d c3d(builder.Build());
    ASSERT_EQ(c3d.m_strError, "");
    // A header scale of 1 with no POINT:SCALE raises no warning.
    EXPECT_EQ(c3d->GetWarnings(), std::vector<std::string>());
    const CC3dPoints& points = c3d->GetPoints();
    const std::vector<CC3dReader::SChannel>& channels = c3d->GetChannels();
    ASSERT_EQ(points.m_points.size(), 300u);
    ASSERT_EQ(channels.size(), 300u);
    for (const int i : {0, 254, 255, 299}) {
        const auto n = static_cast<std::size_t>(i);
        EXPECT_EQ(points.m_points[n].m_strLabel, Name("P", i));
        EXPECT_EQ(channels[n].m_strLabel, Name("A", i));
        EXPECT_EQ(channels[n].m_strUnits, i % 2 ? "N" : "mV");
    }
    const CC3dFrames frames = c3d.ReadAll();
    // Channel 299: (4 - -299) x 299 / 4.
    EXPECT_EQ(frames.m_values[299], 303 * 74.75f);
    // Channel 100: (4 - -100) x 100 / 4 = 104 x 25.
    EXPECT_EQ(frames.m_values[100], 104 * 25.0f);
    // Point 299 of frame 0: i, -i and 2i unscaled, then the residual word 0.
    EXPECT_EQ(std::vector<float>(frames.GetPoint(0, 299), frames.GetPoint(0, 299) + 4),
              (std::vector<float>{299, -299, 598, 0}));
}

// One channel of 16-bit integers, one sample per frame, nFrames frames numbered from
// nFirst; the header counts at most 65535 of them, its last frame stopping there.
CC3dBuilder Long(std::uint32_t nFrames, std::uint32_t nFirst = 1)
{
    CC3dBuilder builder;
    builder.m_fScale = 1;
    builder.m_nAnalogPerFrame = 1;
    // The first frame is kept in 16 bits; the callers here pass at most 60000.
    builder.m_nFirstFrame = static_cast<std::uint16_t>(nFirst);
    // The header's last frame stops at 65535. For example, 70000 frames from frame 1 would end at
    // 70000 and are cut to 65535, which leaves the true count to the TRIAL fields, POINT:FRAMES or
    // the file's length.
    builder.m_nLastFrame = static_cast<std::uint16_t>(std::min<std::uint32_t>(nFirst + nFrames - 1, 65535));
    builder.m_fFrameRate = 1000;
    // ANALOG, TRIAL and POINT take ids 1, 2 and 3, which AddTrialFields and the POINT:FRAMES case
    // rely on.
    builder.AddGroup("ANALOG", -1);
    builder.AddGroup("TRIAL", -2);
    builder.AddGroup("POINT", -3);
    builder.AddInt16s(1, "USED", {1});
    builder.AddFloats(1, "SCALE", {1});
    builder.AddInt16s(1, "OFFSET", {0});
    builder.AddFloats(1, "RATE", {1000});
    for (std::uint32_t f = 0; f < nFrames; ++f)
        CC3dBuilder::PutU16(builder.m_data, static_cast<std::uint16_t>(f % 30011));
    return builder;
}

// Writes TRIAL (group 2, as Long sets it) start and end frame numbers as 32-bit values: 70000 =
// 0x11170 goes in as the words 0x1170 and 1.
void AddTrialFields(CC3dBuilder& builder, std::uint32_t nStart, std::uint32_t nEnd)
{
    // Two 16-bit words each, the low one first.
    builder.AddInt16s(2, "ACTUAL_START_FIELD",
                      {static_cast<int>(nStart & 0xFFFF), static_cast<int>(nStart >> 16)});
    builder.AddInt16s(2, "ACTUAL_END_FIELD", {static_cast<int>(nEnd & 0xFFFF), static_cast<int>(nEnd >> 16)});
}

// The cases go through each source of the frame count: the TRIAL fields (end - start + 1),
// POINT:FRAMES and, with neither, the whole frames the file holds. Of the first four cases only
// the last of these warns. The fifth case shows the header's 12 winning over fields that count 10.
TEST(C3dPoints, FramesPast65535AreCountedByTheTrialFields)
{
    struct SCase {
        const char* m_pszName;
        std::uint32_t m_nFrames; // in the file
        std::uint32_t m_nFirst;  // frame number in the header
        std::uint32_t m_nStart;  // TRIAL fields, 0 for none
        std::uint32_t m_nEnd;
        float m_fPointFrames; // POINT:FRAMES as a float, 0 for none
        // The frame count the reader must report.
        std::uint64_t m_nRead;
        // The first frame number the reader must report.
        std::uint64_t m_nFirstRead;
        std::vector<std::string> m_warnings;
    };
    const std::vector<SCase> cases = {
        {"70000 frames in the trial fields", 70000, 1, 1, 70000, 0, 70000, 1, {}},
        // 70004 is 0x11174: the words 0x1174 and 1.
        {"from frame 5", 70000, 5, 5, 70004, 0, 70000, 5, {}},
        {"in POINT:FRAMES", 70000, 1, 0, 0, 70000, 70000, 1, {}},
        {"by the file's length",
         70000,
         1,
         0,
         0,
         0,
         70000,
         1,
         {"The header's last frame is 65535, the most it can count, and no parameter counts the frames; the "
          "file's 70000 whole frames are read"}},
        {"trial fields against a header short of 65535",
         12,
         1,
         1,
         10,
         0,
         12,
         1,
         {"The header counts 12 frames, TRIAL:ACTUAL_START_FIELD and ACTUAL_END_FIELD 10; the header's 12 "
          "are read"}},
    };
    for (const SCase& c : cases) {
        CC3dBuilder builder = Long(c.m_nFrames, c.m_nFirst);
        // A start of 0 leaves the TRIAL fields out.
        if (c.m_nStart > 0)
            AddTrialFields(builder, c.m_nStart, c.m_nEnd);
        if (c.m_fPointFrames > 0)
            builder.AddFloats(3, "FRAMES", {c.m_fPointFrames});
        COpenedC3d c3d(builder.Build());
        ASSERT_EQ(c3d.m_strError, "") << c.m_pszName;
        EXPECT_EQ(c3d->GetWarnings(), c.m_warnings) << c.m_pszName;
        EXPECT_EQ(c3d->GetFrames(), c.m_nRead) << c.m_pszName;
        EXPECT_EQ(c3d->GetFirstFrame(), c.m_nFirstRead) << c.m_pszName;
        // At 1000 frames per second, frame 1 starts at 0 and frame 5 at 0.004 s.
        EXPECT_DOUBLE_EQ(c3d->GetStartTime(), (static_cast<double>(c.m_nFirstRead) - 1) / 1000)
            << c.m_pszName;
        // The last frames, read on their own.
        CC3dFrames frames;
        // Ten frames are asked for from three before the end; the read stops at the last frame and
        // gives 3. The first argument is a zero-based position in the file, not a frame number, so
        // the case from frame 5 reads the same positions.
        ASSERT_EQ(c3d->ReadFrames(c.m_nRead - 3, 10, frames), "") << c.m_pszName;
        ASSERT_EQ(frames.m_nFrames, 3u) << c.m_pszName;
        for (std::uint64_t f = 0; f < 3; ++f)
            EXPECT_EQ(frames.m_stored[f], static_cast<float>((c.m_nRead - 3 + f) % 30011)) << c.m_pszName;
    }
}

TEST(C3dPoints, TrialFieldsPastAShortHeaderAreRead)
{
    CC3dBuilder builder = Long(12);
    // Long(12) set the last frame to 12. Lowering it to 10 leaves the TRIAL fields (1 to 12)
    // counting more than the header, and their 12 frames are read with a warning.
    builder.m_nLastFrame = 10;
    AddTrialFields(builder, 1, 12);
    COpenedC3d c3d(builder.Build());
    ASSERT_EQ(c3d.m_strError, "");
    EXPECT_EQ(c3d->GetWarnings(),
              std::vector<std::string>{"The header counts 10 frames, TRIAL:ACTUAL_START_FIELD "
                                       "and ACTUAL_END_FIELD 12; the 12 are read"});
    EXPECT_EQ(c3d->GetFrames(), 12u);
}

TEST(C3dPoints, AHeaderWhoseLastFrameWrappedIsReadByTheTrialFields)
{
    // 10000 frames from frame 60000: the header's last frame 69999 - 65536 = 4463 comes
    // before its first.
    CC3dBuilder builder = Long(10000, 60000);
    // The 16-bit header cannot hold 69999, so the wrapped value is set by hand.
    builder.m_nLastFrame = 69999 - 65536;
    COpenedC3d without(builder.Build());
    // With nothing else to count the frames, the wrapped header is refused outright.
    EXPECT_EQ(without.m_strError, "The header's last frame 4463 comes before its first 60000");
    // Fields from 60000 to 69999 count 10000 frames and let the same builder, built again, be read
    // without a warning.
    AddTrialFields(builder, 60000, 69999);
    COpenedC3d with(builder.Build());
    ASSERT_EQ(with.m_strError, "");
    EXPECT_EQ(with->GetWarnings(), std::vector<std::string>());
    EXPECT_EQ(with->GetFrames(), 10000u);
    EXPECT_EQ(with->GetFirstFrame(), 60000u);
}

} // namespace
} // namespace tarvek::test
