#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace tarvek {

// Where a recording lands in a trial and at which rate: worked out before anything is
// written, told in the record and by --info.
struct CMergePlan {
    // The recording's samples per second, and the trial's analog rate after the merge.
    double m_fRecordingRate = 0;
    double m_fTrialRate = 0;
    bool m_bEqualRates = false;
    std::size_t m_nSamplesPerFrame = 0;
    // The trial had no analog channels: its rate was chosen for the recording.
    bool m_bNewAnalogRate = false;

    // Seconds from the trial's first frame to the recording's first sample, as asked or
    // as the edges give it, and the whole samples of the trial's rate it is applied as.
    double m_fOffset = 0;
    std::int64_t m_nShift = 0;
    // The edges a sync found: the recording's (in its samples) and the level it crosses;
    // the trial's (in its analog samples), when it was asked for.
    std::optional<double> m_fRecordingEdge;
    double m_fRecordingLevel = 0;
    std::string m_strRecordingChannel;
    std::optional<double> m_fTrialEdge;
    double m_fTrialLevel = 0;
    std::string m_strTrialChannel;

    // The trial's analog instants, and those the recording covers, [first, end).
    std::uint64_t m_nTrialInstants = 0;
    std::uint64_t m_nCoveredFirst = 0;
    std::uint64_t m_nCoveredEnd = 0;
    // The recording's instants that fall outside the trial.
    std::uint64_t m_nRecordingInstants = 0;
    std::uint64_t m_nCut = 0;

    // One line: "first sample at +0.0125 s (sync CH003@2.5: edge at sample 1234.56), 2000/s resampled to
    // 1000/s".
    std::string Describe() const;
};

} // namespace tarvek
