// The C3D reader: the writer's integer frames, calibrated float frames with events, the
// calibration formula, chunked and random-access reads, and files and disks it cannot
// read, each with its reason.

#include "c3d/CC3dReader.h"
#include "engine/CConversionJob.h"
#include "engine/CMemFileSystem.h"
#include "tests/support/CC3dBuilder.h"
#include "tests/support/CFaultFileSystem.h"
#include "tests/support/COpenedC3d.h"
#include "tests/support/CRecordingHost.h"
#include "tests/support/CScratchDir.h"
#include "tests/support/CWdqBuilder.h"

#include <functional>
#include <gtest/gtest.h>

namespace tarvek::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Flattens each channel to label|description|units, then each event to label|description|context,
// so one comparison covers all the reader's text.
std::vector<std::string> Texts(const CC3dReader& reader)
{
    std::vector<std::string> texts;
    for (const CC3dReader::SChannel& channel : reader.GetChannels())
        texts.push_back(channel.m_strLabel + "|" + channel.m_strDescription + "|" + channel.m_strUnits);
    for (const CC3dReader::SEvent& event : reader.GetEvents())
        texts.push_back(event.m_strLabel + "|" + event.m_strDescription + "|" + event.m_strContext);
    return texts;
}

// The conversion job turns a built WDQ file into a C3D file, and the test reads that file back.
// Each WDQ word is four times the value the C3D stores, as the stored list shows. The seventh
// instant makes no whole frame and is dropped.
TEST(C3dReader, ReadsTheIntegerFramesTheConverterWrites)
{
    // 150 per second gives 3 samples per frame; 7 instants give 2 frames.
    CWdqBuilder builder;
    builder.m_nHeaderSize = 2000;
    builder.m_nChannelByte = 2;
    builder.m_fInterval = 1.0 / 150;
    for (int s = 0; s < 7; ++s) {
        builder.m_words.push_back(static_cast<std::uint16_t>(4 * (10 + s)));
        builder.m_words.push_back(static_cast<std::uint16_t>(4 * (20 + s)));
    }
    builder.m_calibration = {{0.5, -3.0}, {0.25, 2.0}};
    // The annotation becomes the first channel's description; the second channel falls back to
    // Channel 002.
    builder.SetAnnotations({"Left Quad"});
    CScratchDir dir;
    CRecordingHost host;
    host.m_records.m_bBatchMode = true;
    CConversionJob job(host);
    ASSERT_TRUE(job.OnOpenDocument(dir.Write("trial.wdq", builder.Build())));
    // The converter writes trial.c3d next to trial.wdq in the scratch directory.
    const Bytes file = CScratchDir::Read(dir.Path("trial.c3d"));

    // (stored - offset) * scale: (10 + s + 3) / 2 and (20 + s - 2) / 4.
    const std::vector<float> stored = {10, 20, 11, 21, 12, 22, 13, 23, 14, 24, 15, 25};
    const std::vector<float> expected = {6.5f, 4.5f, 7, 4.75f, 7.5f, 5, 8, 5.25f, 8.5f, 5.5f, 9, 5.75f};
    // One frame is 3 instants x 2 channels x 2 bytes = 12 bytes. The chunk sizes are therefore
    // smaller than a frame, exactly one frame, one frame plus a byte, and the reader's own size,
    // and each must give the same frames.
    for (const std::size_t nChunk :
         {std::size_t{1}, std::size_t{12}, std::size_t{13}, CC3dReader::kChunkBytes}) {
        // The file is opened afresh for each chunk size, so no read depends on the one before.
        COpenedC3d c3d(file);
        ASSERT_EQ(c3d.m_strError, "") << nChunk;
        EXPECT_EQ(c3d->GetWarnings(), std::vector<std::string>());
        const CC3dFrames frames = c3d.ReadAll(nChunk);
        EXPECT_EQ(c3d.m_strReadError, "");
        EXPECT_EQ(frames.m_stored, stored) << nChunk;
        EXPECT_EQ(frames.m_values, expected) << nChunk;
        EXPECT_EQ(Texts(*c3d), (std::vector<std::string>{"CH001|Left Quad|V", "CH002|Channel 002|V"}));
        EXPECT_EQ(c3d->GetProcessor(), EC3dProcessor::Intel);
        EXPECT_FALSE(c3d->GetData().m_bFloats);
        EXPECT_EQ(c3d->GetAnalogRate(), 150);
        // 150 samples per second at 3 per frame gives 50 frames per second.
        EXPECT_EQ(c3d->GetFrameRate(), 50);
        EXPECT_EQ(c3d->GetStartTime(), 0);
        EXPECT_EQ(c3d->GetFrames(), 2u);
        // Two whole frames of 3 instants each.
        EXPECT_EQ(c3d->GetInstants(), 6u);
    }
}

