// The recording's channels brought to the trial's analog rate: copied bit for bit when
// the rates are equal, otherwise resampled band-limited, keeping what lies below the
// trial's Nyquist frequency and removing what lies above it.

#include "engine/CConversionJob.h"
#include "tests/merge/MergeFixtures.h"
#include "wdq/CSampleCalibrator.h"

#include <gtest/gtest.h>

#include <numbers>

namespace tarvek::test {
namespace {

constexpr double kTrialRate = 1000;
constexpr int kPerFrame = 10;
constexpr int kFrames = 200; // 2 s

// A trial of one analog channel at 1000 per second, its values all 0.
CC3dBuilder::Bytes Trial()
{
    return AnalogTrial(1, static_cast<float>(kTrialRate), kPerFrame,
                       std::vector<float>(kFrames * kPerFrame, 0.0f))
        .Build();
}

// Least squares amplitude and phase (radians) of a sine of fFrequency in values taken at
// fRate, from instant nFirst to nEnd.
std::pair<double, double> FitSine(const std::vector<float>& values, double fFrequency, double fRate,
                                  std::size_t nFirst, std::size_t nEnd)
{
    double fSs = 0, fCc = 0, fSc = 0, fVs = 0, fVc = 0;
    for (std::size_t i = nFirst; i < nEnd; ++i) {
        const double fAngle = 2 * std::numbers::pi * fFrequency * static_cast<double>(i) / fRate;
        const double s = std::sin(fAngle);
        const double c = std::cos(fAngle);
        fSs += s * s;
        fCc += c * c;
        fSc += s * c;
        fVs += values[i] * s;
        fVc += values[i] * c;
    }
    const double fDet = fSs * fCc - fSc * fSc;
    const double a = (fVs * fCc - fVc * fSc) / fDet;
    const double b = (fVc * fSs - fVs * fSc) / fDet;
    return {std::hypot(a, b), std::atan2(b, a)};
}

struct STone {
    double m_fRecordingRate;
    double m_fFrequency;
};

class Resampling : public ::testing::TestWithParam<STone> {};

// Sines below the trial's Nyquist frequency (and the recording's): within 0.1 dB and a
// tenth of a sample of where they were, away from the ends, where the filter sees the
// recording begin and end.
TEST_P(Resampling, KeepsASineBelowNyquist)
{
    const STone tone = GetParam();
    const double fPhase = 0.3;
    std::vector<double> values;
    for (int i = 0; i < static_cast<int>(tone.m_fRecordingRate * 2); ++i)
        values.push_back(
            std::sin(2 * std::numbers::pi * tone.m_fFrequency * i / tone.m_fRecordingRate + fPhase));
    const auto merge = Merge(Trial(), Recording(1 / tone.m_fRecordingRate, {values}, 1.0 / 4096).Build());
    ASSERT_TRUE(merge->m_bMerged);
    EXPECT_FALSE(merge->m_plan.m_bEqualRates);
    const std::vector<float> merged = ChannelValues(*merge->m_pReader, 1);
    ASSERT_EQ(merged.size(), static_cast<std::size_t>(kFrames * kPerFrame));
    const auto [fAmplitude, fFitPhase] = FitSine(merged, tone.m_fFrequency, kTrialRate, 200, 1800);
    EXPECT_LT(std::fabs(20 * std::log10(fAmplitude)), 0.1) << "amplitude " << fAmplitude;
    const double fShift = std::remainder(fFitPhase - fPhase, 2 * std::numbers::pi) /
                          (2 * std::numbers::pi * tone.m_fFrequency) * kTrialRate;
    EXPECT_LT(std::fabs(fShift), 0.1) << "samples";
}

INSTANTIATE_TEST_SUITE_P(Tones, Resampling,
                         ::testing::Values(STone{2000, 10}, STone{2000, 120}, STone{2000, 300},
                                           STone{2000, 440}, STone{400, 10}, STone{400, 90}, STone{400, 170},
                                           STone{1234.5, 333}));

// A tone above the trial's Nyquist frequency (500 Hz) is at least 60 dB down, at its own
// frequency and at the one it would fold to.
TEST(Resampling, RemovesAToneAboveNyquist)
{
    const double fRate = 2000;
    for (const double fFrequency : {560.0, 700.0, 900.0}) {
        SCOPED_TRACE(fFrequency);
        std::vector<double> values;
        for (int i = 0; i < static_cast<int>(fRate * 2); ++i)
            values.push_back(std::sin(2 * std::numbers::pi * fFrequency * i / fRate));
        const auto merge = Merge(Trial(), Recording(1 / fRate, {values}, 1.0 / 4096).Build());
        ASSERT_TRUE(merge->m_bMerged);
        const std::vector<float> merged = ChannelValues(*merge->m_pReader, 1);
        double fSquares = 0;
        for (std::size_t i = 200; i < 1800; ++i)
            fSquares += static_cast<double>(merged[i]) * merged[i];
        const double fRms = std::sqrt(fSquares / 1600);
        EXPECT_LT(20 * std::log10(fRms / std::sqrt(0.5)), -60.0);
    }
}

// Equal rates copy the values the calibrated layout writes, bit for bit.
TEST(Resampling, EqualRatesCopyTheCalibratedValues)
{
    CWdqBuilder recording;
    recording.m_nHeaderSize = 2000;
    recording.m_nChannelByte = 2;
    recording.m_fInterval = 1 / kTrialRate;
    recording.m_calibration = {{0.0003, 0.1}, {-1.7, 12.25}};
    for (int i = 0; i < 2 * kFrames * kPerFrame; ++i)
        recording.m_words.push_back(static_cast<std::uint16_t>(i * 7919));
    const auto merge = Merge(Trial(), recording.Build());
    ASSERT_TRUE(merge->m_bMerged);
    EXPECT_TRUE(merge->m_plan.m_bEqualRates);
    const CSampleCalibrator calibrator({{0.0003, 0.1, ""}, {-1.7, 12.25, ""}}, false);
    for (std::size_t c = 0; c < 2; ++c) {
        const std::vector<float> merged = ChannelValues(*merge->m_pReader, 1 + c);
        for (std::size_t i = 0; i < merged.size(); ++i)
            ASSERT_EQ(merged[i], calibrator.Calibrate(recording.m_words[2 * i + c], c)) << c << " " << i;
    }
}

// Rates equal to a float's precision are equal: an analog rate of 107.526878 and a
// sample interval of 1 / 107.526878 s.
TEST(Resampling, RatesEqualInAFloatAreEqual)
{
    const float fRate = 107.526878f;
    const auto merge = Merge(AnalogTrial(1, fRate, 1, std::vector<float>(50, 0.0f)).Build(),
                             Recording(1 / 107.526878, {std::vector<double>(50, 0.25)}, 1.0 / 1024).Build());
    ASSERT_TRUE(merge->m_bMerged);
    EXPECT_TRUE(merge->m_plan.m_bEqualRates);
    EXPECT_EQ(ChannelValues(*merge->m_pReader, 1), std::vector<float>(50, 0.25f));
}

} // namespace
} // namespace tarvek::test
