/*
 * Merges a recording's channels and event markers into a copy of a C3D trial. Open comes first: it
 * reads the trial and opens the recording, then chooses rates, aligns, works out coverage, and
 * builds the parameter section and the header, in that order. Any failing step shows its message
 * and stops. Write then streams the header, parameters and frames to a temporary file; each analog
 * instant carries the trial's stored channels followed by the recording's samples, resampled when
 * the rates differ.
 */
#include "merge/CMerger.h"

#include "c3d/CC3dSectionWriter.h"
#include "engine/LetterCase.h"
#include "merge/CChannelsAhead.h"
#include "merge/CRecordingValues.h"
#include "merge/CTrialTimeChannels.h"
#include "merge/MergeText.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace tarvek {

using namespace merge_text;

namespace {

// Frames move in chunks of about 1 MiB; a frame holds at most 65535 analog values, a parameter
// section at most 255 blocks, and event labels keep 32 characters.
constexpr std::size_t kChunkBytes = 1 << 20;
constexpr std::size_t kMaxAnalogPerFrame = 65535;
constexpr std::size_t kMaxSectionBlocks = 255;
constexpr std::size_t kEventLabelWidth = 32;
// Rates further apart make the resampler's filters too long to be worth making.
constexpr double kMaxRateRatio = 1024;
// ANALOG:RATE agrees with the frame rate times the samples per frame, to what a float keeps.
constexpr double kRateTolerance = 1e-5;

// Rates are kept in 32-bit floats: they are the same when their floats are, or neighbours.
bool SameRate(double fFirst, double fSecond)
{
    // 1000 and 1000.00001 round to the same float and so count as one rate.
    const auto f = static_cast<float>(fFirst);
    const auto g = static_cast<float>(fSecond);
    return f == g || std::nextafter(f, g) == g;
}

// The SCALE that makes a reader's SCALE x GEN_SCALE exactly 1 where a float allows it.
float ScaleUnder(float fGenScale)
{
    // A zero, non-finite or unit GEN_SCALE gets 1. Otherwise 1/GEN_SCALE and its two float
    // neighbours are tried for a product of exactly 1; 0.5 gives 2 at once.
    if (fGenScale == 1.0f || !std::isfinite(fGenScale) || fGenScale == 0.0f)
        return 1.0f;
    const float fScale = 1.0f / fGenScale;
    for (const float f : {fScale, std::nextafter(fScale, 0.0f), std::nextafter(fScale, 2 * fScale)})
        if (f * fGenScale == 1.0f)
            return f;
    return fScale;
}

} // namespace

CMerger::CMerger(CMessageSink& sink, CFileSystem& fileSystem) : m_sink(sink), m_fileSystem(fileSystem) {}

CMerger::~CMerger() = default;

bool CMerger::Fail(const std::string& strMessage)
{
    m_eFailure = EFailure::Merge;
    m_sink.ShowMessage(strMessage, EMessageIcon::Warning);
    return false;
}

bool CMerger::Open(const std::string& strTrial, const std::string& strRecording, const CAlignmentRule& rule)
{
    m_strTrial = strTrial;
    m_strRecording = strRecording;
    if (!ReadTrial(strTrial))
        return false;
    // BuildParameters reads the plan's m_nShift and m_nTrialInstants, so it runs only after Align
    // and Cover.
    m_pCod = std::make_unique<CCod>(m_sink, m_fileSystem);
    m_pCod->m_strSourcePath = strRecording;
    m_pCod->m_bCalibrated = true;
    if (!m_pCod->Open()) {
        // Only this failure is marked Recording, which CMergeJob reports as a file it could not
        // open.
        m_eFailure = EFailure::Recording;
        return false;
    }
    if (!ChooseRates() || !Align(rule))
        return false;
    Cover();
    if (!BuildParameters())
        return false;
    BuildHeader();
    return true;
}

