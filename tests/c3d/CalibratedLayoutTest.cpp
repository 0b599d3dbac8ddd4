// The calibrated layout: its bytes against a layout worked out by hand, the values of
// HiRes and standard samples, and the event markers found in the event area.

#include "engine/CCod.h"
#include "engine/CConversionJob.h"
#include "engine/CMemFileSystem.h"
#include "tests/support/Bytes.h"
#include "tests/support/CC3dReader.h"
#include "tests/support/CRecordingHost.h"
#include "tests/support/CWdqBuilder.h"
#include "wdq/CChannelInfo.h"

#include <gtest/gtest.h>
#include <limits>

namespace tarvek::test {
namespace {

using Texts = std::vector<std::string>;

// The source is found at this path in the in-memory file system; the target has the same stem.
const std::string kSource = "/data/trial.wdq";
const std::string kTarget = "/data/trial.c3d";

// Converts in memory and returns the target's bytes (empty when none was written).
Bytes Convert(const CWdqBuilder& builder, bool bCalibrated, CRecordingHost& host)
{
    // An in-memory file system holds the source and receives the target, so nothing touches disk.
    CMemFileSystem fileSystem;
    fileSystem.AddFile(kSource, builder.Build());
    // Batch mode is set so the job runs without further input from the host.
    host.m_records.m_bBatchMode = true;
    CConversionJob job(host, fileSystem);
    job.m_bCalibrated = bCalibrated;
    // Opening the source runs the whole conversion, which writes the target if it succeeds.
    job.OnOpenDocument(kSource);
    const auto target = fileSystem.GetFile(kTarget);
    return target ? *target : Bytes{};
}

// One HiRes channel at 100 per second: 2 samples per frame, 4 samples give 2 frames.
CWdqBuilder HeelStrike()
{
    CWdqBuilder builder;
    // The header size and channel byte set the layout of the generated recording; channel byte 1
    // goes with the single channel of this builder.
    builder.m_nHeaderSize = 200;
    builder.m_nChannelByte = 1;
    // An interval of 0.01 s gives 100 samples per second, twice POINT:RATE 50.
    builder.m_fInterval = 0.01;
    // Format 0x0002 marks the recording as HiRes, so all 16 bits of each word count, in quarters.
    builder.m_nFormat = 0x0002;
    // Scale 0.5 and offset 100: each value is 0.5 × counts + 100.
    builder.m_calibration = {{0.5, 100.0}};
    // This unit tag becomes "degC" in ANALOG:UNITS, per the UnitTags cases below.
    builder.m_units = {"\xF8"
                       "C"};
    builder.m_words = {0x0001, 0xFFFF, 0x8000, 0x7FFF};
    // The annotation is written as the channel's ANALOG:DESCRIPTIONS entry.
    builder.SetAnnotations({"Left Quad"});
    // L = -(8 / 2) = -4 for HiRes. A stray -7; a marker at 3 with its time stamp and a
    // comment; a marker at 4 whose stamp is cut off, past the recording's 4 instants.
    const std::int32_t nComment = builder.AddComment("heel strike");
    // Only the marker at 3 survives, so EVENT:USED counts 1 event and its label and description
    // are the comment's text.
    builder.AddEventLongs({-7, 3, 1234, nComment, 4});
    return builder;
}

TEST(CalibratedLayout, BytesOfAHiResChannelWithAnEventMarker)
{
    CRecordingHost host;
    const Bytes file = Convert(HeelStrike(), true, host);
    // The calibrated layout keeps intercepts, low bits and markers, so nothing needs a message or
    // warning.
    EXPECT_TRUE(host.m_messages.empty());
    EXPECT_TRUE(host.m_warnings.empty());

    // The data starts at byte 1536, block 4, and holds 2 frames × 2 samples × 4-byte floats, 16
    // bytes.
    ASSERT_EQ(file.size(), 1536u + 2 * 2 * 4);
    // Scale factor -1.0: the frames hold floats.
    EXPECT_EQ(Slice(file, 0, 24),
              Hex("02 50  00 00  02 00  01 00  02 00  00 00  00 00 80 BF  04 00  02 00  00 00 48 42"));
    // The rest of the first 512-byte block, the header, is zero.
    EXPECT_EQ(Slice(file, 24, 488), Bytes(488, 0));

    const Bytes section = Join({
        Hex("01 50 02 54"),
        Hex("FA FF"),
        Text("ANALOG"),
        Hex("14 00 11"),
        Text("Analog Parameters"),
        Hex("FB FE"),
        Text("POINT"),
        Hex("13 00 10"),
        Text("Point Parameters"),
        Hex("FD FD"),
        Text("EMG"),
        Hex("11 00 0E"),
        Text("EMG Parameters"),
        Hex("FB FC"),
        Text("EVENT"),
        Hex("13 00 10"),
        Text("Event Parameters"),
        Hex("F7 01"),
        Text("GEN_SCALE"),
        Hex("1D 00 04 00 00 00 80 3F 14"),
        Text("General Scale Factor"),
        Hex("FC 01"),
        Text("USED"),
        Hex("25 00 02 00 01 00 1E"),
        Text("Number of analog channels used"),
        Hex("FB 01"),
        Text("SCALE"),
        Hex("1E 00 04 01 01 00 00 80 3F 14"),
        Text("Analog scale factors"),
        Hex("FA 01"),
        Text("OFFSET"),
        Hex("16 00 02 01 01 00 00 0E"),
        Text("Analog Offsets"),
        Hex("05 01"),
        Text("UNITS"),
        Hex("17 00 FF 02 04 01"),
        Text("degC"),
        Hex("0C"),
        Text("Analog units"),
        Hex("FA 01"),
        Text("LABELS"),
        Hex("19 00 FF 02 05 01"),
        Text("CH001"),
        Hex("0D"),
        Text("Analog labels"),
        Hex("F4 01"),
        Text("DESCRIPTIONS"),
        Hex("23 00 FF 02 09 01"),
        Text("Left Quad"),
        Hex("13"),
        Text("Analog descriptions"),
        Hex("FC 01"),
        Text("RATE"),
        Hex("22 00 04 00 00 00 C8 42 19"),
        Text("Analog Base Sampling Rate"),
        Hex("FC 01"),
        Text("BITS"),
        Hex("24 00 02 00 10 00 1D"),
        Text("Analog Data Sample Resolution"),
        Hex("FA 01"),
        Text("FORMAT"),
        Hex("25 00 FF 02 0C 01"),
        Text("SIGNED      "),
        Hex("12"),
        Text("Analog Data format"),
        Hex("FC 03"),
        Text("TYPE"),
        Hex("13 00 01 01 01 00 0C"),
        Text("Channel Type"),
        Hex("FC 03"),
        Text("SIDE"),
        Hex("14 00 FF 02 01 01"),
        Text("L"),
        Hex("0C"),
        Text("Channel Side"),
        Hex("FC 02"),
        Text("RATE"),
        Hex("1C 00 04 00 00 00 48 42 13"),
        Text("Video sampling rate"),
        Hex("FB 02"),
        Text("SCALE"),
        Hex("18 00 04 00 00 00 80 BF 0F"),
        Text("3D scale factor"),
        Hex("FC 04"),
        Text("USED"),
        Hex("17 00 02 00 01 00 10"),
        Text("Number of events"),
        Hex("F8 04"),
        Text("CONTEXTS"),
        Hex("1C 00 FF 02 07 01"),
        Text("General"),
        Hex("0E"),
        Text("Event contexts"),
        Hex("FA 04"),
        Text("LABELS"),
        Hex("1E 00 FF 02 0B 01"),
        Text("heel strike"),
        Hex("0C"),
        Text("Event labels"),
        Hex("F4 04"),
        Text("DESCRIPTIONS"),
        Hex("24 00 FF 02 0B 01"),
        Text("heel strike"),
        Hex("12"),
        Text("Event descriptions"),
        // 3 / 100 s: 0 minutes, 0.03 seconds.
        Hex("FB 04"),
        Text("TIMES"),
        Hex("2C 00 04 02 02 01 00 00 00 00 8F C2 F5 3C 1D"),
        Text("Event times: minutes, seconds"),
        Hex("F8 04"),
        Text("ICON_IDS"),
        Hex("13 00 02 01 01 00 00 0B"),
        Text("Event icons"),
        Hex("F3 04"),
        Text("GENERIC_FLAGS"),
        Hex("13 00 02 01 01 00 00 0B"),
        Text("Event flags"),
        Hex("F6 02"),
        Text("Data_Start"),
        Hex("1E 00 02 00 04 00 17"),
        Text("Starting Record of Data"),
        Hex("00"),
    });
    // The parameter section's records take 923 bytes, ending at byte 1435.
    ASSERT_EQ(512 + section.size(), 1435u);
    EXPECT_EQ(Slice(file, 512, section.size()), section);
    // Zeros pad the parameter section to the data's block at 1536.
    EXPECT_EQ(Slice(file, 1435, 1536 - 1435), Bytes(1536 - 1435, 0));

    // 0.5 x (word x 0.25) + 100: 100.125, 99.875, -3996 and 4195.875.
    EXPECT_EQ(Slice(file, 1536, 16), Hex("00 40 C8 42  00 C0 C7 42  00 C0 79 C5  00 1F 83 45"));
}

TEST(CalibratedLayout, TheDefaultLayoutWarnsOfWhatItDrops)
{
    struct Case {
        const char* pszWhat;
        std::vector<std::pair<double, double>> calibration;
        std::uint16_t nFormat;
        std::vector<std::int32_t> events;
        Texts warnings;
    };
    // Every warning ends with this tail, so the test can compare complete sentences.
    const char* const pszTail = " not kept in this layout; convert with calibrated values to keep them";
    // The default layout gives a single warning joining everything it drops, using singular or
    // plural counts; a zero intercept and the standard format drop nothing.
    const Case cases[] = {
        {"nothing dropped", {{0.5, 0}, {2, 0}}, 0, {}, {}},
        {"one intercept",
         {{0.5, 0}, {2, -1}},
         0,
         {},
         {std::string("The calibration intercept of 1 channel is") + pszTail}},
        {"HiRes", {}, 2, {}, {std::string("The 2 low bits of each 16-bit sample are") + pszTail}},
        {"one marker", {}, 0, {-1}, {std::string("1 event marker is") + pszTail}},
        {"all of them",
         {{1, 3}, {1, 100}},
         2,
         {-1, 2, 55, -3}, // L = -80: markers at -1, 2 (stamped 55) and -3
         {std::string("The calibration intercepts of 2 channels, the 2 low bits of each 16-bit sample, "
                      "3 event markers are") +
          pszTail}},
    };
    for (const Case& c : cases) {
        CWdqBuilder builder;
        // Two channels of 40 instants each, 80 words.
        builder.m_nHeaderSize = 300;
        builder.m_nChannelByte = 2;
        builder.m_calibration = c.calibration;
        builder.m_nFormat = c.nFormat;
        builder.m_words.assign(2 * 40, 0);
        // Each event long is appended on its own, in the order given.
        for (const std::int32_t nLong : c.events)
            builder.AddEventLongs({nLong});
        CRecordingHost host;
        // false selects the default layout, the one expected to warn.
        const Bytes file = Convert(builder, false, host);
        EXPECT_EQ(host.m_warnings, c.warnings) << c.pszWhat;
        EXPECT_TRUE(host.m_messages.empty()) << c.pszWhat;
        // Converting the same recording with calibrated values must warn of nothing, since that
        // layout keeps all of it.
        CRecordingHost calibratedHost;
        Convert(builder, true, calibratedHost);
        EXPECT_TRUE(calibratedHost.m_warnings.empty()) << c.pszWhat;
    }
}

TEST(CalibratedLayout, ValuesOfStandardAndHiResWords)
{
    // Scales of 1e38 overflow a float, so the expected values are the infinities.
    const float fInfinity = std::numeric_limits<float>::infinity();
    struct Case {
        std::uint16_t nWord;
        bool bHiRes;
        double fScale;
        double fOffset;
        float fValue;
    };
    // In the standard format the two low bits are dropped by an arithmetic shift; in HiRes the
    // word counts in quarters. For example, 0x0007 HiRes: 7 × 0.25 = 1.75 counts, so 2 × 1.75 +
    // 0.5 = 4.
    const Case cases[] = {
        {0x0007, false, 2.0, 0.5, 2.5f},        // counts 1: the low bits are not data
        {0x0007, true, 2.0, 0.5, 4.0f},         // counts 1.75
        {0xFFFB, false, 1.0, 0.0, -2.0f},       // -5 >> 2 keeps the sign
        {0xFFFB, true, 1.0, 0.0, -1.25f},       // -5 x 0.25
        {0x8000, false, 1.0, 0.0, -8192.0f},    //
        {0x8000, true, 1.0, 0.0, -8192.0f},     //
        {0x7FFF, true, 1.0, 0.0, 8191.75f},     //
        {0x0190, false, 0.1, 100.0, 110.0f},    // 0.1 x 100 + 100, rounded to the float 110
        {0x0004, true, 1.0 / 3, 0.0, 1.0f / 3}, // a third, rounded once to the nearest float
        {0x7FFC, false, 1e38, 0.0, fInfinity},  // beyond the float range
        {0x8000, false, 1e38, 0.0, -fInfinity}, //
    };
    for (const Case& c : cases) {
        CWdqBuilder builder;
        builder.m_nHeaderSize = 300;
        // Three channels per instant, so each sample's calibration is chosen by its place within
        // the instant.
        builder.m_nChannelByte = 3;
        builder.m_nFormat = c.bHiRes ? 0x0002 : 0;
        // The channel under test sits between two others, each with its own calibration.
        builder.m_calibration = {{7, 1}, {c.fScale, c.fOffset}, {-3, 2}};
        // Fifty instants of three words each.
        for (int s = 0; s < 50; ++s)
            builder.m_words.insert(builder.m_words.end(), {0x0004, c.nWord, 0x0008});
        CRecordingHost host;
        const CC3dReader reader(Convert(builder, true, host));
        ASSERT_EQ(reader.m_strError, "") << c.nWord;
        // Words 4 and 8: counts 1 and 2 either way.
        const float fBelow = 7 * 1 + 1;
        const float fAbove = -3 * 2 + 2;
        // Only the first 20 instants, 60 values, are compared.
        for (std::size_t k = 0; k < 20 * 3; k += 3) {
            EXPECT_EQ(reader.FloatValue(0, k), fBelow);
            EXPECT_EQ(reader.FloatValue(0, k + 1), c.fValue) << std::hex << c.nWord << " " << c.bHiRes;
            EXPECT_EQ(reader.FloatValue(0, k + 2), fAbove);
        }
    }
}

TEST(CalibratedLayout, ChunksOfTheStreamMayStartAtAnyChannel)
{
    // 3 channels of 600000 instants: 3.6 MB of words in chunks that end on the target's
    // chunk boundaries, so most begin in the middle of an instant.
    CWdqBuilder builder;
    builder.m_nHeaderSize = 300;
    builder.m_nChannelByte = 3;
    builder.m_calibration = {{0.25, -1}, {3, 0.5}, {-0.125, 7}};
    // 600000 instants of 3 words each, 1.8 million words.
    builder.m_words.resize(3 * 600000);
    for (std::size_t k = 0; k < builder.m_words.size(); ++k)
        builder.m_words[k] = static_cast<std::uint16_t>(k * 40503u);
    CRecordingHost host;
    const CC3dReader reader(Convert(builder, true, host));
    ASSERT_EQ(reader.m_strError, "");
    // The reader's header words 3 and 5 give the number of values written; it must come close to
    // the full 3 × 600000 values, so that a short file cannot pass.
    const std::size_t nValues = std::size_t{reader.Word(3)} * reader.Word(5);
    ASSERT_GT(nValues, 3u * 599000);
    for (std::size_t k = 0; k < nValues; ++k) {
        const auto& [fScale, fOffset] = builder.m_calibration[k % 3];
        // The default format is the standard one: the signed word is shifted right by 2 to get
        // counts.
        const double fCounts = static_cast<std::int16_t>(builder.m_words[k]) >> 2;
        // The expected value is computed in double and rounded once to float, so exact equality
        // holds only if the conversion rounds the same way.
        ASSERT_EQ(reader.FloatValue(0, k), static_cast<float>(fScale * fCounts + fOffset)) << k;
    }
}

// Markers found in the event area of a two-channel recording of 100 instants, 400 data
// bytes: L = -100, or -200 for HiRes, whose markers count words. The frames hold them all.
struct SEventCase {
    // A non-negative event long is a marker followed by its stamp, a negative one a marker without
    // a stamp; a comment pointer may follow either.
    const char* pszWhat;
    bool bHiRes;
    std::vector<std::int32_t> events; // kComment stands for a pointer to the comment
    std::vector<std::pair<std::uint32_t, std::string>> markers;
};

// kComment is swapped for the real comment pointer when the event longs are written.
constexpr std::int32_t kComment = std::numeric_limits<std::int32_t>::min() + 1;
// Unlike kComment it is written unchanged; the case using it expects the marker to be kept with no
// comment.
constexpr std::int32_t kCommentPastTheEnd = std::numeric_limits<std::int32_t>::min() + 0x10000;

TEST(CalibratedLayout, EventMarkersAsTheRecordingSoftwareWritesThem)
{
    // In "at and past the last instant", 100 is a marker at or past the last instant 99, so 7 is
    // read as its stamp and dropped with it, and 250 lies past the instants. In HiRes, -100 words
    // over 2 channels is instant 50 and 61 words is instant 30; of -201, -200 and -199 only 199
    // words, instant 99, stays within 100 instants.
    const SEventCase cases[] = {
        {"stamped, with a comment", false, {5, 1000, kComment}, {{5, "begin test"}}},
        {"unstamped, with a comment", false, {-5, kComment}, {{5, "begin test"}}},
        {"stamped, no comment", false, {5, 1000, 7, 1001}, {{5, ""}, {7, ""}}},
        {"unstamped, no comment", false, {-5, -99}, {{5, ""}, {99, ""}}},
        {"a stray comment pointer", false, {kComment, -100, -6}, {{6, ""}}},
        {"at and past the last instant", false, {-99, 100, 7, 250}, {{99, ""}}},
        {"a comment past the end of the file", false, {-5, kCommentPastTheEnd}, {{5, ""}}},
        {"a stamp cut off", false, {-5, 8}, {{5, ""}, {8, ""}}},
        {"HiRes counts words", true, {-100, 61, 0, kComment}, {{50, ""}, {30, "begin test"}}},
        {"HiRes limit", true, {-201, -200, -199}, {{99, ""}}},
    };
    for (const SEventCase& c : cases) {
        CWdqBuilder builder;
        builder.m_nHeaderSize = 300;
        builder.m_nChannelByte = 2;
        builder.m_fInterval = 0.001; // 20 samples per frame, 5 frames
        builder.m_nFormat = c.bHiRes ? 0x0002 : 0;
        // 200 words: 2 channels × 100 instants.
        builder.m_words.assign(200, 0);
        builder.SetAnnotations({"Left"});
        const std::int32_t nComment = builder.AddComment("begin test");
        for (const std::int32_t nLong : c.events)
            builder.AddEventLongs({nLong == kComment ? nComment : nLong});
        CMemFileSystem fileSystem;
        fileSystem.AddFile(kSource, builder.Build());
        CRecordingHost host;
        // CCod is opened directly, without a conversion job, so the markers it found can be
        // inspected.
        CCod cod(host, fileSystem);
        cod.m_strSourcePath = kSource;
        cod.m_bCalibrated = true;
        ASSERT_TRUE(cod.Open()) << c.pszWhat;
        std::vector<std::pair<std::uint32_t, std::string>> markers;
        for (const CEventMarker& marker : cod.m_events)
            markers.push_back({marker.m_nInstant, marker.m_strComment});
        EXPECT_EQ(markers, c.markers) << c.pszWhat;
        // FreeAll releases what Open loaded before the next case.
        cod.FreeAll();
    }
}

TEST(CalibratedLayout, UnitTags)
{
    struct Case {
        const char* pszTag;
        std::size_t nBytes;
        const char* pszUnits;
    };
    // Trailing spaces and NULs are trimmed but leading spaces are kept, and anything after a NUL
    // is dropped. These two tag bytes become "deg" and "u", and other bytes outside printable
    // ASCII become '?'.
    const Case cases[] = {
        {"ftlb  ", 6, "ftlb"},
        {"mph\0\0\0", 6, "mph"},
        {"%     ", 6, "%"},
        {"\xF8"
         "C\0\0\0\0",
         6, "degC"},
        {"\xE6V    ", 6, "uV"},
        {"\x01\x7F\xFE!  ", 6,
         "??"
         "?!"},
        {"      ", 6, ""},
        {"\0\0\0\0\0\0", 6, ""},
        {" rpm  ", 6, " rpm"},
        {"N\0xyz\0", 6, "N"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MapUnitTag(reinterpret_cast<const std::uint8_t*>(c.pszTag), c.nBytes), c.pszUnits)
            << c.pszTag;

    // In the file: the longest tag gives the width, an empty one becomes "V".
    CWdqBuilder builder;
    builder.m_nHeaderSize = 300;
    builder.m_nChannelByte = 3;
    // The middle channel has no tag, so it gets "V", padded to the width of the longest tag,
    // "ftlb".
    builder.m_units = {"ftlb", "",
                       "\xF8"
                       "C"};
    builder.m_words.assign(3 * 40, 0);
    CRecordingHost host;
    const CC3dReader reader(Convert(builder, true, host));
    ASSERT_EQ(reader.m_strError, "");
    EXPECT_EQ(reader.Strings("ANALOG", "UNITS"), (Texts{"ftlb", "V   ", "degC"}));
    // The standard format reports 14 bits per sample, the 16 bits less the two low bits that are
    // dropped.
    EXPECT_EQ(reader.Int16("ANALOG", "BITS"), 14);
}

TEST(CalibratedLayout, PackedRecordingsAreRefusedInBothLayouts)
{
    for (const bool bCalibrated : {false, true}) {
        CWdqBuilder builder;
        builder.m_nHeaderSize = 300;
        builder.m_nChannelByte = 2;
        // Format 0x4002 marks a packed recording, which neither layout converts.
        builder.m_nFormat = 0x4002;
        builder.m_words.assign(2 * 40, 0);
        CRecordingHost host;
        // No target is written when the source is refused.
        EXPECT_TRUE(Convert(builder, bCalibrated, host).empty());
        EXPECT_EQ(host.m_records.m_records.back().m_strResult, "Could not open source file");
        // The refusal comes first, followed by the failure to open the source.
        EXPECT_EQ(host.MessageTexts(),
                  (Texts{"Packed recordings cannot be converted", "Could not open file " + kSource}));
        // The refusal is shown as an error, not as a warning.
        EXPECT_EQ(host.m_messages.front().second, EMessageIcon::Error);
    }
}

} // namespace
} // namespace tarvek::test
