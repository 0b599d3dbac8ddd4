/*
 * Tests how the WDQ reader reads a header: which header size picks which variant, where the
 * channel count and sample rate come from, which bad headers are refused and with which message,
 * and how the sample count follows from the data byte count. Each case builds a file with
 * CWdqBuilder, opens it through COpenedRecording, and checks the fields set on m_cod and the
 * messages and warnings the host collected.
 */
#include "tests/support/COpenedRecording.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace tarvek::test {
namespace {

// One instant of samples per channel, so that a good header opens.
CWdqBuilder Header(std::uint16_t nHeaderSize, std::uint8_t nChannelByte, double fInterval)
{
    CWdqBuilder builder;
    builder.m_nHeaderSize = nHeaderSize;
    builder.m_nChannelByte = nChannelByte;
    builder.m_fInterval = fInterval;
    // One zero word per channel gives exactly one instant of data. Channels() masks the byte to
    // its low five bits only at size 1156, so 0x23 gives 3 words there and 35 at any other size,
    // and a zero channel count still gets one word.
    builder.m_words.assign(static_cast<std::size_t>(builder.Channels() > 0 ? builder.Channels() : 1), 0);
    return builder;
}

TEST(Header, SizeSelectsTheVariant)
{
    // Channel byte 0x23 holds 3 channels in its low five bits, 35 as a whole; the large
    // variant takes its rate from bytes 1 to 3 and ignores the interval.
    struct Case {
        std::uint16_t nHeaderSize;
        int nChannels;
        float fRate;
    };
    // Only size 1156 reads the low five bits; 1155 and 1157 take the whole byte. Up to 5296 the
    // rate comes from the 0.001 interval, giving 1000 per second. From 5297 on it comes from the
    // rate bytes, which give 100 here.
    const Case cases[] = {
        {1156, 3, 1000},  {1155, 35, 1000},   {1157, 35, 1000},
        {5296, 35, 1000}, {5297, 35, 100.0f}, {65535, 35, 100.0f},
    };
    for (const Case& c : cases) {
        CWdqBuilder builder = Header(c.nHeaderSize, 0x23, 0.001);
        builder.m_nRateWord = 3500;
        COpenedRecording recording(builder);
        ASSERT_TRUE(recording.m_bOpened) << c.nHeaderSize;
        EXPECT_EQ(recording.m_cod.m_bExtendedHeader, c.nHeaderSize != 1156);
        EXPECT_EQ(recording.m_cod.m_nChannels, c.nChannels) << c.nHeaderSize;
        EXPECT_EQ(recording.m_cod.m_fSampleRate, c.fRate) << c.nHeaderSize;
    }
}

TEST(Header, ChannelCountAndRate)
{
    struct Case {
        std::uint16_t nHeaderSize;
        std::uint8_t nChannelByte;
        double fInterval;
        int nChannels;
        float fRate;
    };
    // In the small header 0x3F keeps 31 and 0xE3 keeps 3, and an interval of 0.0005 gives 2000 per
    // second. At size 2000 the whole byte counts, up to 255.
    const Case cases[] = {
        {1156, 0x3F, 0.001, 31, 1000},
        {1156, 0xE3, 0.0005, 3, 2000},
        {2000, 200, 0.001, 200, 1000},
        {2000, 255, 0.004, 255, 250},
    };
    for (const Case& c : cases) {
        COpenedRecording recording(Header(c.nHeaderSize, c.nChannelByte, c.fInterval));
        ASSERT_TRUE(recording.m_bOpened);
        EXPECT_EQ(recording.m_cod.m_nChannels, c.nChannels);
        EXPECT_EQ(recording.m_cod.m_fSampleRate, c.fRate);
    }
}

TEST(Header, LargeVariantAddsByteOneToTheRateWord)
{
    struct Case {
        std::uint8_t nAddend;
        std::uint16_t nWord;
        float fRate;
    };
    for (const Case& c : {Case{0, 4000, 1000}, Case{16, 4000, 1004}}) {
        // An interval of 1 s would mean a rate of 1, so the expected 1000 and 1004 can only come
        // from the rate bytes.
        CWdqBuilder builder = Header(6000, 4, 1.0);
        builder.m_nRateAddend = c.nAddend;
        builder.m_nRateWord = c.nWord;
        COpenedRecording recording(builder);
        ASSERT_TRUE(recording.m_bOpened);
        EXPECT_EQ(recording.m_cod.m_fSampleRate, c.fRate);
    }
}

TEST(Header, RejectedHeadersShowTheirMessageWithTheErrorIcon)
{
    const double fInf = std::numeric_limits<double>::infinity();
    const double fNaN = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* pszWhat;
        std::uint16_t nHeaderSize;
        std::uint8_t nChannelByte;
        std::uint8_t nAddend;
        std::uint16_t nWord;
        double fInterval;
        const char* pszMessage;
    };
    // With no channels and a negative interval, the legacy header reports the missing channels
    // while a standard one reports the rate, which shows the order of the two checks in each
    // variant. A rate of exactly 1638400 is refused, while the next test accepts the float just
    // under it.
    const Case cases[] = {
        {"legacy, no channel bits", 1156, 0xE0, 0, 0, 0.001, kMsgNoChannelsLegacy},
        {"legacy tests channels before the rate", 1156, 0x00, 0, 0, -0.001, kMsgNoChannelsLegacy},
        {"standard tests the rate first", 2000, 0, 0, 0, -0.001, kMsgSamplingRate},
        {"standard, no channels", 2000, 0, 0, 0, 0.001, kMsgNoChannels},
        {"negative interval", 2000, 2, 0, 0, -0.001, kMsgSamplingRate},
        {"NaN interval", 2000, 2, 0, 0, fNaN, kMsgSamplingRate},
        {"zero interval: infinite rate", 2000, 2, 0, 0, 0.0, kMsgSamplingRate},
        {"infinite interval: zero rate", 2000, 2, 0, 0, fInf, kMsgSamplingRate},
        {"rate of 1638400", 2000, 1, 0, 0, 1.0 / 1638400, kMsgSamplingRate},
        {"tiny interval: rate beyond a float", 2000, 1, 0, 0, 1e-300, kMsgSamplingRate},
        {"large, nothing at all", 6000, 0, 0, 0, 0.001, kMsgSamplingRate},
        {"large, no channels but a rate", 6000, 0, 0, 1000, 0.001, kMsgNoChannels},
        {"large, zero rate", 6000, 3, 0, 0, 0.001, kMsgSamplingRate},
    };
    for (const Case& c : cases) {
        CWdqBuilder builder = Header(c.nHeaderSize, c.nChannelByte, c.fInterval);
        builder.m_nRateAddend = c.nAddend;
        builder.m_nRateWord = c.nWord;
        COpenedRecording recording(builder);
        EXPECT_FALSE(recording.m_bOpened) << c.pszWhat;
        ASSERT_EQ(recording.m_host.m_messages.size(), 1u) << c.pszWhat;
        EXPECT_EQ(recording.m_host.m_messages[0].first, c.pszMessage) << c.pszWhat;
        EXPECT_EQ(recording.m_host.m_messages[0].second, EMessageIcon::Error) << c.pszWhat;
        // A refused header must stop before any parameter is built or any buffer allocated.
        EXPECT_TRUE(recording.m_cod.m_params.empty()) << c.pszWhat;
        EXPECT_FALSE(recording.m_cod.m_bBuffersAllocated) << c.pszWhat;
    }
}

