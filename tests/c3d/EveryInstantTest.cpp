// The instants at the end of a recording that fill no whole frame: the default layout
// leaves them out and says how many, the calibrated layout keeps every one, in frames that
// divide the recording where a frame size near the usual one does, else in a last frame
// filled with NaN. Every event marker inside the recording reaches the calibrated target.

#include "engine/CConversionJob.h"
#include "engine/CMemFileSystem.h"
#include "tests/support/CC3dReader.h"
#include "tests/support/CRecordingHost.h"
#include "tests/support/CWdqBuilder.h"

#include <cmath>
#include <gtest/gtest.h>

namespace tarvek::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

const std::string kSource = "/data/trial.wdq";
const std::string kTarget = "/data/trial.c3d";
const char* const kTail = " not kept in this layout; convert with calibrated values to keep them";

struct SLengthCase {
    const char* m_pszWhat;
    double m_fRate;
    int m_nChannels;
    std::uint32_t m_nInstants;
    // The default layout: its frame size and whole frames, and the instants it leaves out.
    int m_nDefaultPerFrame;
    std::uint32_t m_nDefaultFrames;
    const char* m_pszLeftOut; // empty: none
    // The calibrated layout: its frame size and frames, NaN instants in the last one.
    int m_nPerFrame;
    std::uint32_t m_nFrames;
    std::uint32_t m_nPadded;
};

void PrintTo(const SLengthCase& c, std::ostream* pStream)
{
    *pStream << c.m_pszWhat;
}

// Worked out by hand: the default's frame size is 20 ms of samples (n / 32000 + 1 past
// 327680 instants); the calibrated layout's, where that one does not divide n, the nearest
// divisor of n from half of it to twice it.
const SLengthCase kCases[] = {
    {"whole frames", 1000, 2, 10000, 20, 500, "", 20, 500, 0},
    // 10010 = 2 x 5 x 7 x 11 x 13: 22 (45.45 frames per second) is the nearest divisor of 20.
    {"a divisor near", 1000, 2, 10010, 20, 500, "the last 10 instants of each channel (0.010 s)", 22, 455, 0},
    // 10007 is prime: 501 frames, the last holding 7 of 20 instants.
    {"a prime length", 1000, 1, 10007, 20, 500, "the last 7 instants of each channel (0.007 s)", 20, 501, 13},
    {"one instant over", 1000, 1, 10001, 20, 500, "the last instant of each channel (0.001 s)", 20, 501, 19},
    {"less than a frame", 1000, 3, 5, 20, 0, "the last 5 instants of each channel (0.005 s)", 20, 1, 15},
    // 1300 s at 5000 per second: 204 per frame leave 152 instants; 200 divides the length
    // as well as 208 does, and gives the higher frame rate: 25 per second.
    {"1300 s at 5 kHz", 5000, 1, 6500000, 204, 31862, "the last 152 instants of each channel (0.030 s)", 200,
     32500, 0},
    // 2^17 - 1 is prime, and 2 per frame would need 65536 frames: the length's rule, 5.
    {"the frame count's limit", 100, 1, 131071, 2, 65535, "the last instant of each channel (0.010 s)", 5,
     26215, 4},
    // A single instant leaves too little to say in thousandths.
    {"a fraction of a millisecond", 5000, 1, 5001, 100, 50, "the last instant of each channel (0.0002 s)",
     100, 51, 99},
};

class EveryInstant : public ::testing::TestWithParam<SLengthCase> {
protected:
    // One marker at the very last instant, the "stop" of a trial.
    static CWdqBuilder Recording(const SLengthCase& c)
    {
        CWdqBuilder builder;
        builder.m_nHeaderSize = 2000;
        builder.m_nChannelByte = static_cast<std::uint8_t>(c.m_nChannels);
        builder.m_fInterval = 1.0 / c.m_fRate;
        builder.m_calibration = {{0.5, 1}, {2, 2}, {1, -3}};
        builder.m_words.resize(static_cast<std::size_t>(c.m_nChannels) * c.m_nInstants);
        for (std::size_t k = 0; k < builder.m_words.size(); ++k)
            builder.m_words[k] = static_cast<std::uint16_t>(k * 40503u);
        builder.SetAnnotations({"Left Quad"});
        builder.AddEventLongs({-static_cast<std::int32_t>(c.m_nInstants - 1), builder.AddComment("stop")});
        return builder;
    }