TEST(C3dReader, ReadsCalibratedFloatFramesAndTheirEvents)
{
    // Three channels at 200 samples per second, 2 per frame, with 12 float values: 4 instants in 2
    // frames. The values come back exactly, 1e30 included, so this calibration leaves them as
    // stored.
    CC3dBuilder builder = CC3dBuilder::Calibrated(
        {"%", "mph", "degC"}, 200, 2,
        {1.5f, -2.25f, 36.5f, 0, 1e-3f, 37, 100, -65, -40.125f, 99.75f, 3, 1e30f},
        {{"Left", "Foot Strike", "heel down", 0, 0.5f}, {"General", "Start", "", 1, 2.25f}});
    // Frames 11 and 12 give the 2 frames and a start later than 0.
    builder.m_nFirstFrame = 11;
    builder.m_nLastFrame = 12;
    COpenedC3d c3d(builder.Build());
    ASSERT_EQ(c3d.m_strError, "");
    EXPECT_EQ(c3d->GetWarnings(), std::vector<std::string>());
    EXPECT_EQ(Texts(*c3d),
              (std::vector<std::string>{"CH001|Channel 1|%", "CH002|Channel 2|mph", "CH003|Channel 3|degC",
                                        "Foot Strike|heel down|Left", "Start||General"}));
    ASSERT_EQ(c3d->GetEvents().size(), 2u);
    EXPECT_EQ(c3d->GetEvents()[0].m_fTime, 0.5);
    // The second event, written with 1 and 2.25, falls at 62.25 s: the 1 counts minutes, as
    // EVENT:TIMES pairs minutes with seconds.
    EXPECT_EQ(c3d->GetEvents()[1].m_fTime, 62.25);
    EXPECT_EQ(c3d.ReadAll().m_values,
              (std::vector<float>{1.5f, -2.25f, 36.5f, 0, 1e-3f, 37, 100, -65, -40.125f, 99.75f, 3, 1e30f}));
    // Frame 11 at 100 frames per second.
    EXPECT_EQ(c3d->GetFirstFrame(), 11u);
    // (11 - 1) frames at 100 frames per second.
    EXPECT_DOUBLE_EQ(c3d->GetStartTime(), 0.1);
    EXPECT_EQ(c3d->GetAnalogRate(), 200);
    EXPECT_EQ(c3d->GetInstants(), 4u);
}

// One calibration case: what the frames store, and the ANALOG parameters that turn it into values.
struct SFormula {
    const char* m_pszName;
    bool m_bFloats;
    // Adds ANALOG:FORMAT "UNSIGNED", so that both samples and offsets read as 0 to 65535.
    bool m_bUnsigned;
    // Points that come before the samples in each frame; their words must be skipped.
    std::uint16_t m_nPoints;
    std::vector<float> m_stored; // 2 channels, 2 instants
    std::vector<float> m_scale;
    std::vector<int> m_offset;
    float m_fGenScale;
    // (stored - offset) x scale x GEN_SCALE for each of the four samples.
    std::vector<float> m_expected;
};

