#pragma once

#include <optional>
#include <string>

namespace tarvek {

// How a recording is placed in the trial's time, as the user asks for it.
struct CAlignmentRule {
    enum class EKind { Start, Offset, Sync };

    // A channel and the level its rising edge crosses; no level: halfway between the
    // channel's least and greatest value.
    struct SEdge {
        std::string m_strChannel; // a number from 1, or a label
        std::optional<double> m_fLevel;
    };

    EKind m_eKind = EKind::Start;
    // Offset: seconds from the trial's first frame to the recording's first sample.
    double m_fOffset = 0;
    // Sync: the recording's edge lies at the trial's first frame, or at the trial's edge.
    SEdge m_recording;
    std::optional<SEdge> m_trial;

    // Reads "CHANNEL[@LEVEL][=TRIALCHANNEL[@LEVEL]]". False with the reason in strError.
    static bool ParseSync(const std::string& strText, CAlignmentRule& rule, std::string& strError);
    // Reads a number of seconds. False with the reason in strError.
    static bool ParseOffset(const std::string& strText, CAlignmentRule& rule, std::string& strError);

    // "--sync CH003@2.5", "--offset -0.25", or "start".
    std::string Describe() const;
};

} // namespace tarvek
