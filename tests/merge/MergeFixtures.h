#pragma once

// Trials, recordings and merges in memory for the merge's tests.

#include "c3d/CC3dReader.h"
#include "engine/CMemFileSystem.h"
#include "merge/CMergeJob.h"
#include "tests/support/CC3dBuilder.h"
#include "tests/support/CRecordingHost.h"
#include "tests/support/CWdqBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace tarvek::test {

inline constexpr const char* kTrial = "trial.c3d";
inline constexpr const char* kRecording = "rec.wdq";
inline constexpr const char* kTarget = "out/rec.c3d";

// A recording of nChannels channels at 1 / fInterval samples per second whose channel c
// holds values[c] (calibrated with m and b 0: a count of m each), as 16-bit HiRes words.
inline CWdqBuilder Recording(double fInterval, const std::vector<std::vector<double>>& values, double fScale)
{
    CWdqBuilder builder;
    builder.m_nHeaderSize = 2000;
    builder.m_nChannelByte = static_cast<std::uint8_t>(values.size());
    builder.m_fInterval = fInterval;
    builder.m_nFormat = 2; // HiRes: counts are the word x 0.25
    for (std::size_t c = 0; c < values.size(); ++c)
        builder.m_calibration.push_back({fScale, 0.0});
    for (std::size_t i = 0; i < values.front().size(); ++i)
        for (const std::vector<double>& channel : values) {
            const long nWord = std::lround(channel[i] / fScale * 4);
            builder.m_words.push_back(static_cast<std::uint16_t>(static_cast<std::int16_t>(nWord)));
        }
    return builder;
}

// A trial of analog channels only: nChannels at fRate, nPerFrame samples per frame,
// values instant by instant, channel by channel, as floats with scale 1.
inline CC3dBuilder AnalogTrial(std::size_t nChannels, float fRate, int nPerFrame,
                               const std::vector<float>& values)
{
    std::vector<std::string> units(nChannels, "V");
    return CC3dBuilder::Calibrated(units, fRate, nPerFrame, values, {});
}

struct SMerge {
    CRecordingHost m_host;
    bool m_bMerged = false;
    CMergePlan m_plan;
    std::shared_ptr<CMemFileSystem::Bytes> m_pBytes;
    CMemFileSystem m_fileSystem;
    std::unique_ptr<CFile> m_pFile;
    std::unique_ptr<CC3dReader> m_pReader;
};

inline std::unique_ptr<SMerge> Merge(const CC3dBuilder::Bytes& trial,
                                     const std::vector<std::uint8_t>& recording,
                                     const CAlignmentRule& rule = {})
{
    auto merge = std::make_unique<SMerge>();
    merge->m_host.m_records.m_bBatchMode = true;
    merge->m_fileSystem.AddFile(kTrial, trial);
    merge->m_fileSystem.AddFile(kRecording, recording);
    CMergeJob job(merge->m_host, kTrial, merge->m_fileSystem);
    job.m_rule = rule;
    merge->m_bMerged = job.Merge(kRecording, kTarget);
    merge->m_plan = job.GetPlan();
    merge->m_pBytes = merge->m_fileSystem.GetFile(kTarget);
    if (merge->m_pBytes) {
        merge->m_pFile = merge->m_fileSystem.OpenRead(kTarget);
        merge->m_pReader = std::make_unique<CC3dReader>(*merge->m_pFile);
        EXPECT_EQ(merge->m_pReader->Open(), "");
        EXPECT_EQ(merge->m_pReader->GetWarnings(), std::vector<std::string>());
    }
    return merge;
}

// Every value of analog channel nChannel of a merged file, as a reader computes it.
inline std::vector<float> ChannelValues(CC3dReader& reader, std::size_t nChannel)
{
    std::vector<float> values;
    reader.ReadAll(
        [&](const CC3dFrames& frames) {
            for (std::size_t i = 0; i < frames.GetInstants(); ++i)
                values.push_back(frames.m_values[i * frames.m_nChannels + nChannel]);
            return true;
        },
        CC3dDataSection::kValues);
    return values;
}

inline float FloatAt(const CMemFileSystem::Bytes& bytes, std::size_t nOffset)
{
    std::uint32_t nBits = 0;
    for (int i = 0; i < 4; ++i)
        nBits |= static_cast<std::uint32_t>(bytes.at(nOffset + i)) << (8 * i);
    float f;
    std::memcpy(&f, &nBits, sizeof f);
    return f;
}

inline std::uint16_t WordAt(const CMemFileSystem::Bytes& bytes, std::size_t nWord)
{
    return static_cast<std::uint16_t>(bytes.at(2 * (nWord - 1)) | (bytes.at(2 * (nWord - 1) + 1) << 8));
}

} // namespace tarvek::test