// Traced cases. For integers, channel 0 (offset 4, scale 0.5, GEN_SCALE 2) turns 100 into (100 -
// 4) x 0.5 x 2 = 96, and channel 1's -8 less its offset of -8 gives 0. For unsigned, channel 1's
// (32768 - 8) x 0.5 is 16380. For floats, (-2.25 - 2) x 4 x 2 = -34.
TEST(C3dReader, ComputesEveryStorageAsStoredMinusOffsetTimesScales)
{
    // The offset keeps its sign: -8 is added back, where readers that take its magnitude
    // would subtract 8. With FORMAT "UNSIGNED" the offsets are unsigned as the samples
    // are: the word 0x8000 is 32768, not -32768.
    const std::vector<SFormula> cases = {
        {"integers", false, false, 0, {100, -8, 7, 0}, {0.5f, 0.25f}, {4, -8}, 2, {96, 0, 3, 4}},
        {"unsigned integers",
         false,
         true,
         0,
         {65535, 32768, 0, 1},
         {1, 0.5f},
         {0, 8},
         1,
         {65535, 16380, 0, -3.5f}},
        {"unsigned offset",
         false,
         true,
         0,
         {32768, 40000, 32767, 0},
         {1, 1},
         {-32768, 0},
         1,
         {0, 40000, -1, 0}},
        {"floats",
         true,
         false,
         0,
         {1.5f, -2.25f, 1000, 0.125f},
         {0.5f, 4},
         {-1, 2},
         2,
         {2.5f, -34, 1001, -15}},
        {"integers after a point",
         false,
         false,
         1,
         {100, -8, 7, 0},
         {0.5f, 0.25f},
         {4, -8},
         2,
         {96, 0, 3, 4}},
        {"floats after two points",
         true,
         false,
         2,
         {1.5f, -2.25f, 1000, 0.125f},
         {0.5f, 4},
         {-1, 2},
         2,
         {2.5f, -34, 1001, -15}},
    };
    for (const SFormula& c : cases) {
        CC3dBuilder builder;
        // The sign of the header scale picks the storage, negative for floats; its size is not
        // checked here.
        builder.m_fScale = c.m_bFloats ? -0.1f : 0.1f;
        builder.m_nPoints = c.m_nPoints;
        builder.m_nAnalogPerFrame = 2;
        builder.m_nLastFrame = 2;
        // ANALOG takes id 1 and POINT id 2 here, the reverse of the order other tests use.
        builder.AddGroup("POINT", -2);
        builder.AddGroup("ANALOG", -1);
        builder.AddInt16s(2, "USED", {c.m_nPoints});
        builder.AddInt16s(1, "USED", {2});
        builder.AddFloats(1, "SCALE", c.m_scale);
        builder.AddInt16s(1, "OFFSET", c.m_offset);
        builder.AddFloats(1, "GEN_SCALE", {c.m_fGenScale});
        builder.AddFloats(1, "RATE", {100});
        if (c.m_bUnsigned)
            builder.AddStrings(1, "FORMAT", {"UNSIGNED"});
        // Two frames of one instant each.
        for (std::size_t f = 0; f < 2; ++f) {
            // Point values that would show if they were taken for samples.
            for (int k = 0; k < 4 * c.m_nPoints; ++k)
                c.m_bFloats ? CC3dBuilder::PutFloat(builder.m_data, 7777)
                            : CC3dBuilder::PutU16(builder.m_data, 7777);
            // Frame f holds elements 2f and 2f + 1 of the list: its one instant's samples of
            // channels 0 and 1.
            for (std::size_t k = 2 * f; k < 2 * f + 2; ++k)
                c.m_bFloats
                    ? CC3dBuilder::PutFloat(builder.m_data, c.m_stored[k])
                    : CC3dBuilder::PutU16(builder.m_data,
                                          static_cast<std::uint16_t>(static_cast<int>(c.m_stored[k])));
        }
        COpenedC3d c3d(builder.Build());
        EXPECT_EQ(c3d.m_strError, "") << c.m_pszName;
        const CC3dFrames frames = c3d.ReadAll();
        // The words come back as written; 65535 reads as 65535 rather than -1 only because FORMAT
        // says UNSIGNED.
        EXPECT_EQ(frames.m_stored, c.m_stored) << c.m_pszName;
        EXPECT_EQ(frames.m_values, c.m_expected) << c.m_pszName;
        for (std::size_t k = 0; k < c.m_expected.size(); ++k)
            EXPECT_EQ(c3d->GetAnalog().Compute(k % 2, c.m_stored[k]), c.m_expected[k]) << c.m_pszName << k;
    }
}

// Points and analog values that tell each frame from the others.
CC3dBuilder PointsAndChannels(std::uint16_t nFrames)
{
    CC3dBuilder builder;
    builder.m_fScale = 0.5f;
    builder.m_nPoints = 2;
    // 200 analog samples per second against 100 frames per second gives two instants of the 3
    // channels in each frame.
    builder.m_nAnalogPerFrame = 3 * 2;
    builder.m_nLastFrame = nFrames;
    builder.AddGroup("POINT", -2);
    builder.AddGroup("ANALOG", -1);
    builder.AddInt16s(2, "USED", {2});
    builder.AddFloats(2, "SCALE", {0.5f});
    builder.AddFloats(2, "RATE", {100});
    builder.AddInt16s(1, "USED", {3});
    builder.AddFloats(1, "SCALE", {1, 2, 0.5f});
    builder.AddInt16s(1, "OFFSET", {0, 1, -1});
    builder.AddFloats(1, "GEN_SCALE", {1});
    builder.AddFloats(1, "RATE", {200});
    // Word k of frame f is f x 100 + k - 50. Words 0 to 7 are the two points' X, Y, Z and
    // residual; words 8 to 13 are two instants of the three channels.
    for (int f = 0; f < nFrames; ++f)
        for (int k = 0; k < 4 * 2 + 6; ++k)
            CC3dBuilder::PutU16(builder.m_data, static_cast<std::uint16_t>(f * 100 + k - 50));
    return builder;
}