bool CMerger::ReadTrial(const std::string& strTrial)
{
    m_pTrialFile = m_fileSystem.OpenRead(strTrial);
    if (!m_pTrialFile)
        return Fail("Could not open the trial " + strTrial);
    m_pReader = std::make_unique<CC3dReader>(*m_pTrialFile);
    const std::string strError = m_pReader->Open();
    if (!strError.empty())
        return Fail("Could not read the trial " + strTrial + ": " + strError);
    for (const std::string& strWarning : m_pReader->GetWarnings())
        m_sink.ShowWarning("The trial " + strTrial + ": " + strWarning);
    // Every rate and count below is derived from the frames and the frame rate, so both must be
    // usable.
    if (m_pReader->GetFrames() == 0)
        return Fail("The trial " + strTrial + " holds no frames");
    if (!(m_pReader->GetFrameRate() > 0) || !std::isfinite(m_pReader->GetFrameRate()))
        return Fail("The trial " + strTrial + " has no frame rate");
    return true;
}

bool CMerger::ChooseRates()
{
    const CC3dDataSection& data = m_pReader->GetData();
    const double fFrameRate = m_pReader->GetFrameRate();
    m_plan.m_fRecordingRate = m_pCod->m_fSampleRate;
    if (data.m_nChannels > 0) {
        m_plan.m_nSamplesPerFrame = data.m_nSamplesPerFrame;
        m_plan.m_fTrialRate = m_pReader->GetAnalogRate();
        // The samples of a frame lie between it and the next, whatever ANALOG:RATE says.
        const double fImplied = fFrameRate * static_cast<double>(data.m_nSamplesPerFrame);
        // Negated so that a NaN rate also disagrees. At 100 frames per second and 10 samples per
        // frame, an ANALOG:RATE of 1200 is warned about and 1000 is used.
        if (!(std::fabs(m_plan.m_fTrialRate - fImplied) <= kRateTolerance * fImplied)) {
            m_sink.ShowWarning(
                "The trial's ANALOG:RATE " + Number(m_plan.m_fTrialRate) + " is not its " +
                Number(fFrameRate) + " frames per second times " + std::to_string(data.m_nSamplesPerFrame) +
                " samples per frame; its samples are " + "taken as " + Number(fImplied) + " per second");
            m_plan.m_fTrialRate = fImplied;
        }
    } else {
        // The smallest whole multiple of the frame rate at or above the recording's rate.
        const double fRatio = m_plan.m_fRecordingRate / fFrameRate;
        // At 100 frames per second, 2048/s needs 21 samples per frame, giving 2100/s. For
        // 1000.00001/s the ratio rounds up to 11, but 10 already matches, so 10 is used. A rate
        // below the frame rate gets 1.
        double fPerFrame = std::ceil(fRatio);
        if (fPerFrame > 1 && SameRate((fPerFrame - 1) * fFrameRate, m_plan.m_fRecordingRate))
            fPerFrame -= 1;
        // Negated so a NaN or infinite count also fails.
        if (!(fPerFrame <= static_cast<double>(kMaxAnalogPerFrame)))
            return Fail("The recording's rate of " + Number(m_plan.m_fRecordingRate) +
                        " samples per second is too far above the trial's " + Number(fFrameRate) +
                        " frames per second");
        m_plan.m_nSamplesPerFrame = static_cast<std::size_t>(std::max(1.0, fPerFrame));
        m_plan.m_fTrialRate = static_cast<double>(m_plan.m_nSamplesPerFrame) * fFrameRate;
        m_plan.m_bNewAnalogRate = true;
    }
    m_plan.m_bEqualRates = SameRate(m_plan.m_fTrialRate, m_plan.m_fRecordingRate);
    const double fRatio = m_plan.m_fTrialRate / m_plan.m_fRecordingRate;
    // Rates more than 1024 times apart, or a NaN ratio, stop the merge before any resampler is
    // made.
    if (!(fRatio >= 1 / kMaxRateRatio && fRatio <= kMaxRateRatio))
        return Fail("The trial's analog rate of " + Number(m_plan.m_fTrialRate) +
                    " per second and the recording's " + Number(m_plan.m_fRecordingRate) + " are more than " +
                    Number(kMaxRateRatio) +
                    " times apart; the recording cannot be resampled to the trial's rate");
    const std::size_t nChannels = data.m_nChannels + static_cast<std::size_t>(m_pCod->m_nChannels);
    // The header keeps analog values per frame in 16 bits, so all channels times samples per frame
    // must stay within 65535.
    if (nChannels * m_plan.m_nSamplesPerFrame > kMaxAnalogPerFrame)
        return Fail("The trial's " + std::to_string(data.m_nChannels) + " and the recording's " +
                    std::to_string(m_pCod->m_nChannels) + " channels at " +
                    std::to_string(m_plan.m_nSamplesPerFrame) +
                    " samples per frame pass the 65535 analog values a C3D frame can hold");
    // Only downsampling warns, since bringing samples to the lower rate drops what lies above half
    // of it.
    if (!m_plan.m_bEqualRates && m_plan.m_fRecordingRate > m_plan.m_fTrialRate)
        m_sink.ShowWarning("The recording's " + Number(m_plan.m_fRecordingRate) +
                           " samples per second are brought to the trial's " + Number(m_plan.m_fTrialRate) +
                           " per second: what lies above " + Number(m_plan.m_fTrialRate / 2) +
                           " Hz is filtered out");
    return true;
}

