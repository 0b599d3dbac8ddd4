// The text of values and fields: the shortest text that reads back as the same number,
// and fields quoted as RFC 4180 has it. (The locale: CsvExportTest.)

#include "csv/CsvText.h"
#include "csv/CTimeColumn.h"
#include "csv/CWordTexts.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace tarvek::test {
namespace {

std::string Text(float fValue)
{
    char sz[kMaxValueText];
    return std::string(sz, PutValue(sz, fValue));
}

std::string Seconds(double fValue)
{
    char sz[kMaxSecondsText];
    return std::string(sz, PutSeconds(sz, fValue));
}

float FromBits(std::uint32_t nBits)
{
    float f;
    std::memcpy(&f, &nBits, sizeof f);
    return f;
}

std::uint32_t Bits(float f)
{
    std::uint32_t n;
    std::memcpy(&n, &f, sizeof n);
    return n;
}

// The shortest text of printf's %g that reads back as f: an oracle of its own.
std::string ShortestPrintf(float f)
{
    char sz[64];
    for (int nDigits = 1; nDigits <= 9; ++nDigits) {
        std::snprintf(sz, sizeof sz, "%.*g", nDigits, static_cast<double>(f));
        if (std::strtof(sz, nullptr) == f)
            break;
    }
    return sz;
}

TEST(CsvText, ValuesAsTheirShortestText)
{
    const struct {
        float fValue;
        const char* pszText;
    } cases[] = {
        {0.0f, "0"},
        {-0.0f, "-0"},
        {1.0f, "1"},
        {-2.25f, "-2.25"},
        {0.1f, "0.1"},
        {1.0f / 3.0f, "0.33333334"},
        {100.0f, "100"},
        {123456.7f, "123456.7"},
        {16777216.0f, "16777216"},
        {1e10f, "1e+10"},
        {FLT_MAX, "3.4028235e+38"},
        {-FLT_MAX, "-3.4028235e+38"},
        {FLT_MIN, "1.1754944e-38"},
        {FromBits(0x007FFFFF), "1.1754942e-38"}, // the largest subnormal
        {FromBits(0x00000001), "1e-45"},         // the smallest
        {FromBits(0x80000001), "-1e-45"},
        {0.0012207031f, "0.0012207031"}, // 10 V over 8192 counts
    };
    for (const auto& c : cases)
        EXPECT_EQ(Text(c.fValue), c.pszText) << "bits " << std::hex << Bits(c.fValue);
}

TEST(CsvText, NotANumberAndInfinitiesInTheWordsEveryReaderKnows)
{
    EXPECT_EQ(Text(std::numeric_limits<float>::quiet_NaN()), "NaN");
    EXPECT_EQ(Text(-std::numeric_limits<float>::quiet_NaN()), "NaN");
    EXPECT_EQ(Text(FromBits(0x7F800001)), "NaN"); // signalling, with a payload
    EXPECT_EQ(Text(FromBits(0xFFC12345)), "NaN");
    EXPECT_EQ(Text(std::numeric_limits<float>::infinity()), "Inf");
    EXPECT_EQ(Text(-std::numeric_limits<float>::infinity()), "-Inf");
    EXPECT_EQ(Seconds(std::nan("")), "NaN");
    // strtof, as pandas, R and numpy do, reads them back.
    EXPECT_TRUE(std::isnan(std::strtof("NaN", nullptr)));
    EXPECT_EQ(std::strtof("-Inf", nullptr), -std::numeric_limits<float>::infinity());
}

// Every binade of both signs, normal and subnormal, at many places within it: each text
// reads back to the very bits, and is no longer than the shortest that printf finds.
TEST(CsvText, EveryClassOfFloatReadsBackExactlyFromTheShortestText)
{
    int nChecked = 0;
    for (std::uint32_t nSign = 0; nSign < 2; ++nSign) {
        for (std::uint32_t nExponent = 0; nExponent < 255; ++nExponent) {
            for (std::uint32_t nStep = 0; nStep < 64; ++nStep) {
                const std::uint32_t nMantissa = (nStep * 0x9E3779u + nExponent * 7919u) & 0x7FFFFFu;
                const float f = FromBits(nSign << 31 | nExponent << 23 | nMantissa);
                const std::string strText = Text(f);
                ASSERT_LE(strText.size(), kMaxValueText);
                ASSERT_EQ(Bits(std::strtof(strText.c_str(), nullptr)), Bits(f)) << strText;
                ASSERT_LE(strText.size(), ShortestPrintf(f).size()) << strText;
                ++nChecked;
            }
        }
    }
    EXPECT_EQ(nChecked, 2 * 255 * 64);
}

TEST(CsvText, SecondsReadBackAsTheSameDoubleWithoutAnExponentWhereTheyCan)
{
    EXPECT_EQ(Seconds(0), "0");
    EXPECT_EQ(Seconds(1.0 / 2000), "0.0005");
    EXPECT_EQ(Seconds(1.0 / 250), "0.004");
    EXPECT_EQ(Seconds(33554431.0 / 2000), "16777.2155");
    EXPECT_EQ(Seconds(1.0 / 3), "0.3333333333333333");
    EXPECT_EQ(Seconds(1e-300), "1e-300");
    for (const double f : {1e-300, 4.9e-324, -1.7976931348623157e308, 123456.789012345678, 1e20})
        EXPECT_EQ(std::strtod(Seconds(f).c_str(), nullptr), f);
}

// The times made from whole numbers are those of the double i / rate, at any rate and
// however far into a recording.
TEST(CsvText, ATimeColumnWritesWhatTheDoubleGives)
{
    for (const double fRate : {1.0, 50.0, 100.0, 120.0, 250.0, 1000.0, 1024.0, 1111.0, 2000.0, 2048.0, 4000.0,
                               1e6, 1e9, 2500.5, 0.25}) {
        const CTimeColumn column(fRate);
        for (std::uint64_t nIndex = 0; nIndex < (1ull << 60);
             nIndex = nIndex < 5000 ? nIndex + 1 : nIndex * 3 + 1) {
            char sz[kMaxSecondsText];
            const std::string strText(sz, column.Put(sz, nIndex));
            ASSERT_EQ(strText, Seconds(static_cast<double>(nIndex) / fRate)) << nIndex << " at " << fRate;
        }
    }
}

TEST(CsvText, ACellOfAWordIsACommaAndTheTextOfItsValue)
{
    int nValues = 0;
    CWordTexts texts(
        [&nValues](std::uint16_t nWord) {
            ++nValues;
            return static_cast<float>(static_cast<std::int16_t>(nWord) >> 2) * 0.1f;
        },
        2);
    for (const std::uint16_t nWord : {0x0000, 0x0007, 0xFFFC, 0x7FFF, 0x8000, 0x0004, 0x0005}) {
        char sz[64];
        const std::string strCell(sz, texts.Put(sz, nWord));
        EXPECT_EQ(strCell, "," + Text(static_cast<float>(static_cast<std::int16_t>(nWord) >> 2) * 0.1f));
    }
    // Words that differ in their two low bits only have one cell, made once.
    EXPECT_EQ(nValues, 5);
}

TEST(CsvText, FieldsAreQuotedOnlyWhenTheyMustBe)
{
    const struct {
        const char* pszField;
        const char* pszText;
    } cases[] = {
        {"", ""},
        {"Left Quad", "Left Quad"},
        {"Fz (N)", "Fz (N)"},
        {"R,ASI", "\"R,ASI\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"cr\rhere", "\"cr\rhere\""},
        {"\"", "\"\"\"\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QuoteField(c.pszField), c.pszText) << c.pszField;
}

} // namespace
} // namespace tarvek::test
