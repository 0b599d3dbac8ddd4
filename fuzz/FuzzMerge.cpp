// libFuzzer target: any bytes, taken as a trial, get a small recording merged into them in
// memory, by each way of placing it. A merge that succeeds must give a file that the
// library's reader opens with no warning but those of the trial's own parameters (which
// are copied as they are), with the trial's frames, points and stored
// samples as they were and the recording's channels after them; one that fails must say
// why and leave nothing behind. Anything else aborts, and libFuzzer keeps the input.

#include "c3d/CC3dReader.h"
#include "engine/CJobHost.h"
#include "engine/CMemFileSystem.h"
#include "merge/CMergeJob.h"
#include "tests/support/CWdqBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace tarvek;

namespace {

const std::string kTrial = "/data/trial.c3d";
const std::string kRecording = "/data/rec.wdq";
const std::string kTarget = "/out/rec.c3d";

void Require(bool bHolds, const std::string& strWhat)
{
    if (bHolds)
        return;
    std::fprintf(stderr, "broken: %s\n", strWhat.c_str());
    std::abort();
}

// Counts message boxes and keeps the result of the last record. Its batch mode is fixed to true,
// and every other callback does nothing.
class CQuietHost : public CJobHost {
public:
    void ShowMessage(const std::string&, EMessageIcon) override { ++m_nMessages; }
    void ShowWarning(const std::string&) override {}
    void BeginWaitCursor() override {}
    void EndWaitCursor() override {}
    int ExitInstance() override { return 0; }
    void UpdateAllViews() override {}
    bool IsBatchMode() const override { return true; }
    void AddRecord(const std::string&, const std::string&, const std::string& strResult) override
    {
        m_strResult = strResult;
    }
    int m_nMessages = 0;
    std::string m_strResult;
};

// Two channels at 500 per second with a pulse in the second, and a marker.
std::vector<std::uint8_t> MakeRecording(double fInterval)
{
    // 400 instants of two channels after a 2000-byte header. The first channel ramps by 37 counts,
    // and the second is 0 until instant 124, then 3000. Each value is shifted left two bits into
    // its word.
    test::CWdqBuilder builder;
    builder.m_nHeaderSize = 2000;
    builder.m_nChannelByte = 2;
    // 0.002 s gives 500 samples per second and 0.8 s of recording; the other caller passes 0.0013.
    builder.m_fInterval = fInterval;
    builder.m_calibration = {{0.01, 0.5}, {0.001, 0}};
    for (int i = 0; i < 400; ++i) {
        builder.m_words.push_back(static_cast<std::uint16_t>((i * 37) << 2));
        builder.m_words.push_back(static_cast<std::uint16_t>((i > 123 ? 3000 : 0) << 2));
    }
    builder.SetAnnotations({"EMG", "Sync"});
    builder.AddEventLongs({50, 1, builder.AddComment("mark")});
    return builder.Build();
}

// Holds what the library's reader found in one file: an error, or the warnings, the counts and up
// to four frames of points and stored samples.
struct SRead {
    std::string m_strError;
    std::vector<std::string> m_warnings;
    std::uint64_t m_nFrames = 0;
    std::size_t m_nPoints = 0;
    std::size_t m_nChannels = 0;
    std::size_t m_nPerFrame = 0;
    CC3dFrames m_frames;
};

SRead Read(CMemFileSystem& fileSystem, const std::string& strPath)
{
    SRead read;
    const std::unique_ptr<CFile> pFile = fileSystem.OpenRead(strPath);
    CC3dReader reader(*pFile);
    read.m_strError = reader.Open();
    // Warnings and counts are filled only after Open succeeds; otherwise the error is all.
    if (!read.m_strError.empty())
        return read;
    read.m_warnings = reader.GetWarnings();
    read.m_nFrames = reader.GetFrames();
    read.m_nPoints = reader.GetData().m_nPoints;
    read.m_nChannels = reader.GetData().m_nChannels;
    read.m_nPerFrame = reader.GetData().m_nSamplesPerFrame;
    // Reads frames 0 to 4 of points and stored samples, which is enough to compare the start of
    // the trial and the merged file.
    read.m_strError =
        reader.ReadFrames(0, 4, read.m_frames, CC3dDataSection::kPoints | CC3dDataSection::kStored);
    return read;
}

bool Same(float f, float g)
{
    // Bit-equal, or both NaN.
    return std::memcmp(&f, &g, sizeof f) == 0 || (std::isnan(f) && std::isnan(g));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    // Static, so the two recordings are built once per process and reused by every input.
    static const std::vector<std::uint8_t> kEqualRate = MakeRecording(0.002);
    static const std::vector<std::uint8_t> kOtherRate = MakeRecording(0.0013);
    CAlignmentRule rule;
    std::string strError;
    // The input's size picks the alignment rule; remainder 0 keeps the default rule. Because nSize
    // % 8 < 4 picks the rate, all eight pairs of rule and rate occur.
    switch (nSize % 4) {
    case 1:
        CAlignmentRule::ParseOffset("-0.1", rule, strError);
        break;
    case 2:
        CAlignmentRule::ParseSync("Sync", rule, strError);
        break;
    case 3:
        CAlignmentRule::ParseSync("2@1.5=1", rule, strError);
        break;
    default:
        break;
    }
    CMemFileSystem fileSystem;
    fileSystem.AddFile(kTrial, std::vector<std::uint8_t>(pData, pData + nSize));
    fileSystem.AddFile(kRecording, nSize % 8 < 4 ? kEqualRate : kOtherRate);
    CQuietHost host;
    CMergeJob job(host, kTrial, fileSystem);
    job.m_rule = rule;
    const bool bMerged = job.Merge(kRecording, kTarget);
    // The order expected from List for the two input files.
    const std::vector<std::string> inputs = {kRecording, kTrial};
    if (!bMerged) {
        Require(host.m_nMessages > 0 && !host.m_strResult.empty(), "a failed merge says why");
        Require(fileSystem.List() == inputs, "a failed merge leaves nothing behind");
        return 0;
    }
    Require(host.m_strResult == kResultMerged, "the record says Merged");
    const SRead trial = Read(fileSystem, kTrial);
    const SRead merged = Read(fileSystem, kTarget);
    Require(trial.m_strError.empty(), "the trial was read");
    Require(merged.m_strError.empty(), "the merged file reads: " + merged.m_strError);
    // Each warning of the merged file must already appear for the trial, since the trial's
    // parameters are copied as they are.
    for (const std::string& strWarning : merged.m_warnings)
        Require(std::find(trial.m_warnings.begin(), trial.m_warnings.end(), strWarning) !=
                    trial.m_warnings.end(),
                "the merged file reads without a warning of its own: " + strWarning);
    Require(merged.m_nFrames == trial.m_nFrames, "the trial's frames");
    Require(merged.m_nPoints == trial.m_nPoints, "the trial's points");
    Require(merged.m_nChannels == trial.m_nChannels + 2, "the recording's channels after the trial's");
    // A trial without channels sets no analog rate, so any samples per frame is accepted then.
    Require(trial.m_nChannels == 0 || merged.m_nPerFrame == trial.m_nPerFrame, "the trial's analog rate");
    const CC3dFrames& before = trial.m_frames;
    const CC3dFrames& after = merged.m_frames;
    // Points keep their count, so the same index reaches the same value in both files.
    for (std::size_t i = 0; i < before.m_points.size(); ++i)
        Require(Same(before.m_points[i], after.m_points[i]), "point value " + std::to_string(i));
    // Stored samples are laid out by instant, channels within; the trial's channel c stays at j ×
    // channel count + c in the merged file.
    for (std::size_t j = 0; j < before.GetInstants(); ++j)
        for (std::size_t c = 0; c < trial.m_nChannels; ++c)
            Require(
                Same(before.m_stored[j * trial.m_nChannels + c], after.m_stored[j * merged.m_nChannels + c]),
                "stored sample " + std::to_string(j));
    return 0;
}