bool CMerger::BuildParameters()
{
    const CC3dAnalog& analog = m_pReader->GetAnalog();
    m_pParameters = std::make_unique<CMergedParameters>(m_pReader->GetParameters());

    std::vector<CMergedParameters::SChannel> channels;
    const std::vector<std::string>& labels = Strings(*m_pCod, "Labels");
    const std::vector<std::string>& descriptions = Strings(*m_pCod, "Descriptions");
    const std::vector<std::string>& units = Strings(*m_pCod, "Units");
    std::string strClashes;
    for (std::size_t c = 0; c < labels.size(); ++c) {
        channels.push_back({labels[c], descriptions[c], units[c]});
        for (const CC3dAnalog::SChannel& old : analog.m_channels)
            if (Upper(Trimmed(old.m_strLabel)) == Upper(labels[c])) {
                strClashes += (strClashes.empty() ? "" : ", ") + labels[c];
                break;
            }
    }
    if (!strClashes.empty())
        m_sink.ShowWarning("The trial has channels of the same labels as the recording's: " + strClashes);
    if (!std::isfinite(analog.m_fGenScale) || analog.m_fGenScale == 0.0f)
        m_sink.ShowWarning("The trial's ANALOG:GEN_SCALE is " + Number(analog.m_fGenScale) +
                           ", so readers compute no values from any channel");
    const std::optional<float> fRate = m_plan.m_bNewAnalogRate
                                           ? std::optional<float>(static_cast<float>(m_plan.m_fTrialRate))
                                           : std::nullopt;
    m_pParameters->AddChannels(analog.m_channels.size(), channels, ScaleUnder(analog.m_fGenScale), fRate);

    // The markers where the recording's samples were placed, within the trial.
    const double fStart = m_pReader->GetStartTime();
    const double fPlaced = static_cast<double>(m_plan.m_nShift) / m_plan.m_fTrialRate;
    const double fEnd = static_cast<double>(m_plan.m_nTrialInstants) / m_plan.m_fTrialRate;
    std::vector<CMergedParameters::SEvent> events;
    std::size_t nOutside = 0;
    for (const CEventMarker& marker : m_pCod->m_events) {
        // A marker lands at the applied shift plus its instant over the recording rate. Only
        // markers within [0, trial length) are kept, and their time is offset by the trial's start
        // time.
        const double fTime = fPlaced + static_cast<double>(marker.m_nInstant) / m_plan.m_fRecordingRate;
        if (fTime < 0 || fTime >= fEnd) {
            ++nOutside;
            continue;
        }
        events.push_back(
            {marker.m_strComment.empty() ? "Event" : marker.m_strComment.substr(0, kEventLabelWidth),
             marker.m_strComment, fStart + fTime});
    }
    if (nOutside > 0)
        m_sink.ShowWarning(std::to_string(nOutside) +
                           " of the recording's event markers lie outside the trial " + "and are left out");
    m_pParameters->AddEvents(m_pReader->GetEvents().size(), events);

    // Frame counts are rewritten only when the trial holds fewer frames than it counts.
    if (m_pReader->GetFrames() < m_pReader->GetCountedFrames())
        m_pParameters->SetFrames(m_pReader->GetFirstFrame(), m_pReader->GetFrames());
    const float fPointScale = std::fabs(m_pReader->GetPoints().m_fScale);
    // Made negative, with 1 standing in for a zero or non-finite scale, which in C3D marks float
    // point data; BuildHeader writes the same value, so header and parameter agree.
    m_pParameters->SetPointScale(std::isfinite(fPointScale) && fPointScale > 0 ? -fPointScale : -1.0f);
    const std::size_t nBlocks = (m_pParameters->GetBytes() + CC3dParameterSection::kBlockBytes - 1) /
                                CC3dParameterSection::kBlockBytes;
    if (nBlocks > kMaxSectionBlocks)
        return Fail("The trial's parameters with the recording's channels would take " +
                    std::to_string(nBlocks) + " blocks, more than the 255 of a C3D parameter section");
    return true;
}

