/*
 * Turns the default parameter set into the one for the calibrated float layout, and words the
 * warning for the other layout. ApplyCalibratedLayout replaces ANALOG UNITS and sets BITS in
 * place, then appends POINT SCALE. When there are event markers, it also appends an EVENT group
 * and its parameters, built from m_events. WarnOfWhatTheLayoutDrops gathers what the uncalibrated
 * layout loses (intercepts, low bits, left-out instants, markers) into one sentence sent through
 * m_sink.
 */
#include "c3d/ParamMaking.h"
#include "engine/CCod.h"

#include <cctype>
#include <cmath>
#include <cstdio>

namespace tarvek {

namespace {

// Parameters carry this id as it is, while the group record stores it negated, as CreateGroups
// does for its groups.
constexpr std::int32_t kEventGroup = 4;
constexpr std::size_t kEventLabelWidth = 32;

CParam& Param(std::vector<std::optional<CParam>>& params, int nIndex)
{
    // The caller must pass an index found by FindParam whose slot holds a parameter.
    return *params[static_cast<std::size_t>(nIndex)];
}

std::string Counted(std::uint64_t n, const char* pszOne, const char* pszMany)
{
    // Counted(1, "channel", "channels") gives "1 channel"; with 3 it gives "3 channels".
    return std::to_string(n) + " " + (n == 1 ? pszOne : pszMany);
}

// Thousandths, or the first digit that is not 0 where they would all be.
std::string Seconds(double fSeconds)
{
    char szText[32];
    std::snprintf(szText, sizeof szText, "%.3f", fSeconds);
    // Example: 0.0004 s prints as "0.000" with %.3f, so it is reprinted as "0.0004". Zero itself
    // keeps "0.000".
    if (std::string(szText) == "0.000" && fSeconds > 0)
        std::snprintf(szText, sizeof szText, "%.1g", fSeconds);
    return szText;
}

} // namespace

std::string GetEventLabel(const CEventMarker& marker)
{
    // A comment longer than kEventLabelWidth is cut to its first 32 characters.
    return marker.m_strComment.empty() ? "Event" : marker.m_strComment.substr(0, kEventLabelWidth);
}

double CCod::GetSeconds(const CEventMarker& marker) const
{
    // The instant index divided by the sample rate: instant 1500 at 500 Hz is 3 s.
    return static_cast<double>(marker.m_nInstant) / static_cast<double>(m_fSampleRate);
}

// The default layout with these changes only: units, resolution and a float data section
// that readers recognise from the header and from POINT "SCALE", and the event markers.
void CCod::ApplyCalibratedLayout()
{
    std::vector<std::string> units;
    for (const CChannelInfo& channel : m_channelInfo)
        units.push_back(channel.m_strUnits.empty() ? "V" : channel.m_strUnits);
    const int nUnits = FindParam("Analog", "Units");
    if (nUnits >= 0)
        Param(m_params, nUnits) = MakeStrings(1, "UNITS", "Analog units", 0, std::move(units));
    const int nBits = FindParam("Analog", "Bits");
    // SetValue stores this in an int16 slot: 16 when m_bHiRes, else 14.
    if (nBits >= 0)
        Param(m_params, nBits).SetValue(0, m_bHiRes ? 16.0f : 14.0f);
    // Group 2 is POINT. The value -1 goes with the negative scale that WriteHeader writes for
    // calibrated data.
    m_params.push_back(MakeScalar(2, "SCALE", "3D scale factor", CParam::kFloat, -1.0f));

    // Without markers, no EVENT group or event parameters are added.
    if (m_events.empty())
        return;
    const auto n = static_cast<int>(m_events.size());
    std::vector<std::string> contexts(m_events.size(), "General"), labels, descriptions;
    CParam times = MakeParam(kEventGroup, "TIMES", "Event times: minutes, seconds", 1, CParam::kFloat);
    times.m_nDims = 2;
    // The dimensions are 2 (minutes, seconds) by n events, so the values are stored as pairs.
    times.m_pDims = {2, static_cast<std::uint8_t>(n)};
    times.m_nValues = static_cast<std::int16_t>(2 * n);
    times.m_pValues.resize(static_cast<std::size_t>(2 * n));
    for (int i = 0; i < n; ++i) {
        const CEventMarker& marker = m_events[static_cast<std::size_t>(i)];
        labels.push_back(GetEventLabel(marker));
        descriptions.push_back(marker.m_strComment);
        const double fTime = GetSeconds(marker);
        // Example: 125.5 s gives 2 minutes and 5.5 seconds.
        const double fMinutes = std::floor(fTime / 60);
        times.SetValue(2 * i, static_cast<float>(fMinutes));
        times.SetValue(2 * i + 1, static_cast<float>(fTime - 60 * fMinutes));
    }

    m_groups.push_back(MakeGroup("EVENT", "Event Parameters", -kEventGroup));
    m_params.push_back(
        MakeScalar(kEventGroup, "USED", "Number of events", CParam::kInt16, static_cast<float>(n)));
    m_params.push_back(MakeStrings(kEventGroup, "CONTEXTS", "Event contexts", 1, std::move(contexts)));
    m_params.push_back(MakeStrings(kEventGroup, "LABELS", "Event labels", 1, std::move(labels)));
    m_params.push_back(
        MakeStrings(kEventGroup, "DESCRIPTIONS", "Event descriptions", 1, std::move(descriptions)));
    m_params.push_back(std::move(times));
    m_params.push_back(MakeArray(kEventGroup, "ICON_IDS", "Event icons", CParam::kInt16, n, 0));
    m_params.push_back(MakeArray(kEventGroup, "GENERIC_FLAGS", "Event flags", CParam::kInt16, n, 0));
    // m_events may hold fewer markers than m_nEventMarkers counts, and the warning names both
    // numbers.
    if (m_nEventMarkers > m_events.size())
        m_sink.ShowWarning("Only the first " + std::to_string(m_events.size()) + " of the " +
                           std::to_string(m_nEventMarkers) +
                           " event markers are kept; a C3D file holds no more");
}

std::string CCod::DescribeLeftOutInstants() const
{
    const std::uint64_t nLeftOut = GetLeftOutInstants();
    if (nLeftOut == 0)
        return std::string();
    const std::string strTime = Seconds(static_cast<double>(nLeftOut) / static_cast<double>(m_fSampleRate));
    if (nLeftOut == 1)
        return "the last instant of each channel (" + strTime + " s)";
    return "the last " + std::to_string(nLeftOut) + " instants of each channel (" + strTime + " s)";
}

void CCod::WarnOfWhatTheLayoutDrops()
{
    // Only channels with a nonzero offset count as losing an intercept.
    std::size_t nIntercepts = 0;
    for (const CChannelInfo& channel : m_channelInfo)
        if (channel.m_fOffset != 0)
            ++nIntercepts;
    std::vector<std::string> dropped;
    bool bSingular = false;
    if (nIntercepts > 0) {
        dropped.push_back("the calibration " + std::string(nIntercepts == 1 ? "intercept" : "intercepts") +
                          " of " + Counted(nIntercepts, "channel", "channels"));
        bSingular = nIntercepts == 1;
    }
    if (m_bHiRes)
        dropped.push_back("the 2 low bits of each 16-bit sample");
    if (const std::uint64_t nLeftOut = GetLeftOutInstants()) {
        dropped.push_back(DescribeLeftOutInstants());
        // bSingular follows the last item that sets it, and it only matters when dropped holds
        // exactly one item.
        bSingular = nLeftOut == 1;
    }
    if (m_nEventMarkers > kMaxEventMarkers) {
        dropped.push_back("more than " + Counted(kMaxEventMarkers, "event marker", "event markers"));
    } else if (m_nEventMarkers > 0) {
        dropped.push_back(Counted(m_nEventMarkers, "event marker", "event markers"));
        bSingular = m_nEventMarkers == 1;
    }
    if (dropped.empty())
        return;
    std::string strText;
    for (const std::string& str : dropped)
        strText += (strText.empty() ? "" : ", ") + str;
    // Capitalizes the first letter only: "the 2 low bits ..." becomes "The 2 low bits ...".
    strText[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(strText[0])));
    // Example: one intercept alone gives "The calibration intercept of 1 channel is not kept ...".
    // Any two items, or a plural one, take "are".
    strText += dropped.size() == 1 && bSingular ? " is" : " are";
    m_sink.ShowWarning(strText + " not kept in this layout; convert with calibrated values to keep them");
}

} // namespace tarvek
