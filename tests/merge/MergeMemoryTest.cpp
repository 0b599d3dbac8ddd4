// The memory a merge holds at once stays the same whatever the lengths of the trial and
// the recording: their frames and samples stream through buffers of bounded size.

#include "tests/hostile/CAllocationMeter.h"
#include "tests/merge/MergeFixtures.h"
#include "tests/support/CScratchDir.h"

#include <gtest/gtest.h>

namespace tarvek::test {
namespace {

// Peak bytes held while nSeconds of 4 channels at 2000 per second go into a trial of
// 4 channels at 1000 per second as long, on the disk.
std::size_t MergePeak(int nSeconds)
{
    CScratchDir dir;
    const std::size_t nInstants = static_cast<std::size_t>(nSeconds) * 1000;
    const std::string strTrial =
        dir.Write("trial.c3d", AnalogTrial(4, 1000, 20, std::vector<float>(4 * nInstants, 0.5f)).Build());
    CWdqBuilder recording;
    recording.m_nHeaderSize = 2000;
    recording.m_nChannelByte = 4;
    recording.m_fInterval = 0.0005;
    recording.m_words.resize(4 * 2 * nInstants);
    for (std::size_t i = 0; i < recording.m_words.size(); ++i)
        recording.m_words[i] = static_cast<std::uint16_t>(i * 40503u);
    const std::string strRecording = dir.Write("rec.wdq", recording.Build());
    recording.m_words = {};
    CRecordingHost host;
    CMergeJob job(host, strTrial);
    const CAllocationMeter meter;
    EXPECT_TRUE(job.Merge(strRecording, dir.Path("merged.c3d")));
    return meter.Peak();
}

TEST(MergeMemory, StaysTheSameWhateverTheLengths)
{
    const std::size_t nShort = MergePeak(60);
    const std::size_t nLong = MergePeak(1200);
    EXPECT_LT(nLong, std::size_t{16} << 20);
    EXPECT_LT(nLong, nShort + (std::size_t{1} << 20)) << "60 s: " << nShort << " bytes, 1200 s: " << nLong;
}

} // namespace
} // namespace tarvek::test
