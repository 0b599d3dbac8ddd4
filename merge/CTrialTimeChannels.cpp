/*
 * Gives the recording's channels at the trial's analog instants, interleaved. Fill moves
 * m_nNextOut up from -nShift: zeros before the recording starts, then values copied straight from
 * CRecordingValues when the rates are equal, or taken from the soxr output buffer, then zeros once
 * the source runs out. In the resampled path Resample refills m_output from chunks held in m_input
 * and finally drains the filter, and TakeResampled first drops the outputs that fall before the
 * trial. Every buffer is sized from one read chunk.
 */
#include "merge/CTrialTimeChannels.h"

#include <soxr.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace tarvek {

namespace {

constexpr std::size_t kChunkInstants = CRecordingValues::kMaxInstantsPerRead;

} // namespace

// Shift 12 puts 12 zero instants before the recording; shift -12 makes the recording's instant 12
// at the trial's rate the trial's first.
CTrialTimeChannels::CTrialTimeChannels(CRecordingValues& recording, double fRecordingRate, double fTrialRate,
                                       bool bEqualRates, std::int64_t nShift)
    : m_recording(recording), m_nChannels(recording.GetChannels()), m_bEqualRates(bEqualRates),
      m_nNextOut(-nShift)
{
    m_input.resize(kChunkInstants * m_nChannels);
    if (m_bEqualRates) {
        // At equal rates the recording's instants are the trial's, so it can start right at the
        // first one needed.
        m_recording.Seek(m_nNextOut > 0 ? static_cast<std::uint64_t>(m_nNextOut) : 0);
        return;
    }
    // Resampled output has no seek, so the recording is read from its start and m_nSkip leading
    // outputs are discarded.
    m_recording.Seek(0);
    // Values before the trial's first instant are made, and dropped.
    m_nSkip = m_nNextOut > 0 ? static_cast<std::uint64_t>(m_nNextOut) : 0;
    // Linear phase, its delay taken out, so that value j lies at j / fTrialRate seconds from
    // the recording's first sample; one thread, as each conversion of a batch has. The
    // precision of the samples (16 bits: 96 dB down above the new Nyquist frequency, the
    // pass band flat to 91 % of it); 20 bits took a tenth longer for nothing the samples hold.
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_16_BITQ, 0);
    const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
    soxr_error_t error = nullptr;
    m_pResampler = soxr_create(fRecordingRate, fTrialRate, static_cast<unsigned>(m_nChannels), &error, &io,
                               &quality, &runtime);
    if (!m_pResampler || error)
        throw std::runtime_error(std::string("The resampler could not be made: ") + (error ? error : ""));
    // Output room per call is the chunk times the ratio plus 64 instants: 16384 at 1000 to 2000 Hz
    // gives 32832.
    const double fRatio = fTrialRate / fRecordingRate;
    m_output.reserve((static_cast<std::size_t>(std::ceil(fRatio * kChunkInstants)) + 64) * m_nChannels);
}

CTrialTimeChannels::~CTrialTimeChannels()
{
    if (m_pResampler)
        soxr_delete(m_pResampler);
}

// 1001 instants from 2000 to 1000 Hz give 500.5, rounded to 501; Cover takes this count to judge
// the covered span.
std::uint64_t CTrialTimeChannels::GetResampledInstants(std::uint64_t nInstants, double fRecordingRate,
                                                       double fTrialRate)
{
    return static_cast<std::uint64_t>(
        std::llround(static_cast<double>(nInstants) * fTrialRate / fRecordingRate));
}

// Each turn of the loop fills a run of zeros, a run of values, or zeros for the rest; as
// m_nNextOut keeps counting, later calls past the end keep getting zeros.
void CTrialTimeChannels::Fill(float* pValues, std::size_t nInstants)
{
    while (nInstants > 0) {
        std::size_t nDone = 0;
        if (m_nNextOut < 0) {
            // Before the recording's first value.
            nDone = static_cast<std::size_t>(
                std::min<std::int64_t>(-m_nNextOut, static_cast<std::int64_t>(nInstants)));
            std::fill(pValues, pValues + nDone * m_nChannels, 0.0f);
        } else {
            nDone = m_bEqualRates ? TakeCopied(pValues, nInstants) : TakeResampled(pValues, nInstants);
            if (nDone == 0) {
                // After its last.
                std::fill(pValues, pValues + nInstants * m_nChannels, 0.0f);
                nDone = nInstants;
            }
        }
        pValues += nDone * m_nChannels;
        nInstants -= nDone;
        m_nNextOut += static_cast<std::int64_t>(nDone);
    }
}

std::size_t CTrialTimeChannels::TakeCopied(float* pValues, std::size_t nInstants)
{
    // At most one chunk per call; Fill loops for the remainder.
    return m_recording.Read(pValues, std::min(nInstants, kChunkInstants));
}

std::size_t CTrialTimeChannels::TakeResampled(float* pValues, std::size_t nInstants)
{
    // If the recording ends before the skip is used up, 0 tells Fill to write zeros.
    while (m_nSkip > 0) {
        if (m_nOutputUsed == m_output.size() && !Resample())
            return 0;
        const std::size_t nDrop = static_cast<std::size_t>(
            std::min<std::uint64_t>(m_nSkip, (m_output.size() - m_nOutputUsed) / m_nChannels));
        m_nOutputUsed += nDrop * m_nChannels;
        m_nSkip -= nDrop;
    }
    if (m_nOutputUsed == m_output.size() && !Resample())
        return 0;
    const std::size_t nHeld = (m_output.size() - m_nOutputUsed) / m_nChannels;
    const std::size_t nTake = std::min(nInstants, nHeld);
    std::copy_n(m_output.begin() + static_cast<std::ptrdiff_t>(m_nOutputUsed), nTake * m_nChannels, pValues);
    m_nOutputUsed += nTake * m_nChannels;
    return nTake;
}

bool CTrialTimeChannels::Resample()
{
    // The reserved capacity is the output limit; resizing exposes it for soxr to write into, and
    // it is shrunk to what was made afterwards.
    const std::size_t nCapacity = m_output.capacity() / m_nChannels;
    m_output.resize(nCapacity * m_nChannels);
    m_nOutputUsed = 0;
    std::size_t nOut = 0;
    // soxr may take input and give nothing while its filter fills, so input is fed until output
    // appears or a flushing call gives none, after which Resample returns false at once.
    while (nOut == 0 && !m_bDrained) {
        if (m_nInputUsed == m_nInputHeld && !m_bInputDone) {
            m_nInputHeld = m_recording.Read(m_input.data(), kChunkInstants);
            m_nInputUsed = 0;
            m_bInputDone = m_nInputHeld == 0;
        }
        // Without input, the resampler gives what its filter still holds, then nothing.
        const float* pIn = m_bInputDone ? nullptr : m_input.data() + m_nInputUsed * m_nChannels;
        std::size_t nUsed = 0;
        const soxr_error_t error =
            soxr_process(m_pResampler, pIn, m_bInputDone ? 0 : m_nInputHeld - m_nInputUsed, &nUsed,
                         m_output.data(), nCapacity, &nOut);
        if (error)
            throw std::runtime_error(std::string("The resampler failed: ") + error);
        m_nInputUsed += nUsed;
        if (m_bInputDone && nOut == 0)
            m_bDrained = true;
    }
    m_output.resize(nOut * m_nChannels);
    return nOut > 0;
}

} // namespace tarvek