TEST(C3dReader, AnyStretchOfFramesReadsAsTheSameFramesOfTheWhole)
{
    COpenedC3d c3d(PointsAndChannels(37).Build());
    ASSERT_EQ(c3d.m_strError, "");
    const CC3dFrames whole = c3d.ReadAll();
    ASSERT_EQ(whole.m_nFrames, 37u);
    // Frame 5, point 1: (500 + 4 - 50) x 0.5 and on; its residual word as stored.
    EXPECT_EQ(std::vector<float>(whole.GetPoint(5, 1), whole.GetPoint(5, 1) + 4),
              (std::vector<float>{227, 227.5f, 228, 457}));
    // Frame 0's first instant: stored -42, -41, -40; (stored - offset) x scale.
    EXPECT_EQ(std::vector<float>(whole.m_values.begin(), whole.m_values.begin() + 3),
              (std::vector<float>{-42, -84, -19.5f}));

    // Each frame is 14 words, or 28 bytes. So 1 is less than a frame, 28 exactly one, 29 one plus
    // a byte, and 500 covers over 17 frames.
    for (const std::size_t nChunk : {std::size_t{1}, std::size_t{28}, std::size_t{29}, std::size_t{500}})
        EXPECT_EQ(c3d.ReadAll(nChunk).m_values, whole.m_values) << nChunk;

    // One CC3dFrames is reused for every stretch.
    CC3dFrames frames;
    struct SStretch {
        std::uint64_t m_nFirst;
        std::size_t m_nCount;
        std::size_t m_nRead;
    };
    // The stretches cover both ends and the middle, one that runs past the end (30 for 50 reads
    // the 7 frames up to 36), and two that start at or past the end and read nothing, without an
    // error.
    for (const SStretch s : {SStretch{0, 1, 1}, SStretch{36, 1, 1}, SStretch{10, 7, 7}, SStretch{30, 50, 7},
                             SStretch{37, 3, 0}, SStretch{1000, 3, 0}}) {
        ASSERT_EQ(c3d->ReadFrames(s.m_nFirst, s.m_nCount, frames), "");
        ASSERT_EQ(frames.m_nFrames, s.m_nRead) << s.m_nFirst;
        // m_nFirst echoes the request even when no frame is read.
        EXPECT_EQ(frames.m_nFirst, s.m_nFirst);
        for (std::size_t f = 0; f < s.m_nRead; ++f) {
            const std::size_t nWhole = static_cast<std::size_t>(s.m_nFirst) + f;
            for (std::size_t k = 0; k < 8; ++k)
                EXPECT_EQ(frames.m_points[8 * f + k], whole.m_points[8 * nWhole + k]) << nWhole;
            for (std::size_t k = 0; k < 6; ++k) {
                EXPECT_EQ(frames.m_stored[6 * f + k], whole.m_stored[6 * nWhole + k]) << nWhole;
                EXPECT_EQ(frames.m_values[6 * f + k], whole.m_values[6 * nWhole + k]) << nWhole;
            }
        }
    }
    // Only the parts asked for are decoded.
    CC3dFrames points;
    ASSERT_EQ(c3d->ReadFrames(3, 2, points, CC3dDataSection::kPoints), "");
    // 2 frames x 2 points x 4 words, with the analog parts left empty.
    EXPECT_EQ(points.m_points.size(), 2u * 2 * 4);
    EXPECT_TRUE(points.m_stored.empty() && points.m_values.empty());
}

TEST(C3dReader, ReadingStopsWhenTheChunkSaysSo)
{
    COpenedC3d c3d(PointsAndChannels(37).Build());
    int nChunks = 0;
    // The callback returns false on its third call; ReadAll then stops, reports no error and does
    // not call it again.
    EXPECT_EQ(c3d->ReadAll([&](const CC3dFrames&) { return ++nChunks < 3; }, CC3dDataSection::kValues, 28),
              "");
    EXPECT_EQ(nChunks, 3);
}