TEST(Header, JustBelowTheRateLimitIsAccepted)
{
    // The largest float below the limit.
    COpenedRecording recording(Header(2000, 1, 1.0 / 1638399.875));
    ASSERT_TRUE(recording.m_bOpened);
    EXPECT_EQ(recording.m_cod.m_nSamplesPerFrame, 32760);
}

TEST(Header, SampleCountDropsTheRemainderOfTheDataBytes)
{
    CWdqBuilder builder = Header(2000, 3, 0.001);
    // DataBytes reports the 4001 given rather than the 4002 that the 2001 words fill. 4001 bytes
    // hold 2000 whole words, which make 666 instants of 3 channels with two words left over.
    builder.m_words.assign(2001, 0);
    builder.m_nDataBytes = 4001;
    COpenedRecording recording(builder);
    ASSERT_TRUE(recording.m_bOpened);
    EXPECT_EQ(recording.m_cod.m_nSamples, 666u);
    // Nothing of the odd byte; 666 = 33 x 20 + 6.
    EXPECT_EQ(
        recording.m_host.m_warnings,
        std::vector<std::string>{"The last 6 instants of each channel (0.006 s) are not kept in this layout; "
                                 "convert with calibrated values to keep them"});
}

} // namespace
} // namespace tarvek::test
