/*
 * Turns the user's --sync and --offset texts into a CAlignmentRule and back into text. ParseSync
 * splits at the first '=' into the recording's edge and an optional trial edge, each read by
 * ParseEdge. ParseEdge takes a level after the last '@' only when that tail is a whole finite
 * number. ParseOffset reads seconds with the same number check. Describe rebuilds option text with
 * numbers to nine significant digits.
 */
#include "merge/CAlignmentRule.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace tarvek {

namespace {

// The whole text as a finite number, in the C locale's notation ("." as decimal mark).
bool ParseNumber(const std::string& strText, double& fValue)
{
    // The character filter refuses what strtod would otherwise accept, such as spaces, "inf",
    // "nan" and "0x10". A lone "-" passes the filter, but strtod consumes nothing, so the end
    // check fails.
    if (strText.empty() || strText.find_first_not_of("0123456789+-.eE") != std::string::npos)
        return false;
    char* pEnd = nullptr;
    fValue = std::strtod(strText.c_str(), &pEnd);
    // The end must be the text's end, so "2.5x" is refused; an overflow such as "1e999" gives
    // infinity, which isfinite refuses.
    return pEnd == strText.c_str() + strText.size() && std::isfinite(fValue);
}

// "CHANNEL" or "CHANNEL@LEVEL"; a label may hold "@" when what follows is no number.
bool ParseEdge(const std::string& strText, CAlignmentRule::SEdge& edge, std::string& strError)
{
    // Clears any level left from an earlier use of edge.
    edge = {};
    // The last '@' splits: "Foot@Left@2" gives channel "Foot@Left" and level 2, while "Foot@Left"
    // stays a whole label.
    const std::size_t nAt = strText.rfind('@');
    double fLevel = 0;
    if (nAt != std::string::npos && ParseNumber(strText.substr(nAt + 1), fLevel)) {
        edge.m_strChannel = strText.substr(0, nAt);
        edge.m_fLevel = fLevel;
    } else {
        edge.m_strChannel = strText;
    }
    // "@2.5" leaves an empty channel and fails.
    if (edge.m_strChannel.empty()) {
        strError = "the sync channel is empty in '" + strText + "'";
        return false;
    }
    return true;
}

std::string Number(double fValue)
{
    char szText[32];
    // %.9g gives "0.25" for 0.25 and "1e-10" for 1e-10.
    std::snprintf(szText, sizeof szText, "%.9g", fValue);
    return szText;
}

std::string DescribeEdge(const CAlignmentRule::SEdge& edge)
{
    // Tests whether a level is present, not its value, so a level of 0 is still written as "@0".
    return edge.m_strChannel + (edge.m_fLevel ? "@" + Number(*edge.m_fLevel) : "");
}

} // namespace

bool CAlignmentRule::ParseSync(const std::string& strText, CAlignmentRule& rule, std::string& strError)
{
    // The kind and the recording edge are set before any check, so a failing text still changes
    // rule.
    rule.m_eKind = EKind::Sync;
    const std::size_t nEquals = strText.find('=');
    // With no '=', substr(0, npos) is the whole text. Only the first '=' splits, so "A=B=C" gives
    // trial channel "B=C".
    if (!ParseEdge(strText.substr(0, nEquals), rule.m_recording, strError))
        return false;
    // Clears a trial edge from an earlier parse, so text without '=' leaves none.
    rule.m_trial.reset();
    if (nEquals != std::string::npos) {
        SEdge trial;
        if (!ParseEdge(strText.substr(nEquals + 1), trial, strError))
            return false;
        rule.m_trial = trial;
    }
    return true;
}

bool CAlignmentRule::ParseOffset(const std::string& strText, CAlignmentRule& rule, std::string& strError)
{
    double fOffset = 0;
    if (!ParseNumber(strText, fOffset)) {
        strError = "the offset must be a number of seconds, not '" + strText + "'";
        return false;
    }
    // rule changes only after the number is accepted.
    rule.m_eKind = EKind::Offset;
    rule.m_fOffset = fOffset;
    return true;
}

std::string CAlignmentRule::Describe() const
{
    switch (m_eKind) {
    case EKind::Offset:
        return "--offset " + Number(m_fOffset);
    case EKind::Sync:
        return "--sync " + DescribeEdge(m_recording) + (m_trial ? "=" + DescribeEdge(*m_trial) : "");
    default:
        return "first sample at the first frame";
    }
}

} // namespace tarvek