// One change to the builder before Build and one to the bytes after, with the exact error that
// opening must give.
struct SDamage {
    const char* m_pszName;
    std::function<void(CC3dBuilder&)> m_change;
    std::function<void(Bytes&)> m_changeBytes;
    std::string m_strError;
};

// Every case starts from the same calibrated two-channel file, in which ANALOG has group id 1 and
// POINT id 2, as the cases' errors show.
TEST(C3dReader, RefusesFilesItCannotReadWithTheirReason)
{
    const auto noBytes = [](Bytes&) {};
    const auto noChange = [](CC3dBuilder&) {};
    // Byte 0 of the header names the parameter section's first block and byte 1 holds the key
    // 0x50. Block 1 is the header itself, so the parameters cannot start there.
    const std::vector<SDamage> cases = {
        {"empty", noChange, [](Bytes& b) { b.clear(); }, "The file is shorter than a C3D header block"},
        {"no key", noChange, [](Bytes& b) { b[1] = 0; },
         "The file is not a C3D file: its first block lacks the key 0x50"},
        {"parameters in the header block", noChange, [](Bytes& b) { b[0] = 1; },
         "The header puts the parameter section in block 1"},
        {"parameters past the end", noChange, [](Bytes& b) { b[0] = 200; },
         "The file ends before its parameter section"},
        {"unknown processor", [](CC3dBuilder& c) { c.m_nProcessor = 83; }, noBytes,
         "The parameter section names the processor type 83, which is none of 84 (Intel), 85 (DEC) and 86 "
         "(MIPS)"},
        {"records cut by the end of the file", noChange, [](Bytes& b) { b.resize(600); },
         "The file ends inside its parameter section"},
        {"zero scale factor, no POINT:SCALE",
         [](CC3dBuilder& c) { c.m_fScale = 0, c.Find(2, "SCALE")->m_strName = "SCALES"; }, noBytes,
         "The header's scale factor is zero or not a number, so the frames' storage is unknown"},
        {"no ANALOG:USED", [](CC3dBuilder& c) { c.Find(1, "USED")->m_strName = "USE"; }, noBytes,
         "ANALOG:USED is missing"},
        {"values per frame for no channel",
         [](CC3dBuilder& c) {
             // {0, 0} is the two bytes of a 16-bit zero, so USED counts no channel while the
             // header still counts analog values in each frame.
             c.Find(1, "USED")->m_data = {0, 0};
         },
         noBytes, "The header counts analog values in each frame, but ANALOG:USED no channel"},
        {"values per frame not per channel", [](CC3dBuilder& c) { c.m_nAnalogPerFrame = 5; }, noBytes,
         "The header's 5 analog values per frame are no multiple of the 2 channels"},
        {"last frame before first", [](CC3dBuilder& c) { c.m_nFirstFrame = 5, c.m_nLastFrame = 2; }, noBytes,
         "The header's last frame 2 comes before its first 5"},
        {"data inside the parameters", [](CC3dBuilder& c) { c.m_nDataStart = 2; }, noBytes,
         "The data section starts in block 2, before the end of the parameter section"},
        {"no rate",
         [](CC3dBuilder& c) {
             // Both RATE parameters are set to a float zero and the header's frame rate to 0, so
             // every rate the file gives is zero.
             c.Find(1, "RATE")->m_data = {0, 0, 0, 0};
             c.Find(2, "RATE")->m_data = {0, 0, 0, 0};
             c.m_fFrameRate = 0;
         },
         noBytes, "The analog sample rate is not a positive number"},
    };
    for (const SDamage& c : cases) {
        CC3dBuilder builder =
            CC3dBuilder::Calibrated({"V", "V"}, 100, 2, std::vector<float>(12, 1.0f),
                                    {{"Left", "Foot Strike", "", 0, 1}, {"Left", "Foot Off", "", 0, 1.25f}});
        // The builder change comes first and the byte change after Build, so a case can damage the
        // file at either level.
        c.m_change(builder);
        Bytes bytes = builder.Build();
        c.m_changeBytes(bytes);
        EXPECT_EQ(COpenedC3d(bytes).m_strError, c.m_strError) << c.m_pszName;
    }
}