void CMerger::BuildHeader()
{
    m_header = m_pReader->GetHeader();
    const std::size_t nChannels =
        m_pReader->GetData().m_nChannels + static_cast<std::size_t>(m_pCod->m_nChannels);
    // These casts hold because ChooseRates refused more than 65535 values per frame.
    m_header.m_nAnalogPerFrame = static_cast<std::uint16_t>(nChannels * m_plan.m_nSamplesPerFrame);
    m_header.m_nSamplesPerFrame = static_cast<std::uint16_t>(m_plan.m_nSamplesPerFrame);
    const float fPointScale = std::fabs(m_pReader->GetPoints().m_fScale);
    m_header.m_fScale = std::isfinite(fPointScale) && fPointScale > 0 ? -fPointScale : -1.0f;
    m_header.m_fFrameRate = static_cast<float>(m_pReader->GetFrameRate());
    // A trial cut short is written with the frames it holds.
    if (m_pReader->GetFrames() < m_pReader->GetCountedFrames() && m_pReader->GetFirstFrame() <= 0xFFFF)
        m_header.m_nLastFrame = static_cast<std::uint16_t>(
            std::min<std::uint64_t>(0xFFFF, m_pReader->GetFirstFrame() + m_pReader->GetFrames() - 1));
}

bool CMerger::Write(const std::string& strTarget)
{
    std::string strTemp;
    // Replace moves the temporary file onto the target only after it is flushed and closed.
    std::unique_ptr<CFile> target = m_fileSystem.CreateTemp(strTarget, strTemp);
    if (!target) {
        m_sink.ShowMessage(kMsgCannotWrite, EMessageIcon::Warning);
        return false;
    }
    // The target appears only once complete; any failure leaves no trace of this run.
    try {
        COutStream stream(*target);
        CC3dSectionWriter::WriteHeader(stream, m_header);
        CC3dSectionWriter::WriteParameters(stream, m_pParameters->m_groups, m_pParameters->m_params);
        WriteFrames(stream);
        stream.Flush();
        target->Close();
        m_fileSystem.Replace(strTemp, strTarget);
    } catch (...) {
        // The file is closed before it is removed, and the exception goes on to CMergeJob, which
        // turns it into a record.
        target.reset();
        m_fileSystem.Remove(strTemp);
        throw;
    }
    return true;
}

