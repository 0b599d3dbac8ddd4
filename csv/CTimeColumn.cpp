/*
 * Writes the time of each sample, i / rate seconds, as decimal text. For a whole rate from 1 to
 * 1e9 the constructor finds the smallest power of ten up to 10^12 that the rate divides, so each
 * time is i x step / 10^decimals in whole numbers. Put builds the text from those, and passes
 * other rates and indices beyond m_nLastExact to PutSeconds on the double.
 */
#include "csv/CTimeColumn.h"

#include "csv/CsvText.h"

#include <charconv>
#include <cmath>

namespace tarvek {

namespace {

// A decimal of at most 15 significant digits is the shortest text of the double nearest to
// it, which i / rate, divided in double, is.
constexpr std::uint64_t kExactDigits = 1000000000000000; // 10^15
constexpr int kMaxDecimals = 12;

} // namespace

CTimeColumn::CTimeColumn(double fRate) : m_fRate(fRate)
{
    // NaN fails both comparisons and is rejected too; m_nStep then stays 0.
    if (!(fRate >= 1 && fRate <= 1e9) || fRate != std::floor(fRate))
        return;
    const auto nRate = static_cast<std::uint64_t>(fRate);
    std::uint64_t nPower = 1;
    // Rate 2000: 1, 10, 100 and 1000 leave a remainder, 10000 does not, so the step is 5 with 4
    // decimals.
    for (int nDecimals = 0; nDecimals <= kMaxDecimals; ++nDecimals, nPower *= 10) {
        if (nPower % nRate == 0) {
            m_nStep = nPower / nRate;
            m_nDecimals = nDecimals;
            m_nPower = nPower;
            // This keeps i x step below 10^15.
            m_nLastExact = (kExactDigits - 1) / m_nStep;
            return;
        }
    }
}

char* CTimeColumn::Put(char* p, std::uint64_t nIndex) const
{
    if (m_nStep == 0 || nIndex > m_nLastExact)
        return PutSeconds(p, static_cast<double>(nIndex) / m_fRate);
    const std::uint64_t nValue = nIndex * m_nStep;
    p = std::to_chars(p, p + 20, nValue / m_nPower).ptr;
    std::uint64_t nFraction = nValue % m_nPower;
    if (nFraction == 0)
        return p;
    int nDigits = m_nDecimals;
    // nFraction is nonzero here, so the loop ends.
    while (nFraction % 10 == 0) {
        nFraction /= 10;
        --nDigits;
    }
    *p++ = '.';
    // Digits go right to left so that the fraction's leading zeros stay: index 3 at 2000 per
    // second gives 15, written "0.0015".
    for (int i = nDigits - 1; i >= 0; --i, nFraction /= 10)
        p[i] = static_cast<char>('0' + nFraction % 10);
    return p + nDigits;
}

} // namespace tarvek