    static Bytes Convert(const CWdqBuilder& builder, bool bCalibrated, CRecordingHost& host)
    {
        CMemFileSystem fileSystem;
        fileSystem.AddFile(kSource, builder.Build());
        host.m_records.m_bBatchMode = true;
        CConversionJob job(host, fileSystem);
        job.m_bCalibrated = bCalibrated;
        EXPECT_TRUE(job.OnOpenDocument(kSource)) << ::testing::PrintToString(host.MessageTexts());
        const auto target = fileSystem.GetFile(kTarget);
        return target ? *target : Bytes{};
    }
};

TEST_P(EveryInstant, TheDefaultLayoutSaysWhatItLeavesOut)
{
    const SLengthCase& c = GetParam();
    const CWdqBuilder builder = Recording(c);
    CRecordingHost host;
    const CC3dReader reader(Convert(builder, false, host));
    ASSERT_EQ(reader.m_strError, "");
    EXPECT_EQ(reader.Word(10), c.m_nDefaultPerFrame);
    EXPECT_EQ(reader.Word(5), c.m_nDefaultFrames);
    const std::string strIntercepts =
        c.m_nChannels == 1 ? "The calibration intercept of 1 channel, "
                           : "The calibration intercepts of " + std::to_string(c.m_nChannels) + " channels, ";
    const std::string strLeftOut = *c.m_pszLeftOut ? std::string(c.m_pszLeftOut) + ", " : "";
    EXPECT_EQ(host.m_warnings,
              std::vector<std::string>{strIntercepts + strLeftOut + "1 event marker are" + kTail});
}

TEST_P(EveryInstant, TheCalibratedLayoutKeepsEveryInstantAndMarker)
{
    const SLengthCase& c = GetParam();
    const CWdqBuilder builder = Recording(c);
    CRecordingHost host;
    const CC3dReader reader(Convert(builder, true, host));
    ASSERT_EQ(reader.m_strError, "");
    EXPECT_TRUE(host.m_warnings.empty());
    ASSERT_EQ(reader.Word(10), c.m_nPerFrame);
    ASSERT_EQ(reader.Word(5), c.m_nFrames);
    ASSERT_EQ(std::uint64_t{c.m_nFrames} * c.m_nPerFrame, std::uint64_t{c.m_nInstants} + c.m_nPadded);
    // A reader that takes the frame size from the rates gets it whole.
    EXPECT_EQ(static_cast<int>(reader.Float("ANALOG", "RATE") / static_cast<double>(reader.HeaderFloat(11))),
              c.m_nPerFrame);

    const auto nChannels = static_cast<std::size_t>(c.m_nChannels);
    const std::size_t nValues = nChannels * c.m_nInstants;
    for (std::size_t k = 0; k < nValues; ++k) {
        const auto& [fScale, fOffset] = builder.m_calibration[k % nChannels];
        const double fCounts = static_cast<std::int16_t>(builder.m_words[k]) >> 2;
        ASSERT_EQ(reader.FloatValue(0, k), static_cast<float>(fScale * fCounts + fOffset)) << k;
    }
    for (std::size_t k = nValues; k < nValues + nChannels * c.m_nPadded; ++k)
        ASSERT_TRUE(std::isnan(reader.FloatValue(0, k))) << k;

    // The marker at the last instant.
    ASSERT_EQ(reader.Int16("EVENT", "USED"), 1);
    EXPECT_EQ(reader.Strings("EVENT", "LABELS"), std::vector<std::string>{"stop"});
    const double fTime = 60.0 * reader.Float("EVENT", "TIMES", 0) + reader.Float("EVENT", "TIMES", 1);
    EXPECT_NEAR(fTime, (c.m_nInstants - 1) / c.m_fRate, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Lengths, EveryInstant, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<SLengthCase>& info) {
                             std::string strName;
                             for (const char* p = info.param.m_pszWhat; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p)))
                                     strName += *p;
                             return strName;
                         });

} // namespace
} // namespace tarvek::test
