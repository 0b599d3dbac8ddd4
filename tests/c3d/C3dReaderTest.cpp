// The C3D reader: the writer's integer frames, calibrated float frames with events, the
// calibration formula, and damaged files and disks, each with its reason.

#include "c3d/CC3dReader.h"
#include "engine/CConversionJob.h"
#include "engine/CMemFileSystem.h"
#include "tests/support/CC3dBuilder.h"
#include "tests/support/CFaultFileSystem.h"
#include "tests/support/CRecordingHost.h"
#include "tests/support/CScratchDir.h"
#include "tests/support/CWdqBuilder.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>

namespace tarvek::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct SRead {
    std::string m_strError;
    std::vector<CC3dReader::SChannel> m_channels;
    std::vector<CC3dReader::SEvent> m_events;
    double m_fRate = 0;
    double m_fStart = 0;
    std::uint64_t m_nInstants = 0;
    std::vector<float> m_values;
};

SRead ReadFile(CFile& file, std::size_t nChunkBytes = CC3dReader::kChunkBytes)
{
    CC3dReader reader(file);
    SRead read;
    read.m_strError = reader.Open();
    if (!read.m_strError.empty())
        return read;
    read.m_channels = reader.GetChannels();
    read.m_events = reader.GetEvents();
    read.m_fRate = reader.GetAnalogRate();
    read.m_fStart = reader.GetStartTime();
    read.m_nInstants = reader.GetInstants();
    read.m_strError = reader.ReadAnalog(
        [&](const float* pValues, std::size_t nInstants) {
            read.m_values.insert(read.m_values.end(), pValues, pValues + nInstants * read.m_channels.size());
            return true;
        },
        nChunkBytes);
    return read;
}

SRead Read(const Bytes& bytes, std::size_t nChunkBytes = CC3dReader::kChunkBytes)
{
    CMemFileSystem memory;
    memory.AddFile("/t.c3d", bytes);
    return ReadFile(*memory.OpenRead("/t.c3d"), nChunkBytes);
}

std::vector<std::string> Texts(const SRead& read)
{
    std::vector<std::string> texts;
    for (const CC3dReader::SChannel& channel : read.m_channels)
        texts.push_back(channel.m_strLabel + "|" + channel.m_strDescription + "|" + channel.m_strUnits);
    for (const CC3dReader::SEvent& event : read.m_events)
        texts.push_back(event.m_strLabel + "|" + event.m_strDescription + "|" + event.m_strContext);
    return texts;
}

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
    builder.SetAnnotations({"Left Quad"});
    CScratchDir dir;
    CRecordingHost host;
    host.m_records.m_bBatchMode = true;
    CConversionJob job(host);
    ASSERT_TRUE(job.OnOpenDocument(dir.Write("trial.wdq", builder.Build())));
    const Bytes file = CScratchDir::Read(dir.Path("trial.c3d"));

    // (stored - offset) * scale: (10 + s + 3) / 2 and (20 + s - 2) / 4.
    const std::vector<float> expected = {6.5f, 4.5f, 7, 4.75f, 7.5f, 5, 8, 5.25f, 8.5f, 5.5f, 9, 5.75f};
    for (const std::size_t nChunk :
         {std::size_t{1}, std::size_t{12}, std::size_t{13}, CC3dReader::kChunkBytes}) {
        const SRead read = Read(file, nChunk);
        ASSERT_EQ(read.m_strError, "") << nChunk;
        EXPECT_EQ(read.m_values, expected) << nChunk;
        EXPECT_EQ(Texts(read), (std::vector<std::string>{"CH001|Left Quad|V", "CH002|Channel 002|V"}));
        EXPECT_EQ(read.m_fRate, 150);
        EXPECT_EQ(read.m_fStart, 0);
        EXPECT_EQ(read.m_nInstants, 6u);
    }
}

TEST(C3dReader, ReadsCalibratedFloatFramesAndTheirEvents)
{
    CC3dBuilder builder = CC3dBuilder::Calibrated(
        {"%", "mph", "degC"}, 200, 2,
        {1.5f, -2.25f, 36.5f, 0, 1e-3f, 37, 100, -65, -40.125f, 99.75f, 3, 1e30f},
        {{"Left", "Foot Strike", "heel down", 0, 0.5f}, {"General", "Start", "", 1, 2.25f}});
    builder.m_nFirstFrame = 11;
    builder.m_nLastFrame = 12;
    const SRead read = Read(builder.Build());
    ASSERT_EQ(read.m_strError, "");
    EXPECT_EQ(Texts(read),
              (std::vector<std::string>{"CH001|Channel 1|%", "CH002|Channel 2|mph", "CH003|Channel 3|degC",
                                        "Foot Strike|heel down|Left", "Start||General"}));
    ASSERT_EQ(read.m_events.size(), 2u);
    EXPECT_EQ(read.m_events[0].m_fTime, 0.5);
    EXPECT_EQ(read.m_events[1].m_fTime, 62.25);
    EXPECT_EQ(read.m_values,
              (std::vector<float>{1.5f, -2.25f, 36.5f, 0, 1e-3f, 37, 100, -65, -40.125f, 99.75f, 3, 1e30f}));
    // Frame 11 at 100 frames per second.
    EXPECT_DOUBLE_EQ(read.m_fStart, 0.1);
    EXPECT_EQ(read.m_fRate, 200);
    EXPECT_EQ(read.m_nInstants, 4u);
}

