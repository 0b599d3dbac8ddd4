#pragma once

#include "engine/CCod.h"
#include "wdq/CSampleCalibrator.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace tarvek {

// The calibrated values of an opened recording, read in chunks from any instant on: the
// values the calibrated layout writes, computed by the same code.
class CRecordingValues {
public:
    // Instants that one Read may ask for.
    static constexpr std::size_t kMaxInstantsPerRead = 1 << 14;

    // cod has been opened; it stays open and is read from here on.
    explicit CRecordingValues(CCod& cod);

    std::size_t GetChannels() const { return m_nChannels; }
    std::uint64_t GetInstants() const { return m_nInstants; }

    void Seek(std::uint64_t nInstant) { m_nNext = nInstant; }
    // Up to nInstants (at most kMaxInstantsPerRead) instants from the current one, every
    // channel of each; returns how many there were. A file that became shorter raises a
    // read CFileException.
    std::size_t Read(float* pValues, std::size_t nInstants);

private:
    CCod& m_cod;
    CSampleCalibrator m_calibrator;
    std::size_t m_nChannels;
    std::uint64_t m_nInstants;
    std::uint64_t m_nNext = 0;
    std::unique_ptr<std::uint8_t[]> m_words;
};

} // namespace tarvek
