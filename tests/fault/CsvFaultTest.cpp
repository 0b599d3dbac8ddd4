// Every operation of the file layer that a CSV export makes, failed in turn on the real
// disk: each failure is recorded and told as it should be, and the folder is left as it
// was, older CSV files included.

#include "csv/CCsvExportJob.h"
#include "engine/CConversionJob.h"
#include "tests/support/CC3dBuilder.h"
#include "tests/support/CFaultFileSystem.h"
#include "tests/support/CRecordingHost.h"
#include "tests/support/CScratchDir.h"
#include "tests/support/CWdqBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace tarvek::test {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Texts = std::vector<std::string>;
using EOp = CFaultFileSystem::EOp;

// 50000 frames of 2 points and 4 channels x 2 samples, with events: frames read in several
// chunks, three files written in many pieces.
Bytes Trial()
{
    // Per frame, 2 points of 4 floats and 4 channels of 2 samples make the 16 floats the loop
    // writes: 50000 × 16 in all, each from -100 to about 261.
    CC3dBuilder builder =
        CC3dBuilder::Calibrated({"V", "V", "mV", "N"}, 1000, 2, {}, {{"Left", "RHS", "", 0, 1.5f}});
    builder.m_nPoints = 2;
    builder.m_nLastFrame = 50000;
    builder.Find(2, "USED")->m_data = {2, 0};
    builder.AddStrings(2, "LABELS", {"LASI", "RASI"});
    for (std::uint32_t k = 0; k < 50000 * 16; ++k)
        CC3dBuilder::PutFloat(builder.m_data, static_cast<float>(k % 977) * 0.37f - 100);
    return builder.Build();
}

// The three files one export writes, in the order the test takes them to be created and renamed.
const Texts kNames = {"trial.csv", "trial.points.csv", "trial.events.csv"};

Texts Sorted(Texts texts)
{
    std::sort(texts.begin(), texts.end());
    return texts;
}

class CsvFault : public ::testing::TestWithParam<EOp> {
protected:
    // Members are built in declared order, m_source and m_dir before the paths, so the recording
    // can be written into the folder here.
    CsvFault() : m_strSource(m_dir.Write("trial.c3d", m_source)), m_strTarget(m_dir.Path("trial.csv")) {}

    // Expects exactly one record per export and returns its result.
    std::string Export(CFaultFileSystem& faults, CRecordingHost& host)
    {
        host.m_records.m_bBatchMode = true;
        CCsvExportJob(host, faults).Export(m_strSource, m_strTarget);
        EXPECT_EQ(host.m_records.m_records.size(), 1u);
        return host.m_records.m_records.back().m_strResult;
    }

    // The messages of a failure of this kind; strFile is the CSV file it befell.
    Texts FailureMessages(EOp eOp, const std::string& strFile) const
    {
        // The first message tells the failure; CSV-side failures add the export result, and a read
        // failure adds the open failure after the read error.
        switch (eOp) {
        case EOp::Open:
            return {"Could not open file " + m_strSource};
        case EOp::Read:
            return {"Could not read file " + m_strSource +
                        ": Could not read the file: " + CFaultFileSystem::kReadReason,
                    "Could not open file " + m_strSource};
        case EOp::CreateTemp:
            return {"Could not open file to write: " + strFile, kResultCouldNotExport};
        case EOp::Write:
            return {"Could not write file " + strFile + ": " + CFaultFileSystem::kWriteReason,
                    kResultCouldNotExport};
        // Replace, the remaining kind in this suite, fails with the rename reason.
        default:
            return {"Could not write file " + strFile + ": " + CFaultFileSystem::kReplaceReason,
                    kResultCouldNotExport};
        }
    }

    const Bytes m_source = Trial();
    CScratchDir m_dir;
    std::string m_strSource;
    std::string m_strTarget;
};

