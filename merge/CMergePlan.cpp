/*
 * Turns a CMergePlan into one line for the record: the offset, the sync edges when a sync found
 * them, the offset actually applied in whole trial samples, and whether samples were copied or
 * resampled.
 */
#include "merge/CMergePlan.h"

#include <cstdio>

namespace tarvek {

namespace {

std::string Format(const char* pszFormat, double fValue)
{
    char szText[48];
    // snprintf cuts anything past the 47 characters the buffer holds and still ends the text.
    std::snprintf(szText, sizeof szText, pszFormat, fValue);
    return szText;
}

} // namespace

std::string CMergePlan::Describe() const
{
    std::string str = "first sample at " + Format("%+.6f", m_fOffset) + " s";
    if (m_fRecordingEdge) {
        str += " (edge of " + m_strRecordingChannel + " through " + Format("%.9g", m_fRecordingLevel) +
               " at sample " + Format("%.3f", *m_fRecordingEdge);
        if (m_fTrialEdge)
            str += ", of the trial's " + m_strTrialChannel + " through " + Format("%.9g", m_fTrialLevel) +
                   " at sample " + Format("%.3f", *m_fTrialEdge);
        str += ")";
    }
    // The applied offset is the shift over the trial rate: 25 samples at 2000/s give +0.012500 s,
    // which can differ from m_fOffset above.
    const double fApplied = static_cast<double>(m_nShift) / m_fTrialRate;
    str += ", placed at " + Format("%+.6f", fApplied) + " s (" + std::to_string(m_nShift) + " samples)";
    str += m_bEqualRates ? ", " + Format("%.9g", m_fTrialRate) + "/s copied"
                         : ", " + Format("%.9g", m_fRecordingRate) + "/s resampled to " +
                               Format("%.9g", m_fTrialRate) + "/s";
    return str;
}

} // namespace tarvek
