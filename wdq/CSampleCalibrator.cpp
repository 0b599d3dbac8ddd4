/*
 * Calibrates sample words into floats. The constructor lays out per-word scale and offset tables
 * covering one period of whole instants plus one extra instant. It also records whether every
 * channel's values stay well inside float range. Convert starts in those tables at the first
 * word's channel. It runs whole periods through a fixed-shape loop, using the AVX2 build when the
 * processor supports it; that choice is made once per process. The words left over, or all of them
 * when the range flag is false, go one at a time through Calibrate and NarrowToFloat.
 */
#include "wdq/CSampleCalibrator.h"

#include "engine/CByteStream.h"
#include "engine/NarrowToFloat.h"
#include "wdq/CSampleStream.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace tarvek {

namespace {

// Periods are at least this many words long.
constexpr std::size_t kMinPeriod = 64;
// Beyond this no value m × counts + b can come near the largest float.
constexpr double kSafeMagnitude = 1e37;

double Counts(std::uint16_t nWord, bool bHiRes)
{
    // Both encodings give the same counts for the same word: 0x0010 gives 16 × 0.25 = 4 as HiRes,
    // and 16 >> 2 = 4 otherwise.
    return bHiRes ? static_cast<std::int16_t>(nWord) * 0.25 : DecodeSample(nWord);
}

std::uint16_t GetWord(const std::uint8_t* p)
{
    // On a little-endian host the bytes are already the word; elsewhere it is assembled low byte
    // first.
    if constexpr (std::endian::native == std::endian::little) {
        std::uint16_t nWord;
        std::memcpy(&nWord, p, sizeof nWord);
        return nWord;
    } else {
        return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
    }
}

// Whole periods of words in a loop of fixed shape, which the compiler turns into vector
// code. The restrict pointers keep the byte stores from seeming to change the tables.
struct CPeriods {
    const std::uint8_t* m_pWords;
    std::uint8_t* m_pValues;
    std::size_t m_nPeriods;
    std::size_t m_nPeriod;
    const double* m_pScales;
    const double* m_pOffsets;
    double m_fCountsPerStep; // 0.25 for HiRes words, else 1
    int m_nShift;            // 0 for HiRes words, else 2
};

[[gnu::always_inline]] inline void ConvertPeriodsInline(const CPeriods& periods)
{
    const std::size_t nPeriod = periods.m_nPeriod;
    const double* __restrict pScales = periods.m_pScales;
    const double* __restrict pOffsets = periods.m_pOffsets;
    const double fCountsPerStep = periods.m_fCountsPerStep;
    const int nShift = periods.m_nShift;
    for (std::size_t k = 0; k < periods.m_nPeriods; ++k) {
        const std::uint8_t* __restrict pIn = periods.m_pWords + 2 * k * nPeriod;
        std::uint8_t* __restrict pOut = periods.m_pValues + 4 * k * nPeriod;
        for (std::size_t j = 0; j < nPeriod; ++j) {
            // The shift and the factor fold both encodings into one expression, as in Counts:
            // HiRes shifts by 0 and scales by 0.25, and other words shift by 2 and scale by 1, so
            // 0xFFF0 gives -4 both ways.
            const int nCounts = static_cast<std::int16_t>(GetWord(pIn + 2 * j)) >> nShift;
            // A plain float cast suffices because this loop runs only when m_bInFloatRange holds.
            PutFloat(pOut + 4 * j,
                     static_cast<float>(pScales[j] * (static_cast<double>(nCounts) * fCountsPerStep) +
                                        pOffsets[j]));
        }
    }
}

void ConvertPeriods(const CPeriods& periods)
{
    ConvertPeriodsInline(periods);
}

using ConvertPeriodsFn = void (*)(const CPeriods&);

#if defined(__x86_64__)
// The same loop in vectors twice as wide, where the processor has them. Neither version
// fuses a multiply and an add, so both give the same floats.
[[gnu::target("avx2")]] void ConvertPeriodsAvx2(const CPeriods& periods)
{
    ConvertPeriodsInline(periods);
}
#endif

ConvertPeriodsFn ChooseConvertPeriods()
{
#if defined(__x86_64__)
    if (__builtin_cpu_supports("avx2"))
        return ConvertPeriodsAvx2;
#endif
    return ConvertPeriods;
}

} // namespace

CSampleCalibrator::CSampleCalibrator(const std::vector<CChannelInfo>& channels, bool bHiRes)
    : m_nChannels(channels.empty() ? 1 : channels.size()), m_bHiRes(bHiRes), m_bInFloatRange(true)
{
    // The smallest multiple of the channel count that is not below kMinPeriod: 3 channels give 66
    // and 100 channels give 100. With no channel entries, one channel with a scale of 1 and an
    // offset of 0 is used.
    m_nPeriod = m_nChannels * ((kMinPeriod + m_nChannels - 1) / m_nChannels);
    // The extra instant keeps the tables in bounds when Convert starts at phase p: the last entry
    // read is p + m_nPeriod - 1, which is below m_nPeriod + m_nChannels.
    for (std::size_t i = 0; i < m_nPeriod + m_nChannels; ++i) {
        const CChannelInfo channel = channels.empty() ? CChannelInfo{} : channels[i % m_nChannels];
        m_fScales.push_back(channel.m_fScale);
        m_fOffsets.push_back(channel.m_fOffset);
    }
    // Counts never exceed 8192 in magnitude, so these bounds keep |m × counts + b| below 2e37, far
    // under the largest float. Negating the comparison makes a NaN scale or offset fail the test
    // too.
    for (const CChannelInfo& channel : channels)
        if (!(std::fabs(channel.m_fScale) < kSafeMagnitude / 8192 &&
              std::fabs(channel.m_fOffset) < kSafeMagnitude))
            m_bInFloatRange = false;
}

float CSampleCalibrator::Calibrate(std::uint16_t nWord, std::size_t nChannel) const
{
    return NarrowToFloat(m_fScales[nChannel] * Counts(nWord, m_bHiRes) + m_fOffsets[nChannel]);
}

void CSampleCalibrator::Convert(const std::uint8_t* pWords, std::size_t nWords, std::uint64_t nFirstWord,
                                std::uint8_t* pValues) const
{
    // The channel of the first word: with 3 channels, nFirstWord 7 gives phase 1, and the tables
    // are read from the second channel on.
    const std::size_t nPhase = static_cast<std::size_t>(nFirstWord % m_nChannels);
    const double* pScales = m_fScales.data() + nPhase;
    const double* pOffsets = m_fOffsets.data() + nPhase;
    std::size_t i = 0;
    if (m_bInFloatRange) {
        static const ConvertPeriodsFn pConvertPeriods = ChooseConvertPeriods();
        // Example: 1000 words with a period of 66 make 15 whole periods (990 words), leaving 10
        // for the loop below.
        const std::size_t nPeriods = nWords / m_nPeriod;
        pConvertPeriods({pWords, pValues, nPeriods, m_nPeriod, pScales, pOffsets, m_bHiRes ? 0.25 : 1.0,
                         m_bHiRes ? 0 : 2});
        i = nPeriods * m_nPeriod;
    }
    // Word by word, each word's channel being (nPhase + i) modulo the channel count.
    for (; i < nWords; ++i)
        PutFloat(pValues + 4 * i, Calibrate(GetWord(pWords + 2 * i), (nPhase + i) % m_nChannels));
}

} // namespace tarvek
