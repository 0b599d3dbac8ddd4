// The faults real C3D files carry, read past with a warning that says what was done: the
// parameter section's block count, offsets past the section, descriptions and values past
// their records, records that cannot be parameters, the data-start pointers, the scale's
// sign, rates, calibration lists and events that do not agree.

#include "c3d/CC3dReader.h"
#include "tests/support/Bytes.h"
#include "tests/support/CC3dBuilder.h"
#include "tests/support/COpenedC3d.h"

#include <functional>
#include <gtest/gtest.h>

namespace tarvek::test {
namespace {

// Two channels of two samples per frame, three frames, two events.
CC3dBuilder Base()
{
    // Twelve values fill 2 channels × 2 samples per frame × 3 frames, so every case starts with
    // exactly three whole frames.
    std::vector<float> values;
    for (int k = 0; k < 12; ++k)
        values.push_back(static_cast<float>(k));
    // The analog rate 100 with 2 samples per frame gives POINT:RATE 50, which the rate cases below
    // expect; the second event, Foot Off, is the one dropped when EVENT:TIMES is cut to one entry.
    return CC3dBuilder::Calibrated({"V", "N"}, 100, 2, values,
                                   {{"Left", "Foot Strike", "", 0, 1}, {"Left", "Foot Off", "", 0, 1.25f}});
}

// One tolerated fault. The change is applied to a fresh Base() builder, the warnings must match
// exactly and in order, and the check shows what was still read.
struct SFault {
    const char* m_pszName;
    std::function<void(CC3dBuilder&)> m_change;
    std::vector<std::string> m_warnings;
    // What was read despite the fault.
    std::function<void(const CC3dReader&)> m_check;
};

TEST(C3dTolerance, FaultsOfRealFilesAreReadPastWithAWarning)
{
    // Shared check for faults that should cost nothing: all three frames, both channels and both
    // events are still there.
    const auto allValues = [](const CC3dReader& reader) {
        EXPECT_EQ(reader.GetFrames(), 3u);
        EXPECT_EQ(reader.GetChannels().size(), 2u);
        EXPECT_EQ(reader.GetEvents().size(), 2u);
    };
    // Each case changes one thing only, so the listed warning is the only one expected.
    const std::vector<SFault> cases = {
        {"block count 0",
         [](CC3dBuilder& c) { c.m_nBlockCount = 0; },
         {"The parameter section's block count is 0; its records, read to their end, take 1 block"},
         allValues},
        {"block count short of the records",
         [](CC3dBuilder& c) {
             // Two 250-character strings push the records past one 512-byte block, so a block
             // count of 1 falls short of where they end.
             c.AddStrings(2, "COMMENTS", {std::string(250, 'a'), std::string(250, 'b')});
             c.m_nBlockCount = 1;
         },
         {"The parameter section's block count is 1, but its records take 2 blocks; they are read to their "
          "end"},
         [](const CC3dReader& reader) {
             // Reading the second string in full shows the reader went on past the declared block
             // instead of stopping at it.
             EXPECT_EQ(reader.GetParameters().Find("POINT", "COMMENTS")->GetStrings()[1],
                       std::string(250, 'b'));
             EXPECT_EQ(reader.GetFrames(), 3u);
         }},
        {"an offset past the section",
         [](CC3dBuilder& c) { c.Find(4, "TIMES")->m_nOffset = 0xFFF0; },
         {"Parameter EVENT:TIMES points past the end of the parameter section; it is taken as the last "
          "record"},
         [](const CC3dReader& reader) {
             EXPECT_EQ(reader.GetEvents().size(), 2u);
             // Because TIMES is taken as the last record, the records after it, such as ICON_IDS,
             // are never reached; the events survive because TIMES itself is kept.
             EXPECT_EQ(reader.GetParameters().Find("EVENT", "ICON_IDS"), nullptr);
         }},
        {"a group's description past its record",
         [](CC3dBuilder& c) { c.Find(-1, "ANALOG")->m_nDescriptionLength = 200; },
         {"The description of group ANALOG runs past its record; it is cut there"},
         [](const CC3dReader& reader) {
             // The cut description equals the builder's text, so cutting at the record's end loses
             // nothing that was really stored.
             EXPECT_EQ(reader.GetParameters().FindGroup("ANALOG")->m_strDescription, "ANALOG parameters");
         }},
        {"a parameter's description past its record",
         [](CC3dBuilder& c) {
             c.Find(1, "RATE")->m_strDescription = "Hz";
             // A length of 9 for the two-character "Hz" runs past the record.
             c.Find(1, "RATE")->m_nDescriptionLength = 9;
         },
         {"The description of parameter ANALOG:RATE runs past its record; it is cut there"},
         [](const CC3dReader& reader) {
             // The lower-case names show that Find matches group and parameter names regardless of
             // case.
             EXPECT_EQ(reader.GetParameters().Find("analog", "rate")->m_strDescription, "Hz");
             EXPECT_EQ(reader.GetAnalogRate(), 100);
         }},
        {"values past their record",
         [](CC3dBuilder& c) {
             // The offset points at the values (after type, dimension count and two
             // dimensions), whose first byte then ends the list.
             c.AddStrings(1, "NOTE", {std::string("\0ab", 3)});
             // The record's offset now ends it inside the value bytes, yet the three bytes below
             // are still read whole.
             c.m_records.back().m_nOffset = 6;
         },
         {"Parameter ANALOG:NOTE has values past its record; they are read to their end"},
         [](const CC3dReader& reader) {
             EXPECT_EQ(reader.GetParameters().Find("ANALOG", "NOTE")->m_data, Bytes({0, 'a', 'b'}));
         }},
        {"an unknown type",
         [](CC3dBuilder& c) { c.Find(1, "RATE")->m_nType = 3; },
         {"Parameter ANALOG:RATE has the unknown type 3; it is left out"},
         [](const CC3dReader& reader) {
             // POINT:RATE x 2 samples per frame.
             EXPECT_EQ(reader.GetAnalogRate(), 100);
         }},
        {"values past the section",
         [](CC3dBuilder& c) {
             // 250 × 250 dimensions claim 62500 bytes of values, far past any parameter section.
             c.Find(4, "GENERIC_FLAGS")->m_dims = {250, 250};
         },
         {"Parameter EVENT:GENERIC_FLAGS has values past the parameter section; it is left out"},
         allValues},
        {"a record of no group",
         [](CC3dBuilder& c) { c.Find(1, "GEN_SCALE")->m_nId = 0; },
         {"Record GEN_SCALE is neither a group nor a parameter; it is left out"},
         [](const CC3dReader& reader) { EXPECT_EQ(reader.GetAnalog().m_fGenScale, 1); }},
        {"a parameter of a missing group",
         [](CC3dBuilder& c) { c.AddInt16s(9, "LOST", {1}); },
         {"Parameter LOST belongs to no group (number 9); it is left out"},
         allValues},
        {"two groups of one number",
         [](CC3dBuilder& c) { c.AddGroup("EXTRA", -1); },
         {"Group EXTRA has the number 1 of group ANALOG; it is left out"},
         [](const CC3dReader& reader) { EXPECT_EQ(reader.GetParameters().m_groups.size(), 3u); }},
        {"a parameter twice",
         [](CC3dBuilder& c) { c.AddFloats(1, "rate", {300}); },
         {"Parameter ANALOG:rate appears more than once; the first is used"},
         [](const CC3dReader& reader) { EXPECT_EQ(reader.GetAnalogRate(), 100); }},
        {"POINT:USED against the header",
         [](CC3dBuilder& c) {
             // The data bytes give USED a count of 3, against the header's 0 points.
             c.Find(2, "USED")->m_data = {3, 0};
         },
         {"POINT:USED counts 3 points, the header 0; the frames are read with the header's"},
         allValues},
        {"no scale factor in the header",
         [](CC3dBuilder& c) { c.m_fScale = 0; },
         {"The header's scale factor is zero or not a number; POINT:SCALE (-1) tells the frames' storage"},
         allValues},
        {"a scale factor whose sign POINT:SCALE denies",
         [](CC3dBuilder& c) {
             // Per the expected warning, these bytes make POINT:SCALE 0.25, a positive scale,
             // while the header's scale says floats.
             c.Find(2, "SCALE")->m_data = {0, 0, 0x80, 0x3E};
         },
         {"The header's scale factor says the frames hold floats, POINT:SCALE (0.25) the other; the header "
          "is "
          "followed"},
         allValues},
        {"rates that differ",
         [](CC3dBuilder& c) { c.m_fFrameRate = 60; },
         {"The header's frame rate 60 and POINT:RATE 50 differ; POINT:RATE is used"},
         [](const CC3dReader& reader) { EXPECT_EQ(reader.GetFrameRate(), 50); }},
        {"a scale short",
         [](CC3dBuilder& c) {
             // Cutting the data to four bytes and the dimensions to {1} leaves a single scale
             // entry for two channels; channel 1 then gets scale 1.
             c.Find(1, "SCALE")->m_data.resize(4);
             c.Find(1, "SCALE")->m_dims = {1};
         },
         {"ANALOG:SCALE has entries for 1 of the 2 channels; the others are taken as 1"},
         [](const CC3dReader& reader) { EXPECT_EQ(reader.GetChannels()[1].m_fScale, 1); }},
        {"no offsets",
         [](CC3dBuilder& c) { c.Find(1, "OFFSET")->m_strName = "OFFSETS"; },
         {"ANALOG:OFFSET is missing; every channel's is taken as 0"},
         allValues},
        {"an event without its time",
         [](CC3dBuilder& c) {
             // Dimensions {2, 1} keep one minutes/seconds pair, so only the first event, Foot
             // Strike, keeps a time.
             c.Find(4, "TIMES")->m_dims = {2, 1};
         },
         {"EVENT:TIMES holds the times of 1 of the 2 events; the others are left out"},
         [](const CC3dReader& reader) {
             ASSERT_EQ(reader.GetEvents().size(), 1u);
             EXPECT_EQ(reader.GetEvents()[0].m_strLabel, "Foot Strike");
         }},
    };
    // Each case builds from a fresh Base() so that no change leaks into the next one.
    for (const SFault& c : cases) {
        CC3dBuilder builder = Base();
        c.m_change(builder);
        COpenedC3d c3d(builder.Build());
        // Opening must succeed; the case name is streamed so that a failure says which fault broke
        // it.
        ASSERT_EQ(c3d.m_strError, "") << c.m_pszName;
        EXPECT_EQ(c3d->GetWarnings(), c.m_warnings) << c.m_pszName;
        c.m_check(*c3d);
        // Reading the frames must also succeed after the fault was read past, not only opening the
        // file.
        const CC3dFrames frames = c3d.ReadAll();
        EXPECT_EQ(c3d.m_strReadError, "") << c.m_pszName;
    }
}

TEST(C3dTolerance, TheHeadersEventBlockHoldsAtMost18)
{
    CC3dBuilder builder = Base();
    // Eighteen events fill every place of the header's event block.
    builder.m_headerEvents = std::vector<CC3dBuilder::SHeaderEvent>(18, {"E", 0.5f, 0});
    Bytes bytes = builder.Build();
    // Two bytes per word, so byte 300 is where word 151, counted from 1, begins; the count 20
    // claims more events than the block's 18 places.
    bytes[2 * 150] = 20; // word 151
    COpenedC3d c3d(bytes);
    ASSERT_EQ(c3d.m_strError, "");
    EXPECT_EQ(c3d->GetWarnings(),
              std::vector<std::string>{"The header's event block counts 20 events; its 18 places are read"});
    // Only the 18 real places are read, not the 20 claimed.
    EXPECT_EQ(c3d->GetHeaderEvents().size(), 18u);
}

// One channel of floats, four frames, and POINT:DATA_START.
CC3dBuilder Small(std::uint16_t nHeaderStart, int nParameterStart)
{
    CC3dBuilder builder;
    // One analog sample per frame, so each of the four floats is a frame of its own.
    builder.m_nAnalogPerFrame = 1;
    builder.m_nLastFrame = 4;
    // The header's data start is the first of the two pointers under test; POINT:DATA_START below
    // is the second.
    builder.m_nDataStart = nHeaderStart;
    // Negative numbers make groups: ANALOG is group 1 and POINT group 2, the numbers the
    // parameters below refer to.
    builder.AddGroup("ANALOG", -1);
    builder.AddGroup("POINT", -2);
    builder.AddInt16s(1, "USED", {1});
    builder.AddFloats(1, "SCALE", {1});
    builder.AddInt16s(1, "OFFSET", {0});
    builder.AddFloats(1, "RATE", {100});
    builder.AddInt16s(2, "DATA_START", {nParameterStart});
    // The four frames are stored as floats, 16 data bytes in all.
    for (const float f : {1.0f, 2.0f, 3.0f, 4.0f})
        CC3dBuilder::PutFloat(builder.m_data, f);
    return builder;
}

TEST(C3dTolerance, DataStartPointersThatDisagreeAreSettledByWhereTheDataFits)
{
    // The records take block 2; the data lies in block 3 (from byte 1024).
    struct SCase {
        std::uint16_t m_nHeader;
        int m_nParameter;
        std::uint64_t m_nUsed;
        std::size_t m_nFrames;
    };
    // Each case gives header block, DATA_START block, block used and frames read. For {9, 2},
    // block 2 lies inside the parameter section, so the header's 9 is used, but nothing lies there
    // and 0 frames are read. For {3, 9} and {9, 3} the data fits only at block 3. For {2, 3} and
    // {3, 2}, block 2 is refused.
    for (const SCase c : {SCase{3, 3, 3, 4}, SCase{3, 9, 3, 4}, SCase{9, 3, 3, 4}, SCase{2, 3, 3, 4},
                          SCase{3, 2, 3, 4}, SCase{9, 2, 9, 0}}) {
        const std::string strWhat = std::to_string(c.m_nHeader) + " " + std::to_string(c.m_nParameter);
        COpenedC3d c3d(Small(c.m_nHeader, c.m_nParameter).Build());
        ASSERT_EQ(c3d.m_strError, "") << strWhat;
        std::vector<std::string> warnings;
        // The disagreement warning is expected only when the two pointers differ, and it comes
        // before any short-file warning.
        if (c.m_nHeader != c.m_nParameter)
            warnings.push_back("The header puts the data section in block " + std::to_string(c.m_nHeader) +
                               ", POINT:DATA_START in block " + std::to_string(c.m_nParameter) + "; block " +
                               std::to_string(c.m_nUsed) + " is used");
        if (c.m_nFrames < 4)
            warnings.push_back(
                "The file is cut short: it holds 0 whole frames of the 4 counted; those are read");
        EXPECT_EQ(c3d->GetWarnings(), warnings) << strWhat;
        // Blocks count from 1 and hold 512 bytes each, so block 3 starts at byte 1024.
        EXPECT_EQ(c3d->GetData().m_nOffset, 512 * (c.m_nUsed - 1)) << strWhat;
        const std::vector<float> values = {1, 2, 3, 4};
        // The expected values are the first m_nFrames of the four, so the {9, 2} case expects an
        // empty list.
        EXPECT_EQ(c3d.ReadAll().m_values, std::vector<float>(values.begin(), values.begin() + c.m_nFrames))
            << strWhat;
    }
    // When both pointers name block 2, the reader has no other block to fall back on and opening
    // fails.
    COpenedC3d inside(Small(2, 2).Build());
    EXPECT_EQ(inside.m_strError,
              "The data section starts in block 2, before the end of the parameter section");
}

TEST(C3dTolerance, ASectionWithoutBlocksIsReadUpToTheData)
{
    // Records over two blocks, the count 0: they are read up to where the header puts the
    // data, block 4.
    CC3dBuilder builder = Small(0, 4);
    // Three 250-character strings spill the records over two blocks, 2 and 3.
    builder.AddStrings(2, "COMMENTS", {std::string(250, 'a'), std::string(250, 'b'), std::string(250, 'c')});
    builder.m_nBlockCount = 0;
    COpenedC3d c3d(builder.Build());
    ASSERT_EQ(c3d.m_strError, "");
    // Only the block-count warning is expected, so the header's 0 against DATA_START 4 raises no
    // disagreement here.
    EXPECT_EQ(c3d->GetWarnings(),
              std::vector<std::string>{"The parameter section's block count is 0; its records, "
                                       "read to their end, take 2 blocks"});
    // Block 4 starts at byte 512 × 3 = 1536.
    EXPECT_EQ(c3d->GetData().m_nOffset, 512u * 3);
    EXPECT_EQ(c3d.ReadAll().m_values, (std::vector<float>{1, 2, 3, 4}));
}

} // namespace
} // namespace tarvek::test