// Tries every length short of the whole file. Below the end of the parameter records, opening
// fails with some reason. From there on, the file opens and counts (n - 1024) / 4 whole frames,
// rounded down, against the header's 5, and warns. For example, n = 1031 holds 1 frame and n =
// 1000 none.
TEST(C3dReader, AFileCutAnywhereGivesItsWholeFramesOrItsReason)
{
    // 5 frames of one float each from byte 1024; the parameter records end before 1024.
    const Bytes bytes =
        CC3dBuilder::Calibrated({"V"}, 50, 1, {1, 2, 3, 4, 5}, {{"", "Start", "", 0, 0}}).Build();
    // 1024 bytes up to the data, then 5 frames of one float each.
    ASSERT_EQ(bytes.size(), 1024u + 5 * 4);
    const COpenedC3d whole(bytes);
    ASSERT_EQ(whole.m_strError, "");
    const std::uint64_t nRecordsEnd = whole->GetParameters().m_nEnd;
    ASSERT_LT(nRecordsEnd, 1024u);
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        COpenedC3d cut(Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n)));
        if (n < nRecordsEnd) {
            EXPECT_NE(cut.m_strError, "") << n;
            continue;
        }
        ASSERT_EQ(cut.m_strError, "") << n;
        const std::size_t nWhole = n < 1024 ? 0 : (n - 1024) / 4;
        EXPECT_EQ(cut->GetFrames(), nWhole) << n;
        // The header's count stays 5 wherever the file is cut.
        EXPECT_EQ(cut->GetCountedFrames(), 5u) << n;
        EXPECT_EQ(cut->GetWarnings(),
                  std::vector<std::string>{"The file is cut short: it holds " + std::to_string(nWhole) +
                                           " whole frames of the 5 counted; those are read"})
            << n;
        const std::vector<float> values = {1, 2, 3, 4, 5};
        EXPECT_EQ(cut.ReadAll().m_values,
                  std::vector<float>(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(nWhole)))
            << n;
    }
}

// A first pass counts the reads that a full open and read make. Then each run fails exactly one of
// them, from the first to the last. Every failure, whether in Open or in ReadAll, must come back
// as the same read error.
TEST(C3dReader, AFailingDiskGivesItsReasonAtEveryRead)
{
    // 400 floats read 64 bytes at a time take many reads, which the count check below requires.
    const Bytes bytes =
        CC3dBuilder::Calibrated({"V", "%"}, 100, 2, std::vector<float>(400, 0.5f), {}).Build();
    CMemFileSystem memory;
    memory.AddFile("/t.c3d", bytes);
    // Opens the file and reads everything through one reader, returning the first error from
    // either step.
    const auto read = [](CFile& file) {
        CC3dReader reader(file);
        std::string strError = reader.Open();
        if (strError.empty())
            strError = reader.ReadAll([](const CC3dFrames&) { return true; }, CC3dDataSection::kAll, 64);
        return strError;
    };
    int nReads = 0;
    {
        // This counting file system goes out of scope before the loop. Each failing run builds its
        // own, so its count starts again at 1.
        CFaultFileSystem faults(memory);
        ASSERT_EQ(read(*faults.OpenRead("/t.c3d")), "");
        nReads = faults.Count(CFaultFileSystem::EOp::Read);
    }
    ASSERT_GT(nReads, 10);
    for (int n = 1; n <= nReads; ++n) {
        CFaultFileSystem faults(memory);
        faults.FailAt(CFaultFileSystem::EOp::Read, n);
        EXPECT_EQ(read(*faults.OpenRead("/t.c3d")),
                  std::string("Could not read the file: ") + CFaultFileSystem::kReadReason)
            << n;
    }
}

TEST(C3dReader, AFileThatShrinksUnderTheReaderIsReportedSo)
{
    CMemFileSystem memory;
    // AddFile hands back the bytes that the open file reads from.
    const auto pBytes = memory.AddFile(
        "/t.c3d", CC3dBuilder::Calibrated({"V"}, 100, 1, std::vector<float>(400, 0.5f), {}).Build());
    const std::unique_ptr<CFile> pFile = memory.OpenRead("/t.c3d");
    CC3dReader reader(*pFile);
    ASSERT_EQ(reader.Open(), "");
    // Cutting 100 bytes after Open must be reported as the file shrinking, not read as a short
    // file.
    pBytes->resize(pBytes->size() - 100);
    EXPECT_EQ(reader.ReadAll([](const CC3dFrames&) { return true; }),
              "The file became shorter while it was read");
}

} // namespace
} // namespace tarvek::test