struct SFormula {
    const char* m_pszName;
    bool m_bFloats;
    bool m_bUnsigned;
    std::uint16_t m_nPoints;
    std::vector<float> m_stored; // 2 channels, 2 instants
    std::vector<float> m_scale;
    std::vector<int> m_offset;
    float m_fGenScale;
    std::vector<float> m_expected;
};

TEST(C3dReader, CalibratesEveryStorageAsStoredMinusOffsetTimesScales)
{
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
        builder.m_fScale = c.m_bFloats ? -0.1f : 0.1f;
        builder.m_nPoints = c.m_nPoints;
        builder.m_nAnalogPerFrame = 2;
        builder.m_nLastFrame = 2;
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
        for (std::size_t f = 0; f < 2; ++f) {
            // Point values that would show if they were taken for samples.
            for (int k = 0; k < 4 * c.m_nPoints; ++k)
                c.m_bFloats ? CC3dBuilder::PutFloat(builder.m_data, 7777)
                            : CC3dBuilder::PutU16(builder.m_data, 7777);
            for (std::size_t k = 2 * f; k < 2 * f + 2; ++k)
                c.m_bFloats
                    ? CC3dBuilder::PutFloat(builder.m_data, c.m_stored[k])
                    : CC3dBuilder::PutU16(builder.m_data,
                                          static_cast<std::uint16_t>(static_cast<int>(c.m_stored[k])));
        }
        const SRead read = Read(builder.Build());
        EXPECT_EQ(read.m_strError, "") << c.m_pszName;
        EXPECT_EQ(read.m_values, c.m_expected) << c.m_pszName;
    }
}

struct SDamage {
    const char* m_pszName;
    std::function<void(CC3dBuilder&)> m_change;
    std::function<void(Bytes&)> m_changeBytes;
    std::string m_strError;
};

