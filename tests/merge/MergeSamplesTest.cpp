// The public sample trial in its six forms (Intel, DEC and SGI; integers and floats), each
// merged with the same recording: the six merged files hold the same values, and each
// holds its trial's.

#include "tests/merge/MergeFixtures.h"

#include <gtest/gtest.h>

#include <numbers>

#include <fstream>
#include <iterator>

namespace tarvek::test {
namespace {

const char* const kForms[] = {"pc_int", "pc_real", "dec_int", "dec_real", "sgi_int", "sgi_real"};

std::vector<std::uint8_t> ReadSample(const std::string& strName)
{
    std::ifstream stream(std::string(TARVEK_TEST_DATA) + "/c3d-samples/" + strName + ".c3d",
                         std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

struct SValues {
    std::vector<float> m_points;
    std::vector<float> m_analog;
};

SValues ReadValues(CC3dReader& reader)
{
    SValues values;
    reader.ReadAll(
        [&](const CC3dFrames& frames) {
            values.m_points.insert(values.m_points.end(), frames.m_points.begin(), frames.m_points.end());
            values.m_analog.insert(values.m_analog.end(), frames.m_values.begin(), frames.m_values.end());
            return true;
        },
        CC3dDataSection::kPoints | CC3dDataSection::kValues);
    return values;
}

// Two channels of slow sines, at the trial's 200 per second or at 1000 per second.
std::vector<std::uint8_t> SineRecording(double fRate)
{
    std::vector<std::vector<double>> channels(2);
    for (int i = 0; i < static_cast<int>(fRate * 2); ++i) {
        const double t = i / fRate;
        channels[0].push_back(std::sin(2 * std::numbers::pi * 3 * t));
        channels[1].push_back(0.5 * std::cos(2 * std::numbers::pi * 7 * t));
    }
    return Recording(1 / fRate, channels, 1.0 / 4096).Build();
}

class MergeSamples : public ::testing::TestWithParam<double> {};

TEST_P(MergeSamples, SixFormsOfOneTrialGiveTheSameMergedValues)
{
    const std::vector<std::uint8_t> recording = SineRecording(GetParam());
    std::vector<SValues> merged;
    for (const char* pszForm : kForms) {
        SCOPED_TRACE(pszForm);
        const std::vector<std::uint8_t> trialBytes = ReadSample(pszForm);
        ASSERT_FALSE(trialBytes.empty());
        const auto merge = Merge(trialBytes, recording);
        ASSERT_TRUE(merge->m_bMerged) << ::testing::PrintToString(merge->m_host.MessageTexts());
        CMemFileSystem fileSystem;
        fileSystem.AddFile(kTrial, trialBytes);
        const std::unique_ptr<CFile> pTrialFile = fileSystem.OpenRead(kTrial);
        CC3dReader trial(*pTrialFile);
        ASSERT_EQ(trial.Open(), "");
        const SValues before = ReadValues(trial);
        SValues after = ReadValues(*merge->m_pReader);
        ASSERT_EQ(merge->m_pReader->GetFrames(), trial.GetFrames());
        ASSERT_EQ(merge->m_pReader->GetChannels().size(), 18u);
        // The trial's values as they were: the points within float precision of the
        // stored value x POINT:SCALE, which the reader computes the same way.
        ASSERT_EQ(after.m_points.size(), before.m_points.size());
        for (std::size_t i = 0; i < before.m_points.size(); ++i)
            ASSERT_EQ(after.m_points[i], before.m_points[i]) << "point value " << i;
        for (std::size_t j = 0; j < before.m_analog.size() / 16; ++j)
            for (std::size_t c = 0; c < 16; ++c)
                ASSERT_EQ(after.m_analog[18 * j + c], before.m_analog[16 * j + c]) << "instant " << j;
        merged.push_back(std::move(after));
    }
    for (std::size_t n = 1; n < merged.size(); ++n) {
        SCOPED_TRACE(kForms[n]);
        ASSERT_EQ(merged[n].m_analog.size(), merged[0].m_analog.size());
        for (std::size_t i = 0; i < merged[0].m_analog.size(); ++i)
            ASSERT_EQ(merged[n].m_analog[i], merged[0].m_analog[i]) << "analog value " << i;
        // Coordinates within the integer files' step; dec_int's camera masks differ from
        // the others' in some residual words, which are kept as each file has them.
        for (std::size_t i = 0; i < merged[0].m_points.size(); ++i) {
            if (i % 4 != 3) {
                ASSERT_NEAR(merged[n].m_points[i], merged[0].m_points[i], 0.282f) << "point value " << i;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, MergeSamples, ::testing::Values(200.0, 1000.0),
                         [](const auto& info) { return info.param == 200.0 ? "Copied" : "Resampled"; });

} // namespace
} // namespace tarvek::test
