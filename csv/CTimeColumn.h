#pragma once

#include <cstdint>

namespace tarvek {

// The times of samples taken at a fixed rate, i / rate seconds, as PutSeconds writes them.
// Where the rate is a whole number whose times are short decimals (2000 per second: i x
// 0.0005), the text is made from whole numbers, several times faster than from the double.
class CTimeColumn {
public:
    explicit CTimeColumn(double fRate);

    // Writes the time of sample nIndex at p; returns the end.
    char* Put(char* p, std::uint64_t nIndex) const;

private:
    double m_fRate;
    // i / rate = i x m_nStep / 10^m_nDecimals; m_nStep is 0 when the rate is not such a number.
    std::uint64_t m_nStep = 0;
    int m_nDecimals = 0;
    std::uint64_t m_nPower = 1;
    // Above this the decimal may need more digits than a double keeps.
    std::uint64_t m_nLastExact = 0;
};

} // namespace tarvek
