// Where a recording lands in the trial: the offset asked for or the one the sync edges
// give, and how much of each the other covers.

#include "engine/LetterCase.h"
#include "merge/CEdgeFinder.h"
#include "merge/CMerger.h"
#include "merge/CRecordingValues.h"
#include "merge/CTrialTimeChannels.h"
#include "merge/MergeText.h"

#include <algorithm>
#include <cmath>

namespace tarvek {

using namespace merge_text;

namespace {

// A channel by its number from 1, or by one of its names in any letter case; -1 when none.
int FindChannel(const std::string& strWanted, const std::vector<std::vector<std::string>>& names)
{
    // Channels are counted from the first name list, so no lists means any number is out of range.
    const std::size_t nChannels = names.empty() ? 0 : names.front().size();
    // A string of up to 6 digits is taken as a number and never matched against names, which keeps
    // stoi from overflowing: "3" with 5 channels gives index 2, "0" or "12" give -1.
    if (!strWanted.empty() && strWanted.find_first_not_of("0123456789") == std::string::npos &&
        strWanted.size() < 7) {
        const int n = std::stoi(strWanted);
        return n >= 1 && static_cast<std::size_t>(n) <= nChannels ? n - 1 : -1;
    }
    // Labels are searched before descriptions, the lowest index first, both sides trimmed of
    // spaces and upper-cased, so " emg1 " finds "EMG1".
    for (const std::vector<std::string>& list : names)
        for (std::size_t c = 0; c < list.size(); ++c)
            if (Upper(Trimmed(list[c])) == Upper(Trimmed(strWanted)))
                return static_cast<int>(c);
    return -1;
}

std::string ListChannels(const std::vector<std::string>& labels)
{
    std::string str;
    // Numbered from 1 as FindChannel reads numbers; past 40 labels the list ends in "...".
    for (std::size_t c = 0; c < labels.size() && c < 40; ++c)
        str += (c ? ", " : "") + std::to_string(c + 1) + " " + Trimmed(labels[c]);
    return str + (labels.size() > 40 ? ", ..." : "");
}

} // namespace

// Reads the plan's two rates, so they must be chosen first. Sync subtracts the recording edge's
// time from the trial edge's, or from 0 without a trial edge: trial edge 2000 at 1000 Hz and
// recording edge 500 at 250 Hz give 2.0 - 2.0 = 0 s.
bool CMerger::Align(const CAlignmentRule& rule)
{
    double fOffset = 0;
    if (rule.m_eKind == CAlignmentRule::EKind::Offset) {
        fOffset = rule.m_fOffset;
    } else if (rule.m_eKind == CAlignmentRule::EKind::Sync) {
        if (!FindRecordingEdge(rule.m_recording))
            return false;
        if (rule.m_trial && !FindTrialEdge(*rule.m_trial))
            return false;
        fOffset = (m_plan.m_fTrialEdge ? *m_plan.m_fTrialEdge / m_plan.m_fTrialRate : 0.0) -
                  *m_plan.m_fRecordingEdge / m_plan.m_fRecordingRate;
    }
    m_plan.m_fOffset = fOffset;
    // Samples are placed on the trial's own instants: the offset to the nearest of them.
    const double fShift = std::round(fOffset * m_plan.m_fTrialRate);
    constexpr double kFar = 1e15;
    m_plan.m_nShift = static_cast<std::int64_t>(std::clamp(fShift, -kFar, kFar));
    return true;
}

// Two passes, each with a fresh CRecordingValues so it starts at instant 0: the first finds the
// range for the default level, the second stops at the first rising crossing.
bool CMerger::FindRecordingEdge(const CAlignmentRule::SEdge& edge)
{
    const std::vector<std::string>& labels = Strings(*m_pCod, "Labels");
    const int nChannel = FindChannel(edge.m_strChannel, {labels, Strings(*m_pCod, "Descriptions")});
    if (nChannel < 0)
        return Fail("The recording " + m_strRecording + " has no channel " + edge.m_strChannel +
                    " (its channels: " + ListChannels(labels) + ")");
    const auto nStride = static_cast<std::size_t>(m_pCod->m_nChannels);
    const std::string strName = labels[static_cast<std::size_t>(nChannel)];
    const std::string strUnits = Strings(*m_pCod, "Units")[static_cast<std::size_t>(nChannel)];
    std::vector<float> values(CRecordingValues::kMaxInstantsPerRead * nStride);
    CEdgeFinder finder;
    // Values are interleaved per instant, so with 4 channels channel 2 is read at offsets 2, 6, 10
    // and so on.
    const auto pass = [&](bool bSearch) {
        CRecordingValues recording(*m_pCod);
        while (const std::size_t n = recording.Read(values.data(), CRecordingValues::kMaxInstantsPerRead)) {
            if (!bSearch)
                finder.AddToRange(values.data() + nChannel, n, nStride);
            else if (finder.Search(values.data() + nChannel, n, nStride))
                return;
        }
    };
    pass(false);
    // Without a given level the middle of the range is used, 2.5 for values from 0 to 5.
    const double fLevel = edge.m_fLevel ? *edge.m_fLevel : finder.GetMiddle();
    finder.SetLevel(fLevel);
    // With no values read the search is skipped, GetEdge stays empty and the message says the
    // channel holds no values.
    if (finder.HasRange())
        pass(true);
    if (!finder.GetEdge())
        return Fail("No rising edge through " + Number(fLevel) + " " + strUnits + " in channel " + strName +
                    " of the recording " + m_strRecording +
                    (finder.HasRange() ? ": its values run from " + Number(finder.GetLeast()) + " to " +
                                             Number(finder.GetGreatest()) + " " + strUnits
                                       : ": it holds no values"));
    m_plan.m_fRecordingEdge = finder.GetEdge();
    m_plan.m_fRecordingLevel = fLevel;
    m_plan.m_strRecordingChannel = strName;
    return true;
}

// Same two-pass scheme over the trial's analog frames; the second callback returns false once the
// edge is found, ending ReadAll early.
bool CMerger::FindTrialEdge(const CAlignmentRule::SEdge& edge)
{
    const std::vector<CC3dAnalog::SChannel>& channels = m_pReader->GetChannels();
    std::vector<std::string> labels, descriptions;
    for (const CC3dAnalog::SChannel& channel : channels) {
        labels.push_back(channel.m_strLabel);
        descriptions.push_back(channel.m_strDescription);
    }
    const int nChannel = FindChannel(edge.m_strChannel, {labels, descriptions});
    if (nChannel < 0)
        return Fail("The trial " + m_strTrial + " has no analog channel " + edge.m_strChannel +
                    (labels.empty() ? std::string(" (it has none)")
                                    : " (its channels: " + ListChannels(labels) + ")"));
    const std::size_t nStride = channels.size();
    const std::string strName = Trimmed(labels[static_cast<std::size_t>(nChannel)]);
    const std::string strUnits = Trimmed(channels[static_cast<std::size_t>(nChannel)].m_strUnits);
    CEdgeFinder finder;
    std::string strError = m_pReader->ReadAll(
        [&](const CC3dFrames& frames) {
            finder.AddToRange(frames.m_values.data() + nChannel, frames.GetInstants(), nStride);
            return true;
        },
        CC3dDataSection::kValues);
    const double fLevel = edge.m_fLevel ? *edge.m_fLevel : finder.GetMiddle();
    finder.SetLevel(fLevel);
    // A read error in the first pass skips the search and is reported ahead of any missing edge.
    if (strError.empty() && finder.HasRange())
        strError = m_pReader->ReadAll(
            [&](const CC3dFrames& frames) {
                return !finder.Search(frames.m_values.data() + nChannel, frames.GetInstants(), nStride);
            },
            CC3dDataSection::kValues);
    if (!strError.empty())
        return Fail("Could not read the trial " + m_strTrial + ": " + strError);
    if (!finder.GetEdge())
        return Fail("No rising edge through " + Number(fLevel) + " " + strUnits + " in channel " + strName +
                    " of the trial " + m_strTrial +
                    (finder.HasRange() ? ": its values run from " + Number(finder.GetLeast()) + " to " +
                                             Number(finder.GetGreatest()) + " " + strUnits
                                       : ": it holds no values"));
    m_plan.m_fTrialEdge = finder.GetEdge();
    m_plan.m_fTrialLevel = fLevel;
    m_plan.m_strTrialChannel = strName;
    return true;
}

// Works out the trial instants [nFirst, nEnd) the recording covers at the trial's rate, counting
// the recording as the resampler will.
void CMerger::Cover()
{
    const std::uint64_t nInstants = m_pCod->m_nSamples;
    const std::uint64_t nAtTrialRate =
        m_plan.m_bEqualRates ? nInstants
                             : CTrialTimeChannels::GetResampledInstants(nInstants, m_plan.m_fRecordingRate,
                                                                        m_plan.m_fTrialRate);
    const auto nTrial = static_cast<std::int64_t>(m_pReader->GetFrames() * m_plan.m_nSamplesPerFrame);
    // Trial of 10000 instants, shift 3000, 5000 instants of recording: nFirst 3000, nEnd 8000; at
    // 1000 Hz the warning says 5.000 of 10.000 s, 3.000 s at the start and 2.000 s at the end.
    const std::int64_t nFirst = std::clamp<std::int64_t>(m_plan.m_nShift, 0, nTrial);
    // Capping the length at 2^52 keeps the sum with a shift of up to 1e15 within int64.
    constexpr std::uint64_t kFar = 1ull << 52;
    const std::int64_t nEnd = std::clamp<std::int64_t>(
        m_plan.m_nShift + static_cast<std::int64_t>(std::min(nAtTrialRate, kFar)), nFirst, nTrial);
    m_plan.m_nTrialInstants = static_cast<std::uint64_t>(nTrial);
    m_plan.m_nCoveredFirst = static_cast<std::uint64_t>(nFirst);
    m_plan.m_nCoveredEnd = static_cast<std::uint64_t>(nEnd);
    m_plan.m_nRecordingInstants = nInstants;

    const double fRate = m_plan.m_fTrialRate;
    const double fTrial = static_cast<double>(nTrial) / fRate;
    const double fCovered = static_cast<double>(nEnd - nFirst) / fRate;
    if (nEnd - nFirst < nTrial)
        m_sink.ShowWarning("The recording covers " + Seconds(fCovered) + " s of the trial's " +
                           Seconds(fTrial) + " s; its channels hold 0 for the other " +
                           Seconds(fTrial - fCovered) + " s (" +
                           Seconds(static_cast<double>(nFirst) / fRate) + " s at the start, " +
                           Seconds(static_cast<double>(nTrial - nEnd) / fRate) + " s at the end)");
    const double fRecording = static_cast<double>(nInstants) / m_plan.m_fRecordingRate;
    const double fCut = fRecording - fCovered;
    // The cut counts both ends and is reported only beyond half a sample at both rates, so
    // rounding the shift alone stays silent.
    if (fCut > 0.5 / m_plan.m_fRecordingRate && fCut > 0.5 / fRate)
        m_sink.ShowWarning(Seconds(fCut) + " s of the recording's " + Seconds(fRecording) +
                           " s lie outside the trial and are left out");
}

} // namespace tarvek