TEST(C3dReader, RefusesDamagedFilesWithTheirReason)
{
    const auto noBytes = [](Bytes&) {};
    const auto noChange = [](CC3dBuilder&) {};
    const std::vector<SDamage> cases = {
        {"empty", noChange, [](Bytes& b) { b.clear(); }, "The file is shorter than a C3D header block"},
        {"no key", noChange, [](Bytes& b) { b[1] = 0; },
         "The file is not a C3D file: its first block lacks the key 0x50"},
        {"parameters in the header block", noChange, [](Bytes& b) { b[0] = 1; },
         "The header puts the parameter section in block 1"},
        {"parameters past the end", noChange, [](Bytes& b) { b[0] = 200; },
         "The file ends before its parameter section"},
        {"more parameter blocks than the file", noChange, [](Bytes& b) { b[514] = 9; },
         "The file ends inside its parameter section of 9 blocks"},
        {"no parameter block", noChange, [](Bytes& b) { b[514] = 0; },
         "The parameter section counts no blocks"},
        {"DEC", [](CC3dBuilder& c) { c.m_nProcessor = 85; }, noBytes,
         "The file was written for processor type 85 (DEC); only type 84 (Intel) can be read"},
        {"record past the section", noChange, [](Bytes& b) { b[516 + 2 + 6] = 0xFF, b[516 + 2 + 7] = 0xFF; },
         "Record ANALOG points past the parameter section"},
        {"unknown type", [](CC3dBuilder& c) { c.Find(1, "RATE")->m_nType = 3; }, noBytes,
         "Parameter RATE has the unknown type 3"},
        {"values past the record", [](CC3dBuilder& c) { c.Find(1, "SCALE")->m_dims = {200}; }, noBytes,
         "Parameter SCALE has values past its record"},
        {"huge dimensions",
         [](CC3dBuilder& c) { c.Find(1, "LABELS")->m_dims = {255, 255, 255, 255, 255, 255, 255}; }, noBytes,
         "Parameter LABELS has values past its record"},
        {"no group id", [](CC3dBuilder& c) { c.Find(1, "RATE")->m_nId = 0; }, noBytes,
         "Record RATE is neither a group nor a parameter"},
        {"zero scale factor", [](CC3dBuilder& c) { c.m_fScale = 0; }, noBytes,
         "The header's scale factor is zero or not a number, so the frames' storage is unknown"},
        {"no ANALOG:USED", [](CC3dBuilder& c) { c.Find(1, "USED")->m_strName = "USE"; }, noBytes,
         "ANALOG:USED is missing"},
        {"values per frame for no channel",
         [](CC3dBuilder& c) {
             c.Find(1, "USED")->m_data = {0, 0};
         },
         noBytes, "The header counts analog values in each frame, but ANALOG:USED no channel"},
        {"values per frame not per channel", [](CC3dBuilder& c) { c.m_nAnalogPerFrame = 5; }, noBytes,
         "The header's 5 analog values per frame are no multiple of the 2 channels"},
        {"POINT:USED disagrees",
         [](CC3dBuilder& c) {
             c.Find(2, "USED")->m_data = {3, 0};
         },
         noBytes, "POINT:USED disagrees with the header's 0 points"},
        {"last frame before first", [](CC3dBuilder& c) { c.m_nFirstFrame = 5, c.m_nLastFrame = 2; }, noBytes,
         "The header's last frame 2 comes before its first 5"},
        {"data inside the parameters", [](CC3dBuilder& c) { c.m_nDataStart = 2; }, noBytes,
         "The data section starts in block 2, before the end of the parameter section"},
        {"one byte short", [](CC3dBuilder& c) { c.m_data.pop_back(); }, noBytes,
         "The file ends inside its data section: 3 frames of 16 bytes do not fit in the 47 bytes after block "
         "2"},
        {"65535 frames claimed", [](CC3dBuilder& c) { c.m_nLastFrame = 65535; }, noBytes,
         "The file ends inside its data section: 65535 frames of 16 bytes do not fit in the 48 bytes after "
         "block 2"},
        {"a scale short",
         [](CC3dBuilder& c) { c.Find(1, "SCALE")->m_data.resize(4), c.Find(1, "SCALE")->m_dims = {1}; },
         noBytes, "ANALOG:SCALE holds fewer values than the 2 channels"},
        {"no offsets", [](CC3dBuilder& c) { c.Find(1, "OFFSET")->m_strName = "OFFSETS"; }, noBytes,
         "ANALOG:OFFSET is missing"},
        {"rate zero",
         [](CC3dBuilder& c) {
             c.Find(1, "RATE")->m_data = {0, 0, 0, 0};
         },
         noBytes, "The analog sample rate is not a positive number"},
        {"an event without time",
         [](CC3dBuilder& c) {
             c.Find(4, "TIMES")->m_dims = {2, 1};
         },
         noBytes, "EVENT:TIMES holds no time for every one of the 2 events"},
    };
    for (const SDamage& c : cases) {
        CC3dBuilder builder =
            CC3dBuilder::Calibrated({"V", "V"}, 100, 2, std::vector<float>(12, 1.0f),
                                    {{"Left", "Foot Strike", "", 0, 1}, {"Left", "Foot Off", "", 0, 1.25f}});
        c.m_change(builder);
        Bytes bytes = builder.Build();
        c.m_changeBytes(bytes);
        EXPECT_EQ(Read(bytes).m_strError, c.m_strError) << c.m_pszName;
    }
}

TEST(C3dReader, EveryCutOfAFileIsRefused)
{
    const Bytes bytes =
        CC3dBuilder::Calibrated({"V"}, 50, 1, {1, 2, 3, 4, 5}, {{"", "Start", "", 0, 0}}).Build();
    ASSERT_EQ(Read(bytes).m_strError, "");
    for (std::size_t n = 0; n < bytes.size(); ++n)
        EXPECT_NE(Read(Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n))).m_strError, "")
            << n;
}

TEST(C3dReader, AFailingDiskGivesItsReasonAtEveryRead)
{
    const Bytes bytes =
        CC3dBuilder::Calibrated({"V", "%"}, 100, 2, std::vector<float>(400, 0.5f), {}).Build();
    CMemFileSystem memory;
    memory.AddFile("/t.c3d", bytes);
    int nReads = 0;
    {
        CFaultFileSystem faults(memory);
        ASSERT_EQ(ReadFile(*faults.OpenRead("/t.c3d"), 64).m_strError, "");
        nReads = faults.Count(CFaultFileSystem::EOp::Read);
    }
    ASSERT_GT(nReads, 10);
    for (int n = 1; n <= nReads; ++n) {
        CFaultFileSystem faults(memory);
        faults.FailAt(CFaultFileSystem::EOp::Read, n);
        EXPECT_EQ(ReadFile(*faults.OpenRead("/t.c3d"), 64).m_strError,
                  std::string("Could not read the file: ") + CFaultFileSystem::kReadReason)
            << n;
    }
}

} // namespace
} // namespace tarvek::test
