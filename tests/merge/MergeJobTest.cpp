// What the merge job does besides the values: the trial kept whole in its other parts, the
// recording covering part of the trial, a trial without analog channels, lists past 255
// entries, and the errors that write nothing.

#include "tests/merge/MergeFixtures.h"
#include "tests/support/CFilePassThrough.h"

#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <thread>

namespace tarvek::test {
namespace {

using Texts = std::vector<std::string>;

// Tests of the merge job on trials and recordings held in memory. Each test builds a trial with
// CC3dBuilder and a recording with Ramp, passes both to Merge or to a CMergeJob over a memory file
// system, and then checks the job's result, its plan, the host's warnings and messages, and the
// merged file as a reader sees it. Ramp gives every channel the value i % 1000 / 1000 at instant
// i, so the values climb from 0 to 0.999 and start again every 1000 instants. Memory file systems
// that note reading threads or throw past a position show where reads happen and how failures
// reach the job.
std::vector<std::uint8_t> Ramp(double fRate, std::size_t nInstants, std::size_t nChannels = 1)
{
    std::vector<std::vector<double>> channels(nChannels);
    for (std::size_t i = 0; i < nInstants; ++i)
        for (std::size_t c = 0; c < nChannels; ++c)
            channels[c].push_back(static_cast<double>(i % 1000) / 1000);
    return Recording(1 / fRate, channels, 1.0 / 4096).Build();
}

// A trial of 100 frames at 100 per second, one channel at 1000 per second.
CC3dBuilder::Bytes Trial()
{
    // 1000 instants at 10 samples per frame make the 100 frames, and every value is 7, so the
    // trial's own channel 0 stays distinct from the recording's ramp after a merge.
    return AnalogTrial(1, 1000, 10, std::vector<float>(1000, 7.0f)).Build();
}

TEST(MergeJob, ARecordingCoveringPartOfTheTrialLeavesZerosAndSaysHowMuch)
{
    CAlignmentRule rule;
    std::string strError;
    // At the trial's 1000 samples per second, 0.25 s becomes a shift of 250 instants, the m_nShift
    // checked below.
    ASSERT_TRUE(CAlignmentRule::ParseOffset("0.25", rule, strError));
    // 1.5 s of recording from 0.25 s: the trial's first 0.25 s are not covered, and the
    // recording's last 0.75 s lie past the trial's end.
    const auto merge = Merge(Trial(), Ramp(1000, 1500), rule);
    ASSERT_TRUE(merge->m_bMerged);
    EXPECT_EQ(merge->m_plan.m_nShift, 250);
    EXPECT_EQ(merge->m_host.m_warnings,
              (Texts{"The recording covers 0.750 s of the trial's 1.000 s; its channels hold 0 for the other "
                     "0.250 s (0.250 s at the start, 0.000 s at the end)",
                     "0.750 s of the recording's 1.500 s lie outside the trial and are left out",
                     "The trial has channels of the same labels as the recording's: CH001"}));
    // The recording's channel follows the trial's single channel, so it is channel 1 of the merged
    // file.
    const std::vector<float> values = ChannelValues(*merge->m_pReader, 1);
    ASSERT_EQ(values.size(), 1000u);
    EXPECT_EQ(values[249], 0.0f);
    EXPECT_EQ(values[250], 0.0f); // the ramp's first value
    // One HiRes word step is 0.25 of a count, and a count is 1/4096 here, so 0.25 / 4096 is one
    // step.
    EXPECT_NEAR(values[251], 0.001f, 0.25f / 4096);
    EXPECT_EQ(ChannelValues(*merge->m_pReader, 0), std::vector<float>(1000, 7.0f));
    // Before the trial: the recording's first 0.5 s are cut.
    ASSERT_TRUE(CAlignmentRule::ParseOffset("-0.5", rule, strError));
    // With the rule at -0.5 s, recording instant 500 falls at trial instant 0. With 0.25 s it fell
    // at trial instant 750, so both places hold the ramp's value 0.5.
    const auto before = Merge(Trial(), Ramp(1000, 1500), rule);
    ASSERT_TRUE(before->m_bMerged);
    EXPECT_EQ(ChannelValues(*before->m_pReader, 1)[0], ChannelValues(*merge->m_pReader, 1)[750]);
}

TEST(MergeJob, ATrialWithoutChannelsTakesTheSmallestMultipleOfItsFrameRateAtOrAboveTheRecordings)
{
    CC3dBuilder builder;
    builder.m_nPoints = 1;
    builder.m_nLastFrame = 3;
    builder.m_fFrameRate = 120;
    builder.m_fScale = -1;
    builder.AddGroup("POINT", -1);
    builder.AddInt16s(1, "USED", {1});
    builder.AddFloats(1, "RATE", {120});
    // Three frames of one point at four floats each hold the numbers 0 to 11, and these must come
    // through the merge unchanged.
    for (int n = 0; n < 3 * 4; ++n)
        CC3dBuilder::PutFloat(builder.m_data, static_cast<float>(n));
    // The recording has two channels at 1000 per second, and the trial has no analog channels for
    // it to join.
    const auto merge = Merge(builder.Build(), Ramp(1000, 100, 2));
    ASSERT_TRUE(merge->m_bMerged) << ::testing::PrintToString(merge->m_host.MessageTexts());
    // 1000 / 120 = 8.33: 9 samples a frame, 1080 per second.
    EXPECT_EQ(merge->m_plan.m_nSamplesPerFrame, 9u);
    // 9 samples per frame times 120 frames per second gives 1080 per second.
    EXPECT_EQ(merge->m_pReader->GetAnalogRate(), 1080.0);
    EXPECT_EQ(merge->m_pReader->GetParameters().Find("ANALOG", "USED")->GetWhole(0), 2);
    EXPECT_EQ(merge->m_pReader->GetChannels().size(), 2u);
    CC3dFrames frames;
    ASSERT_EQ(merge->m_pReader->ReadFrames(0, 3, frames), "");
    EXPECT_EQ(std::vector<float>(frames.m_points.begin(), frames.m_points.end()),
              (std::vector<float>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
}

TEST(MergeJob, ChannelsPast255GoOnInTheListsThatTheFormatDefines)
{
    // The trial's 254 channels plus the recording's 3 make 257. The first lists stop at 255
    // entries, so the recording's last two channels go into the lists ending in 2.
    const auto merge =
        Merge(AnalogTrial(254, 1000, 1, std::vector<float>(254 * 20, 1.5f)).Build(), Ramp(1000, 20, 3));
    ASSERT_TRUE(merge->m_bMerged);
    const CC3dParameterSection& params = merge->m_pReader->GetParameters();
    EXPECT_EQ(params.Find("ANALOG", "USED")->GetWhole(0), 257);
    EXPECT_EQ(params.Find("ANALOG", "LABELS")->m_dims, (std::vector<std::uint8_t>{6, 255}));
    EXPECT_EQ(params.Find("ANALOG", "LABELS2")->GetStrings(), (Texts{"CH002", "CH003"}));
    EXPECT_EQ(params.Find("ANALOG", "SCALE2")->m_dims, std::vector<std::uint8_t>{2});
    EXPECT_EQ(params.Find("ANALOG", "UNITS2")->GetStrings(), (Texts{"V", "V"}));
    // Index 255 is the 256th channel: the recording's CH001 took 254, so CH002 lands here.
    EXPECT_EQ(merge->m_pReader->GetChannels()[255].m_strLabel, "CH002");
    // Channel 253 is the trial's last, and it keeps its value.
    EXPECT_EQ(ChannelValues(*merge->m_pReader, 253)[5], 1.5f);
}

// A trial cut short is merged with the frames it holds, and its counts say so.
TEST(MergeJob, ATrialCutShortIsWrittenWithTheFramesItHolds)
{
    CC3dBuilder builder = AnalogTrial(1, 1000, 10, std::vector<float>(100, 3.0f));
    builder.m_nLastFrame = 65535;
    builder.AddGroup("TRIAL", -3);
    builder.AddInt16s(3, "ACTUAL_START_FIELD", {1, 0});
    // 70000 = 1 x 65536 + 4464, given as its low and high 16-bit halves, while the file holds only
    // the 100 values of 10 frames.
    builder.AddInt16s(3, "ACTUAL_END_FIELD", {70000 & 0xFFFF, 1});
    const auto merge = Merge(builder.Build(), Ramp(1000, 100));
    ASSERT_TRUE(merge->m_bMerged);
    EXPECT_EQ(merge->m_host.m_warnings.front(), "The trial trial.c3d: The file is cut short: it holds 10 "
                                                "whole frames of the 70000 counted; those are "
                                                "read");
    EXPECT_EQ(merge->m_pReader->GetFrames(), 10u);
    EXPECT_EQ(merge->m_pReader->GetCountedFrames(), 10u);
    // WordAt counts words from 1, so word 5 is bytes 8 and 9 of the merged header, which now count
    // the 10 frames.
    EXPECT_EQ(WordAt(*merge->m_pBytes, 5), 10);
    EXPECT_EQ(merge->m_pReader->GetParameters().GetNumbers("TRIAL", "ACTUAL_END_FIELD", 2),
              (std::vector<double>{10, 0}));
}

// The samples of a frame lie between it and the next: an ANALOG:RATE that says otherwise
// is not followed. Rates too far apart to resample are refused.
TEST(MergeJob, TheTrialsAnalogRateIsItsFrameRateTimesItsSamplesPerFrame)
{
    CC3dBuilder builder = AnalogTrial(1, 1000, 10, std::vector<float>(100, 3.0f));
    builder.Find(1, "RATE")->m_data = {0, 0, 0x80, 0x3F}; // 1.0
    // 100 frames per second times 10 samples per frame is 1000, the recording's own rate, so no
    // resampling is planned.
    const auto merge = Merge(builder.Build(), Ramp(1000, 100));
    ASSERT_TRUE(merge->m_bMerged);
    EXPECT_TRUE(merge->m_plan.m_bEqualRates);
    EXPECT_EQ(merge->m_host.m_warnings.front(),
              "The trial's ANALOG:RATE 1 is not its 100 frames per second times 10 "
              "samples per frame; its samples are taken as 1000 per second");

    // 1000 / 0.5 = 2000, which is past the 1024 times the job will resample across.
    const auto far = Merge(Trial(), Ramp(0.5, 10));
    EXPECT_FALSE(far->m_bMerged);
    EXPECT_EQ(
        far->m_host.MessageTexts().front(),
        "The trial's analog rate of 1000 per second and the recording's 0.5 are more than 1024 times apart; "
        "the recording cannot be resampled to the trial's rate");
}

TEST(MergeJob, ErrorsSayWhyAndWriteNothing)
{
    CWdqBuilder packed;
    packed.m_nHeaderSize = 2000;
    // The expected message below shows that this format word marks a packed recording, which the
    // job refuses.
    packed.m_nFormat = 0x4000;
    packed.m_words.assign(100, 0);
    // The trial has no values at all, so it has no frames.
    CC3dBuilder empty = AnalogTrial(1, 1000, 10, {});
    struct SCase {
        CC3dBuilder::Bytes m_trial;
        std::vector<std::uint8_t> m_recording;
        const char* m_pszResult;
        Texts m_messages;
    };
    // Each case gives the result the job records and every message the host shows, in order.
    for (const SCase& test : {
             SCase{{'n', 'o', 't'},
                   Ramp(1000, 10),
                   kResultCouldNotMerge,
                   {"Could not read the trial trial.c3d: The file is shorter than a C3D header block",
                    kResultCouldNotMerge}},
             SCase{empty.Build(),
                   Ramp(1000, 10),
                   kResultCouldNotMerge,
                   {"The trial trial.c3d holds no frames", kResultCouldNotMerge}},
             SCase{Trial(),
                   packed.Build(),
                   "Could not open source file",
                   {"Packed recordings cannot be converted", "Could not open file rec.wdq",
                    "Could not open source file"}},
         }) {
        const auto merge = Merge(test.m_trial, test.m_recording);
        EXPECT_FALSE(merge->m_bMerged);
        EXPECT_EQ(merge->m_host.m_records.m_records.back().m_strResult, test.m_pszResult);
        EXPECT_EQ(merge->m_host.MessageTexts(), test.m_messages);
        // Only the two inputs are listed, so no file was left at the target.
        EXPECT_EQ(merge->m_fileSystem.List(), (Texts{kRecording, kTrial}));
        // The host's wait depth is back at 0 after each failure.
        EXPECT_EQ(merge->m_host.m_nWaitDepth, 0);
    }
}

TEST(MergeJob, NeverWritesOverTheTrial)
{
    CRecordingHost host;
    CMemFileSystem fileSystem;
    fileSystem.AddFile("walk.c3d", Trial());
    fileSystem.AddFile("walk.wdq", Ramp(1000, 10));
    CMergeJob job(host, "walk.c3d", fileSystem);
    // The target path is the trial's own, so the job refuses before it writes.
    EXPECT_FALSE(job.Merge("walk.wdq", "walk.c3d"));
    EXPECT_EQ(host.MessageTexts(),
              (Texts{"The target file is the trial; write the merged file elsewhere (an output "
                     "folder)",
                     kResultCouldNotMerge}));
    // The trial's bytes are the same as a freshly built trial's.
    EXPECT_EQ(*fileSystem.GetFile("walk.c3d"), Trial());
}

// A host that abandons the merge at its second chunk.
class CCancellingHost : public CRecordingHost {
public:
    // Only a report of nothing done lets the merge go on. Any later report cancels it, and the
    // 20000 frames of the trial make sure a later report comes.
    bool OnProgress(std::uint64_t nDone, std::uint64_t) override { return nDone == 0; }
};

TEST(MergeJob, ACancelledMergeLeavesNothingAndRecordsNothing)
{
    CCancellingHost host;
    CMemFileSystem fileSystem;
    fileSystem.AddFile(kTrial, AnalogTrial(4, 1000, 10, std::vector<float>(4 * 200000, 1.0f)).Build());
    fileSystem.AddFile(kRecording, Ramp(1000, 10));
    CMergeJob job(host, kTrial, fileSystem);
    EXPECT_FALSE(job.Merge(kRecording, kTarget));
    // A cancelled merge adds no record, unlike the failures above.
    EXPECT_TRUE(host.m_records.m_records.empty());
    EXPECT_EQ(fileSystem.List(), (Texts{kRecording, kTrial}));
}

// Memory files that note the threads that read them, by path.
class CThreadNotingFileSystem : public CMemFileSystem {
public:
    std::unique_ptr<CFile> OpenRead(const std::string& strPath) override
    {
        // Every file opened for reading is wrapped, so each read notes its thread under the path.
        return std::make_unique<CNotingFile>(CMemFileSystem::OpenRead(strPath), *this, strPath);
    }
    std::set<std::thread::id> ReadersOf(const std::string& strPath)
    {
        // Reads come from more than one thread, so the sets are only touched under the mutex.
        const std::lock_guard<std::mutex> lock(m_mutex);
        // A path that was never read gets an empty set, and the caller receives a copy.
        return m_readers[strPath];
    }

private:
    class CNotingFile : public CFilePassThrough {
    public:
        CNotingFile(std::unique_ptr<CFile> pFile, CThreadNotingFileSystem& fileSystem, std::string strPath)
            : CFilePassThrough(std::move(pFile)), m_fileSystem(fileSystem), m_strPath(std::move(strPath))
        {
        }
        std::size_t Read(void* pBuffer, std::size_t nBytes) override
        {
            {
                // The lock is released before the read so that threads do not wait on each other's
                // reads.
                const std::lock_guard<std::mutex> lock(m_fileSystem.m_mutex);
                m_fileSystem.m_readers[m_strPath].insert(std::this_thread::get_id());
            }
            return CFilePassThrough::Read(pBuffer, nBytes);
        }

    private:
        CThreadNotingFileSystem& m_fileSystem;
        std::string m_strPath;
    };

    std::mutex m_mutex;
    std::map<std::string, std::set<std::thread::id>> m_readers;
};

// What makes a merge as fast as its slower half: the recording is read, calibrated and
// resampled on a thread of its own while the trial's frames are read and written.
TEST(MergeJob, MakesTheRecordingsValuesOnAThreadOfTheirOwn)
{
    CRecordingHost host;
    CThreadNotingFileSystem fileSystem;
    fileSystem.AddFile(kTrial, Trial());
    fileSystem.AddFile(kRecording, Ramp(2000, 2000));
    CMergeJob job(host, kTrial, fileSystem);
    ASSERT_TRUE(job.Merge(kRecording, kTarget));
    const std::set<std::thread::id> trialReaders = fileSystem.ReadersOf(kTrial);
    const std::set<std::thread::id> recordingReaders = fileSystem.ReadersOf(kRecording);
    EXPECT_EQ(trialReaders, std::set<std::thread::id>{std::this_thread::get_id()});
    // The recording is read on two threads: its description on the test's thread and its samples
    // on another.
    EXPECT_EQ(recordingReaders.size(), 2u); // its description here, its samples on the other
    EXPECT_EQ(recordingReaders.count(std::this_thread::get_id()), 1u);
}

// Memory files whose reads of the recording fail past a point, as a failing disk's would.
class CFailingRecordingFileSystem : public CMemFileSystem {
public:
    std::unique_ptr<CFile> OpenRead(const std::string& strPath) override
    {
        std::unique_ptr<CFile> pFile = CMemFileSystem::OpenRead(strPath);
        if (strPath != kRecording)
            return pFile;
        return std::make_unique<CFailingFile>(std::move(pFile));
    }

private:
    class CFailingFile : public CFilePassThrough {
    public:
        using CFilePassThrough::CFilePassThrough;
        std::size_t Read(void* pBuffer, std::size_t nBytes) override
        {
            // Reads succeed until the position passes 1000000 bytes. The 1200000 words of the
            // recording lie well past that, so the failure comes in the middle of the samples.
            if (GetPosition() > 1000000)
                throw CFileException(CFileException::EKind::Read, "Input/output error");
            return CFilePassThrough::Read(pBuffer, nBytes);
        }
    };
};

// A failure on the recording's thread reaches the job as any read failure does.
TEST(MergeJob, AReadFailureOfTheRecordingFailsTheMerge)
{
    CRecordingHost host;
    CFailingRecordingFileSystem fileSystem;
    // 1200000 values at 20 per frame make 60000 frames, which keeps the merge running until the
    // recording's reads fail.
    fileSystem.AddFile(kTrial, AnalogTrial(1, 1000, 20, std::vector<float>(1200000, 1.0f)).Build());
    fileSystem.AddFile(kRecording, Ramp(1000, 1200000));
    CMergeJob job(host, kTrial, fileSystem);
    EXPECT_FALSE(job.Merge(kRecording, kTarget));
    EXPECT_EQ(host.m_records.m_records.back().m_strResult, "Could not open source file");
    // The failure thrown on the recording's thread comes back as the job's read error, followed by
    // the result.
    EXPECT_EQ(host.MessageTexts(),
              (Texts{"Could not read file rec.wdq: Input/output error", "Could not open source file"}));
    EXPECT_EQ(fileSystem.List(), (Texts{kRecording, kTrial}));
}

} // namespace
} // namespace tarvek::test
