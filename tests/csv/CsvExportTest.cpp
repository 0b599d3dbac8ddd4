// CSV files of recordings and C3D files against files worked out by hand: values, times,
// labels, units, points and events, for every processor type and storage; the failures
// and an abandoned export leave nothing behind.

#include "c3d/CC3dHeaderBlock.h"
#include "csv/CCsvExportJob.h"
#include "engine/CConversionJob.h"
#include "engine/CMemFileSystem.h"
#include "tests/support/CC3dBuilder.h"
#include "tests/support/CDecimalCommaLocale.h"
#include "tests/support/CRecordingHost.h"
#include "tests/support/CScratchDir.h"
#include "tests/support/CWdqBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>

namespace tarvek::test {
namespace {

using Texts = std::vector<std::string>;
using Files = std::map<std::string, std::string>;

// Exports strSource of fileSystem to /out/trial.csv and returns every file of /out.
Files Export(CMemFileSystem& fileSystem, const std::string& strSource, CRecordingHost& host)
{
    host.m_records.m_bBatchMode = true;
    CCsvExportJob(host, fileSystem).Export(strSource, "/out/trial.csv");
    Files files;
    for (const std::string& strPath : fileSystem.List()) {
        if (strPath.rfind("/out/", 0) != 0)
            continue;
        const auto bytes = fileSystem.GetFile(strPath);
        files[strPath.substr(5)] = bytes ? std::string(bytes->begin(), bytes->end()) : "(special)";
    }
    return files;
}

Files Export(const std::string& strSource, const std::vector<std::uint8_t>& bytes, CRecordingHost& host)
{
    CMemFileSystem fileSystem;
    fileSystem.AddFile(strSource, bytes);
    return Export(fileSystem, strSource, host);
}

// Two channels at 250 per second, 5 instants (one frame of 5): m x counts + b with m, b =
// 0.5, 1 and 0.25, -2, the counts being the words shifted right by 2. Markers at instants 1
// (with a comment that holds a comma) and 3 (without).
CWdqBuilder TwoChannels()
{
    CWdqBuilder builder;
    builder.m_nHeaderSize = 2000;
    builder.m_nChannelByte = 2;
    builder.m_fInterval = 0.004;
    builder.m_calibration = {{0.5, 1.0}, {0.25, -2.0}};
    builder.m_units = {"mV", ""};
    // Counts 4, -1; -2, 0; 0, 3; 10, -8192; 8191, 1; the low bits are not data.
    builder.m_words = {0x0013, 0xFFFC, 0xFFF8, 0x0002, 0x0000, 0x000C, 0x0028, 0x8000, 0x7FFF, 0x0004};
    builder.SetAnnotations({"Left Quad", "Right Quad"});
    const std::int32_t nComment = builder.AddComment("heel, strike");
    builder.AddEventLongs({1, 1111, nComment, 3, 2222});
    return builder;
}

const char* const kTwoChannels = "time,CH001,CH002\n"
                                 "s,mV,V\n"
                                 "0,3,-2.25\n"
                                 "0.004,0,-2\n"
                                 "0.008,1,-1.25\n"
                                 "0.012,6,-2050\n"
                                 "0.016,4096.5,-1.75\n";
const char* const kTwoChannelEvents = "time,label,description\n"
                                      "0.004,\"heel, strike\",\"heel, strike\"\n"
                                      "0.012,Event,\n";

TEST(CsvExport, ARecordingGivesItsCalibratedValuesUnitsAndMarkers)
{
    CRecordingHost host;
    const Files files = Export("/in/trial.wdq", TwoChannels().Build(), host);
    EXPECT_EQ(host.m_records.m_records.back().m_strResult, kResultExported);
    EXPECT_EQ(host.m_records.m_records.back().m_strTarget, "/out/trial.csv");
    EXPECT_TRUE(host.m_messages.empty());
    EXPECT_TRUE(host.m_warnings.empty());
    EXPECT_EQ(files, (Files{{"trial.csv", kTwoChannels}, {"trial.events.csv", kTwoChannelEvents}}));
}

// printf would write "0,004" and "4096,5" under this locale, and the desktop program runs
// under the user's.
TEST(CsvExport, TheFilesAreTheSameUnderALocaleWithADecimalComma)
{
    const CDecimalCommaLocale locale;
    if (!locale.IsSet())
        GTEST_SKIP() << locale.Why();
    char szPrinted[16];
    std::snprintf(szPrinted, sizeof szPrinted, "%g", 4096.5);
    if (std::string(szPrinted) != "4096,5")
        GTEST_SKIP() << "printf writes " << szPrinted << " under the locale: it ignores it here";
    CRecordingHost host;
    const Files files = Export("/in/trial.wdq", TwoChannels().Build(), host);
    EXPECT_EQ(files, (Files{{"trial.csv", kTwoChannels}, {"trial.events.csv", kTwoChannelEvents}}));
}

TEST(CsvExport, HiResSamplesKeepTheirLowBitsAndAUnitTagItsSpelling)
{
    CWdqBuilder builder;
    builder.m_nHeaderSize = 200;
    builder.m_nChannelByte = 1;
    builder.m_fInterval = 0.01;
    builder.m_nFormat = 0x0002;
    builder.m_calibration = {{0.5, 100.0}};
    builder.m_units = {"\xF8"
                       "C"};
    builder.m_words = {0x0001, 0xFFFF, 0x8000, 0x7FFF};
    CRecordingHost host;
    const Files files = Export("/in/trial.wdq", builder.Build(), host);
    // 0.5 x (word x 0.25) + 100.
    EXPECT_EQ(files, (Files{{"trial.csv", "time,CH001\n"
                                          "s,degC\n"
                                          "0,100.125\n"
                                          "0.01,99.875\n"
                                          "0.02,-3996\n"
                                          "0.03,4195.875\n"}}));
}

// Two frames at 50 per second, the first numbered 11, each with two points and two samples
// of one channel: the same trial in the processor's form and storage given.
CC3dBuilder Trial(std::uint8_t nProcessor, bool bFloats)
{
    CC3dBuilder builder;
    builder.m_nProcessor = nProcessor;
    builder.m_nPoints = 2;
    builder.m_nAnalogPerFrame = 2;
    builder.m_nFirstFrame = 11;
    builder.m_nLastFrame = 12;
    builder.m_fScale = bFloats ? -0.5f : 0.5f;
    builder.m_fFrameRate = 50;
    builder.AddGroup("POINT", -1);
    builder.AddGroup("ANALOG", -2);
    builder.AddGroup("EVENT", -3);
    builder.AddInt16s(1, "USED", {2});
    builder.AddFloats(1, "SCALE", {builder.m_fScale});
    builder.AddFloats(1, "RATE", {50});
    builder.AddStrings(1, "LABELS", {"LASI", "R,ASI"});
    builder.AddStrings(1, "UNITS", {"mm"});
    builder.AddInt16s(2, "USED", {1});
    builder.AddStrings(2, "LABELS", {"Force \"Fz\""});
    builder.AddStrings(2, "UNITS", {"N"});
    builder.AddFloats(2, "SCALE", {0.25f});
    builder.AddInt16s(2, "OFFSET", {2});
    builder.AddFloats(2, "GEN_SCALE", {2});
    builder.AddFloats(2, "RATE", {100});
    builder.AddInt16s(3, "USED", {2});
    builder.AddStrings(3, "LABELS", {"Foot Strike", "Toe Off"});
    builder.AddStrings(3, "DESCRIPTIONS", {"heel down", "two\nlines"});
    builder.AddStrings(3, "CONTEXTS", {"Left", "Right"});
    // From frame 1 of the trial: 0.22 and 0.23 s are 0.02 and 0.03 s after frame 11.
    builder.AddFloats(3, "TIMES", {0, 0.22f, 0, 0.23f}, {2, 2});
    // Per frame: X, Y, Z and the residual word of each point, then the analog samples.
    // LASI is invalid in the second frame. Integer files scale the points by 0.5.
    const std::vector<float> stored = {10, 20, 30, 258, -2, 0, 4, 0, 12, 1, //
                                       12, 22, 32, -1,  -4, 1, 5, 3, 2,  -8};
    for (std::size_t i = 0; i < stored.size(); ++i) {
        const bool bPoint = i % 10 < 8 && i % 10 % 4 != 3;
        if (bFloats)
            CC3dBuilder::PutFloat(builder.m_data, bPoint ? stored[i] * 0.5f : stored[i]);
        else
            CC3dBuilder::PutU16(builder.m_data, static_cast<std::uint16_t>(static_cast<int>(stored[i])));
    }
    return builder;
}

// (stored - 2) x 0.25 x 2 for the channel; the events on the time base of the first frame.
const Files kTrial = {
    {"trial.csv", "time,\"Force \"\"Fz\"\"\"\n"
                  "s,N\n"
                  "0,5\n"
                  "0.01,-0.5\n"
                  "0.02,0\n"
                  "0.03,-5\n"},
    {"trial.points.csv", "time,LASI.X,LASI.Y,LASI.Z,\"R,ASI.X\",\"R,ASI.Y\",\"R,ASI.Z\"\n"
                         "s,mm,mm,mm,mm,mm,mm\n"
                         "0,5,10,15,-1,0,2\n"
                         "0.02,,,,-2,0.5,2.5\n"},
    {"trial.events.csv", "time,label,description\n"
                         "0.02,Foot Strike,heel down\n"
                         "0.03,Toe Off,\"two\nlines\"\n"},
};

TEST(CsvExport, TheSameTrialGivesTheSameFilesFromEveryProcessorAndStorage)
{
    for (const std::uint8_t nProcessor : {CC3dBuilder::kIntel, CC3dBuilder::kDec, CC3dBuilder::kMips}) {
        for (const bool bFloats : {false, true}) {
            SCOPED_TRACE("processor " + std::to_string(nProcessor) + (bFloats ? ", floats" : ", integers"));
            CRecordingHost host;
            EXPECT_EQ(Export("/in/trial.C3D", Trial(nProcessor, bFloats).Build(), host), kTrial);
            EXPECT_EQ(host.m_records.m_records.back().m_strResult, kResultExported);
            EXPECT_TRUE(host.m_warnings.empty());
        }
    }
}

// The public sample trial in its six forms: integer files are written from their stored
// words, float files from the values the reader computes, and all give the same channels;
// the integer forms' points agree to the step of their scale.
TEST(CsvExport, TheSixFormsOfTheSampleTrialGiveTheSameChannels)
{
    std::map<std::string, Files> files;
    for (const char* pszForm : {"pc_int", "pc_real", "dec_int", "dec_real", "sgi_int", "sgi_real"}) {
        CRecordingHost host;
        const std::string strPath = std::string(TARVEK_TEST_DATA) + "/c3d-samples/" + pszForm + ".c3d";
        files[pszForm] = Export("/in/" + std::string(pszForm) + ".c3d", CScratchDir::Read(strPath), host);
        ASSERT_EQ(host.m_records.m_records.back().m_strResult, kResultExported) << pszForm;
    }
    const std::string& strChannels = files["pc_int"].at("trial.csv");
    EXPECT_EQ(strChannels.substr(0, strChannels.find('\n', strChannels.find('\n') + 1)),
              "time,FX1,FY1,FZ1,MX1,MY1,MZ1,CH7,CH8,FX2,FY2,FZ2,MX2,MY2,MZ2,CH15,CH16\n"
              "s,nt,nt,nt,ntmm,ntmm,ntmm,d.u.,d.u.,nt,nt,nt,ntmm,ntmm,ntmm,d.u.,d.u.");
    // 89 frames of 4 samples, and the two header lines.
    EXPECT_EQ(std::count(strChannels.begin(), strChannels.end(), '\n'), 2 + 89 * 4);
    for (const auto& [strForm, formFiles] : files)
        EXPECT_EQ(formFiles.at("trial.csv"), strChannels) << strForm;
    EXPECT_EQ(files["sgi_int"].at("trial.points.csv"), files["pc_int"].at("trial.points.csv"));
    EXPECT_EQ(files["dec_real"].at("trial.points.csv"), files["pc_real"].at("trial.points.csv"));
    EXPECT_EQ(files["sgi_real"].at("trial.points.csv"), files["pc_real"].at("trial.points.csv"));
}

// 60 channels, each of an offset and scale of its own, more than the cell tables of an
// integer file hold: stored as integers or as floats, the same values.
TEST(CsvExport, IntegerAndFloatStorageGiveTheSameValuesOnEveryChannel)
{
    Files both[2];
    for (const bool bFloats : {false, true}) {
        CC3dBuilder builder;
        builder.m_nAnalogPerFrame = 60;
        builder.m_nLastFrame = 200;
        builder.m_fScale = bFloats ? -1.0f : 1.0f;
        builder.AddGroup("POINT", -1);
        builder.AddGroup("ANALOG", -2);
        builder.AddInt16s(1, "USED", {0});
        builder.AddFloats(1, "RATE", {100});
        builder.AddInt16s(2, "USED", {60});
        std::vector<float> scales;
        std::vector<int> offsets;
        for (int c = 0; c < 60; ++c) {
            scales.push_back(0.001f * static_cast<float>(c + 1) - 0.03f);
            offsets.push_back(c * 100 - 3000);
        }
        builder.AddFloats(2, "SCALE", scales);
        builder.AddInt16s(2, "OFFSET", offsets);
        builder.AddFloats(2, "RATE", {100});
        for (std::uint32_t k = 0; k < 200 * 60; ++k) {
            const auto nStored = static_cast<std::int16_t>(k * 2654435761u >> 16);
            if (bFloats)
                CC3dBuilder::PutFloat(builder.m_data, nStored);
            else
                CC3dBuilder::PutU16(builder.m_data, static_cast<std::uint16_t>(nStored));
        }
        CRecordingHost host;
        both[bFloats ? 1 : 0] = Export("/in/trial.c3d", builder.Build(), host);
        EXPECT_EQ(host.MessageTexts(), Texts{});
    }
    EXPECT_EQ(both[0].size(), 1u);
    EXPECT_EQ(both[0], both[1]);
}

TEST(CsvExport, TheHeaderEventsStandInForAMissingEventGroupAndNothingMissingIsWritten)
{
    CC3dBuilder builder = CC3dBuilder::Calibrated({"V"}, 100, 1, {1.5f, -2.0f}, {});
    builder.m_records.erase(std::remove_if(builder.m_records.begin(), builder.m_records.end(),
                                           [](const CC3dBuilder::SRecord& record) {
                                               return record.m_nId == 4 || record.m_nId == -4;
                                           }),
                            builder.m_records.end());
    builder.m_nEventKey = CC3dHeaderBlock::kKey;
    builder.m_headerEvents = {{"RHS", 0.01f, 0}, {"LTO", 0.02f, 1}};
    CRecordingHost host;
    EXPECT_EQ(Export("/in/trial.c3d", builder.Build(), host),
              (Files{{"trial.csv", "time,CH001\ns,V\n0,1.5\n0.01,-2\n"},
                     {"trial.events.csv", "time,label,description\n0.01,RHS,\n0.02,LTO,\n"}}));

    builder.m_headerEvents.clear();
    CRecordingHost quiet;
    EXPECT_EQ(Export("/in/trial.c3d", builder.Build(), quiet),
              (Files{{"trial.csv", "time,CH001\ns,V\n0,1.5\n0.01,-2\n"}}));
}

// Exports a recording and its calibrated conversion; both must give the same files.
Files ExportBoth(const CWdqBuilder& builder, CRecordingHost& host, Files& fromConversion)
{
    CMemFileSystem fileSystem;
    fileSystem.AddFile("/in/trial.wdq", builder.Build());
    host.m_records.m_bBatchMode = true;
    CConversionJob conversion(host, fileSystem);
    conversion.m_bCalibrated = true;
    conversion.OnOpenDocument("/in/trial.wdq", "/in/calibrated.c3d");
    const Files fromRecording = Export(fileSystem, "/in/trial.wdq", host);
    fromConversion = Export(fileSystem, "/in/calibrated.c3d", host);
    return fromRecording;
}

// The CSV of a recording is that of its calibrated conversion: the same values, computed
// by the same code, through chunks of the sample stream and of the frames.
TEST(CsvExport, ARecordingGivesWhatItsCalibratedConversionGives)
{
    CWdqBuilder builder;
    builder.m_nHeaderSize = 2000;
    builder.m_nChannelByte = 4;
    builder.m_fInterval = 0.001;
    builder.m_calibration = {{10.0 / 8192, 0}, {0.001, 0.5}, {-3.3, 7}, {1e-5, -1e-3}};
    builder.m_units = {"mV", "N", "", "deg"};
    builder.m_words.resize(4 * 200000);
    for (std::size_t k = 0; k < builder.m_words.size(); ++k)
        builder.m_words[k] = static_cast<std::uint16_t>(k * 2654435761u >> 13);
    const std::int32_t nComment = builder.AddComment("go");
    builder.AddEventLongs({1234, 1, nComment, 150000, 2});
    CRecordingHost host;
    Files fromConversion;
    const Files fromRecording = ExportBoth(builder, host, fromConversion);
    EXPECT_EQ(fromRecording.size(), 2u);
    EXPECT_EQ(fromRecording, fromConversion);
    EXPECT_GT(fromRecording.at("trial.csv").size(), 4u << 20);
    EXPECT_EQ(fromRecording.at("trial.events.csv"), "time,label,description\n1.234,go,go\n150,Event,\n");
    EXPECT_TRUE(host.m_messages.empty());
}

// HiRes channels each of a calibration of its own: more than the cell tables hold, so
// that the last channels are written value by value.
TEST(CsvExport, ChannelsBeyondTheCellTablesGiveTheSameValues)
{
    CWdqBuilder builder;
    builder.m_nHeaderSize = 5000;
    builder.m_nChannelByte = 100;
    builder.m_nFormat = 0x0002;
    builder.m_fInterval = 0.01;
    for (int c = 0; c < 100; ++c)
        builder.m_calibration.push_back({0.001 * (c + 1), c - 50.0});
    builder.m_words.resize(100 * 50);
    for (std::size_t k = 0; k < builder.m_words.size(); ++k)
        builder.m_words[k] = static_cast<std::uint16_t>(k * 2654435761u >> 11);
    CRecordingHost host;
    Files fromConversion;
    const Files fromRecording = ExportBoth(builder, host, fromConversion);
    EXPECT_EQ(fromRecording.size(), 1u);
    EXPECT_EQ(fromRecording, fromConversion);
    EXPECT_EQ(host.MessageTexts(), Texts{});
}

TEST(CsvExport, FailuresAreRecordedWithTheirReasonsAndWriteNothing)
{
    CWdqBuilder packed = TwoChannels();
    packed.m_nFormat = 1 << 14;
    CC3dBuilder cut = Trial(CC3dBuilder::kIntel, false);
    cut.m_records.resize(4);
    const struct {
        const char* pszWhat;
        std::string strSource;
        std::vector<std::uint8_t> bytes;
        const char* pszResult;
        Texts messages;
    } cases[] = {
        {"a packed recording",
         "/in/trial.wdq",
         packed.Build(),
         kResultCouldNotOpen,
         {"Packed recordings cannot be converted", "Could not open file /in/trial.wdq"}},
        {"a C3D file that is not one",
         "/in/trial.c3d",
         std::vector<std::uint8_t>(600, 7),
         kResultCouldNotOpen,
         {"Could not read file /in/trial.c3d: The file is not a C3D file: its first block lacks the key 0x50",
          "Could not open file /in/trial.c3d"}},
        {"a recording named .c3d",
         "/in/trial.c3d",
         TwoChannels().Build(),
         kResultCouldNotOpen,
         {"Could not read file /in/trial.c3d: The file is not a C3D file: its first block lacks the key 0x50",
          "Could not open file /in/trial.c3d"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        CRecordingHost host;
        EXPECT_EQ(Export(c.strSource, c.bytes, host), Files{});
        ASSERT_EQ(host.m_records.m_records.size(), 1u);
        EXPECT_EQ(host.m_records.m_records[0].m_strResult, c.pszResult);
        EXPECT_EQ(host.MessageTexts(), c.messages);
    }
}

TEST(CsvExport, ATargetOfAnotherSourceOrTheSourceItselfIsRefused)
{
    CMemFileSystem fileSystem;
    fileSystem.AddFile("/in/trial.wdq", TwoChannels().Build());
    fileSystem.AddFile("/in/trial.c3d", Trial(CC3dBuilder::kIntel, true).Build());
    CTargetClaims claims(fileSystem);
    CRecordingHost host;
    CCsvExportJob job(host, fileSystem);
    job.m_pClaims = &claims;
    EXPECT_TRUE(job.Export("/in/trial.wdq", "/out/trial.csv"));
    EXPECT_EQ(job.m_written, (Texts{"/out/trial.csv", "/out/trial.events.csv"}));
    EXPECT_FALSE(job.Export("/in/trial.c3d", "/out/trial.csv"));
    EXPECT_TRUE(job.m_written.empty());
    EXPECT_FALSE(job.Export("/in/trial.wdq", "/in/trial.wdq"));
    EXPECT_FALSE(job.Export("/in/gone.c3d", "/out/gone.csv"));
    EXPECT_EQ(host.MessageTexts(),
              (Texts{"The target file was already written from another source: /in/trial.wdq",
                     "Could not export to CSV file", "The target file is the source file",
                     "Could not export to CSV file", "The selected file could not be found"}));
    ASSERT_EQ(host.m_records.m_records.size(), 4u);
    EXPECT_EQ(host.m_records.m_records[1].m_strResult, kResultCouldNotExport);
    EXPECT_EQ(host.m_records.m_records[3].m_strResult, kResultNotFound);
    EXPECT_EQ(fileSystem.List(),
              (Texts{"/in/trial.c3d", "/in/trial.wdq", "/out/trial.csv", "/out/trial.events.csv"}));
}

// Abandons the export at its second report of progress.
class CCancellingHost : public CRecordingHost {
public:
    bool OnProgress(std::uint64_t, std::uint64_t) override { return ++m_nReports < 2; }
    int m_nReports = 0;
};

TEST(CsvExport, AnAbandonedExportRecordsNothingAndLeavesTheOldFiles)
{
    for (const char* pszSource : {"/in/trial.wdq", "/in/trial.c3d"}) {
        CMemFileSystem fileSystem;
        fileSystem.AddFile("/in/trial.wdq", TwoChannels().Build());
        fileSystem.AddFile("/in/trial.c3d", Trial(CC3dBuilder::kIntel, false).Build());
        fileSystem.AddFile("/out/trial.csv", {'o', 'l', 'd'});
        CCancellingHost host;
        EXPECT_EQ(Export(fileSystem, pszSource, host), (Files{{"trial.csv", "old"}})) << pszSource;
        EXPECT_TRUE(host.m_records.m_records.empty());
        EXPECT_EQ(host.m_nReports, 2);
    }
}

} // namespace
} // namespace tarvek::test
