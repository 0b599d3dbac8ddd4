#pragma once

#include "c3d/CC3dParameterSection.h"

#include <cstddef>
#include <string>
#include <vector>

namespace tarvek {

// The analog channels of a C3D file as its ANALOG group describes them. A reader computes
// a channel's values from the stored ones as (stored - OFFSET) x SCALE x GEN_SCALE, with
// OFFSET signed as the format has it (read unsigned, as the samples, when ANALOG:FORMAT is
// "UNSIGNED"). Past 255 channels the entries go on in LABELS2, SCALE2, ..., LABELS3, ...
class CC3dAnalog {
public:
    struct SChannel {
        std::string m_strLabel;
        std::string m_strDescription;
        std::string m_strUnits;
        float m_fScale = 1;
        float m_fOffset = 0;
    };

    // Takes the descriptions of nChannels channels. A SCALE or OFFSET that lacks entries
    // gives a warning, and 1 or 0 for the entries it lacks.
    void Read(const CC3dParameterSection& parameters, std::size_t nChannels,
              std::vector<std::string>& warnings);

    // SCALE x GEN_SCALE, in the precision readers compute it in.
    float GetFactor(std::size_t nChannel) const { return m_channels[nChannel].m_fScale * m_fGenScale; }
    float Compute(std::size_t nChannel, float fStored) const
    {
        return (fStored - m_channels[nChannel].m_fOffset) * GetFactor(nChannel);
    }

    std::vector<SChannel> m_channels;
    float m_fGenScale = 1;
    // ANALOG:BITS, the converter's resolution; 0 when the file does not say.
    int m_nBits = 0;
    bool m_bUnsigned = false;
    // Samples per second of every channel.
    double m_fRate = 0;
};

} // namespace tarvek