void CMerger::WriteFrames(COutStream& target)
{
    const CC3dDataSection& data = m_pReader->GetData();
    const std::size_t nPoints = data.m_nPoints;
    const std::size_t nOld = data.m_nChannels;
    const auto nNew = static_cast<std::size_t>(m_pCod->m_nChannels);
    const std::size_t nPerFrame = m_plan.m_nSamplesPerFrame;
    // Each frame is kPointValues floats per point, then, for each of its nPerFrame instants, the
    // trial's channels followed by the recording's.
    const std::size_t nFrameValues = CC3dFrames::kPointValues * nPoints + nPerFrame * (nOld + nNew);
    const std::uint64_t nFrames = m_pReader->GetFrames();
    const std::uint64_t nTotal = nFrames * nFrameValues * 4;
    // At least one frame per chunk; at 1000 values a frame takes 4000 bytes, so 262 frames make a
    // chunk.
    const std::size_t nChunkFrames = std::max<std::size_t>(1, kChunkBytes / (4 * nFrameValues));

    CRecordingValues recording(*m_pCod);
    CTrialTimeChannels channels(recording, m_plan.m_fRecordingRate, m_plan.m_fTrialRate, m_plan.m_bEqualRates,
                                m_plan.m_nShift);
    CChannelsAhead ahead(channels, nNew, nFrames * nPerFrame);
    CC3dFrames frames;
    std::vector<float> added(nChunkFrames * nPerFrame * nNew);
    std::vector<float> out(nChunkFrames * nFrameValues);
    target.Reserve(target.GetPosition() + nTotal);
    std::uint64_t nDone = 0;
    // Progress is reported before each chunk and once more after the last, so the host sees
    // nTotal; a false answer throws CConversionCancelled.
    for (std::uint64_t nFirst = 0;; nFirst += nChunkFrames) {
        if (m_pProgress && !m_pProgress->OnProgress(nDone, nTotal))
            throw CConversionCancelled();
        if (nFirst >= nFrames)
            break;
        const auto nCount = static_cast<std::size_t>(std::min<std::uint64_t>(nChunkFrames, nFrames - nFirst));
        const std::string strError = m_pReader->ReadFrames(
            nFirst, nCount, frames, CC3dDataSection::kPoints | CC3dDataSection::kStored);
        // A failed or short read of the trial throws CTrialReadError.
        if (!strError.empty() || frames.m_nFrames != nCount)
            throw CTrialReadError(strError.empty() ? "The file became shorter while it was read" : strError);
        // The recording's values for the chunk, nNew per instant, instant after instant.
        ahead.Fill(added.data(), nCount * nPerFrame);
        float* pOut = out.data();
        for (std::size_t f = 0; f < nCount; ++f) {
            pOut = std::copy_n(frames.GetPoint(f, 0), CC3dFrames::kPointValues * nPoints, pOut);
            for (std::size_t k = 0; k < nPerFrame; ++k) {
                const std::size_t nInstant = f * nPerFrame + k;
                pOut = std::copy_n(frames.m_stored.data() + nInstant * nOld, nOld, pOut);
                pOut = std::copy_n(added.data() + nInstant * nNew, nNew, pOut);
            }
        }
        const std::size_t nValues = nCount * nFrameValues;
        // On big-endian hosts each float is rewritten in place through PutFloat before the bytes
        // go out; little-endian hosts write the native bytes as they are.
        if constexpr (std::endian::native != std::endian::little) {
            for (std::size_t i = 0; i < nValues; ++i)
                PutFloat(reinterpret_cast<std::uint8_t*>(out.data() + i), out[i]);
        }
        target.WriteBytes(out.data(), 4 * nValues);
        nDone += 4 * nValues;
    }
}

} // namespace tarvek
