#pragma once

#include "merge/CRecordingValues.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct soxr;

namespace tarvek {

// A recording's channels at the analog instants of a trial, instant after instant: the
// recording's own values when the rates are equal, else resampled by a band-limited
// resampler (libsoxr), streaming through bounded buffers. Instant j of the trial holds the
// recording's value at instant j - nShift of the recording's values at the trial's rate;
// instants the recording does not reach hold 0.
class CTrialTimeChannels {
public:
    CTrialTimeChannels(CRecordingValues& recording, double fRecordingRate, double fTrialRate,
                       bool bEqualRates, std::int64_t nShift);
    ~CTrialTimeChannels();
    CTrialTimeChannels(const CTrialTimeChannels&) = delete;
    CTrialTimeChannels& operator=(const CTrialTimeChannels&) = delete;

    // The values of the next nInstants instants of the trial, every channel of each.
    void Fill(float* pValues, std::size_t nInstants);

    // The resampler's count of values at the trial's rate for nInstants of the recording.
    static std::uint64_t GetResampledInstants(std::uint64_t nInstants, double fRecordingRate,
                                              double fTrialRate);

private:
    // Copies up to nInstants values of the recording at the trial's rate into pValues;
    // fewer only at their end.
    std::size_t TakeCopied(float* pValues, std::size_t nInstants);
    std::size_t TakeResampled(float* pValues, std::size_t nInstants);
    // Resamples the next chunk of the recording, or what the resampler still holds.
    bool Resample();

    CRecordingValues& m_recording;
    std::size_t m_nChannels;
    bool m_bEqualRates;
    // The next instant of the trial, and its instant at the trial's rate in the recording.
    std::int64_t m_nNextOut;
    soxr* m_pResampler = nullptr;
    std::vector<float> m_input;
    std::size_t m_nInputHeld = 0;
    std::size_t m_nInputUsed = 0;
    std::vector<float> m_output;
    std::size_t m_nOutputUsed = 0;
    std::uint64_t m_nSkip = 0;
    bool m_bInputDone = false;
    bool m_bDrained = false;
};

} // namespace tarvek
