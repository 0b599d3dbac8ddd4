#pragma once

#include "wdq/CChannelInfo.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tarvek {

// Turns sample words into the values the recording software shows, m × counts + b of
// each word's channel, computed in double precision and rounded to the nearest float.
// Counts are the word shifted right by 2, or for HiRes recordings the word × 0.25.
class CSampleCalibrator {
public:
    CSampleCalibrator(const std::vector<CChannelInfo>& channels, bool bHiRes);

    // Converts nWords little-endian words into as many little-endian floats. nFirstWord is
    // the position of the first word in the sample data, which gives its channel.
    void Convert(const std::uint8_t* pWords, std::size_t nWords, std::uint64_t nFirstWord,
                 std::uint8_t* pValues) const;

    // The value of one word of channel nChannel.
    float Calibrate(std::uint16_t nWord, std::size_t nChannel) const;

private:
    std::size_t m_nChannels;
    std::size_t m_nPeriod; // a whole number of instants, long enough for vector loops
    bool m_bHiRes;
    bool m_bInFloatRange; // no value can overflow a float, so no check is needed
    // Scale and offset of each word of a period, then of one more instant, so that a
    // period may start at any channel.
    std::vector<double> m_fScales;
    std::vector<double> m_fOffsets;
};

} // namespace tarvek