TEST_P(CsvFault, EachOperationFailsCleanly)
{
    const EOp eOp = GetParam();
    // A clean export through an unfaulted counter gives the reference bytes and how many
    // operations of this kind one export makes.
    CFaultFileSystem counter(GetDiskFileSystem());
    CRecordingHost cleanHost;
    ASSERT_EQ(Export(counter, cleanHost), kResultExported);
    std::map<std::string, Bytes> exported;
    for (const std::string& strName : kNames)
        exported[strName] = CScratchDir::Read(m_dir.Path(strName));
    const int nOps = counter.Count(eOp);
    ASSERT_GT(nOps, 0);
    // Reads and writes must come in chunks, so each should be hit more than ten times.
    if (eOp == EOp::Read || eOp == EOp::Write) {
        EXPECT_GT(nOps, 10);
    }

    for (int n = 1; n <= nOps; ++n) {
        SCOPED_TRACE("failing operation " + std::to_string(n) + " of " + std::to_string(nOps));
        // Every round starts with all three targets holding old bytes, so any change shows.
        for (const std::string& strName : kNames)
            m_dir.Write(strName, {'o', 'l', 'd'});
        CFaultFileSystem faults(GetDiskFileSystem());
        faults.FailAt(eOp, n);
        CRecordingHost host;
        const std::string strResult = Export(faults, host);
        ASSERT_TRUE(faults.HasFailed());
        // Which file failed: a write error names it; the files created and renamed in order.
        std::size_t nFile = 0;
        // One temporary file is created and one renamed per CSV: the nth create or rename belongs
        // to kNames[n - 1].
        if (eOp == EOp::CreateTemp || eOp == EOp::Replace)
            nFile = static_cast<std::size_t>(n - 1);
        else if (eOp == EOp::Write && !host.m_messages.empty()) {
            // A write error names its file followed by a colon, and the path of trial.csv plus ':'
            // does not occur in a message about trial.points.csv, so only the right index is
            // taken.
            for (std::size_t i = 0; i < kNames.size(); ++i)
                if (host.m_messages[0].first.find(m_dir.Path(kNames[i]) + ":") != std::string::npos)
                    nFile = i;
        }
        // Open and read failures concern the C3D source, so nFile stays 0 and their messages name
        // no CSV.
        const bool bRead = eOp == EOp::Open || eOp == EOp::Read;
        EXPECT_EQ(strResult, bRead ? kResultCouldNotOpen : kResultCouldNotExport);
        EXPECT_EQ(host.MessageTexts(), FailureMessages(eOp, m_dir.Path(kNames[nFile])));
        // No temporary file is left behind, and no target is removed.
        EXPECT_EQ(Sorted(m_dir.List()),
                  Sorted({"trial.c3d", "trial.csv", "trial.points.csv", "trial.events.csv"}));
        // A rename fails only after those before it: they are in place, the others as they were.
        const Bytes old = {'o', 'l', 'd'};
        // Only a failed rename leaves new files, those renamed before it; any other failure must
        // leave all three old, so no target is replaced before every file is written.
        for (std::size_t i = 0; i < kNames.size(); ++i)
            EXPECT_EQ(CScratchDir::Read(m_dir.Path(kNames[i])),
                      eOp == EOp::Replace && i < nFile ? exported[kNames[i]] : old)
                << kNames[i];
    }

    // A last export with no fault must give the reference bytes again.
    CFaultFileSystem again(GetDiskFileSystem());
    CRecordingHost host;
    EXPECT_EQ(Export(again, host), kResultExported);
    for (const std::string& strName : kNames)
        EXPECT_EQ(CScratchDir::Read(m_dir.Path(strName)), exported[strName]);
}

// The names are indexed by the enum's integer value.
std::string OperationName(const ::testing::TestParamInfo<EOp>& info)
{
    static const char* const names[] = {"open", "read", "create", "write", "rename"};
    return names[static_cast<int>(info.param)];
}

// One test instance per kind of failing operation.
INSTANTIATE_TEST_SUITE_P(Disk, CsvFault,
                         ::testing::Values(EOp::Open, EOp::Read, EOp::CreateTemp, EOp::Write, EOp::Replace),
                         OperationName);

// A recording is read by the converter's own code, then its samples chunk by chunk.
TEST(CsvFaultOfARecording, EachReadFailsCleanly)
{
    // 8 channels of 200000 samples, enough for more than ten chunked reads.
    CWdqBuilder builder;
    builder.m_nHeaderSize = 2000;
    builder.m_nChannelByte = 8;
    builder.m_words.resize(8 * 200000);
    for (std::size_t k = 0; k < builder.m_words.size(); ++k)
        builder.m_words[k] = static_cast<std::uint16_t>(k * 40503u);
    CScratchDir dir;
    const std::string strSource = dir.Write("trial.wdq", builder.Build());
    // Returns an empty result unless exactly one record was made, so a missing or doubled record
    // fails the comparison.
    const auto Export = [&](CFaultFileSystem& faults, CRecordingHost& host) {
        host.m_records.m_bBatchMode = true;
        CCsvExportJob(host, faults).Export(strSource, dir.Path("trial.csv"));
        return host.m_records.m_records.size() == 1 ? host.m_records.m_records[0].m_strResult : "";
    };
    CFaultFileSystem counter(GetDiskFileSystem());
    CRecordingHost cleanHost;
    ASSERT_EQ(Export(counter, cleanHost), kResultExported);
    // The clean CSV is removed so each failing run starts from a folder holding only the
    // recording.
    std::filesystem::remove(dir.Path("trial.csv"));
    const int nReads = counter.Count(EOp::Read);
    EXPECT_GT(nReads, 10);
    for (int n = 1; n <= nReads; ++n) {
        SCOPED_TRACE("failing read " + std::to_string(n) + " of " + std::to_string(nReads));
        CFaultFileSystem faults(GetDiskFileSystem());
        faults.FailAt(EOp::Read, n);
        CRecordingHost host;
        EXPECT_EQ(Export(faults, host), kResultCouldNotOpen);
        // Unlike the C3D case, the read error carries no inner text before the reason.
        EXPECT_EQ(host.MessageTexts(),
                  (Texts{"Could not read file " + strSource + ": " + CFaultFileSystem::kReadReason,
                         "Could not open file " + strSource}));
        // A failed read leaves nothing but the recording: no CSV and no temporary file.
        EXPECT_EQ(dir.List(), Texts{"trial.wdq"});
    }
}

} // namespace
} // namespace tarvek::test
