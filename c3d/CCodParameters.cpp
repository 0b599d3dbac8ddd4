/*
 * Builds the default CCod groups and parameters, and looks parameters up by group and name.
 * CreateGroups makes ANALOG, POINT and EMG with the ids -1, -2 and -3. BuildParameters fills
 * ANALOG (1), EMG (3) and POINT (2) parameters for m_nChannels channels, starting at slot
 * m_nNextParam. FindParam compares names without regard to case and returns a slot index, or -1.
 */
#include "c3d/ParamMaking.h"
#include "engine/CCod.h"
#include "engine/LetterCase.h"

#include <algorithm>
#include <cstdio>

namespace tarvek {

namespace {

std::string Numbered(const char* pszFormat, int nNumber)
{
    char szText[32];
    // Example: "CH%03d" with 7 gives "CH007".
    std::snprintf(szText, sizeof szText, pszFormat, nNumber);
    return szText;
}

bool SameName(const std::string& strFirst, const std::string& strSecond)
{
    return strFirst.size() == strSecond.size() && Lower(strFirst) == Lower(strSecond);
}

} // namespace

void CCod::CreateGroups()
{
    m_groups.clear();
    m_groups.push_back(MakeGroup("ANALOG", "Analog Parameters", -1));
    m_groups.push_back(MakeGroup("POINT", "Point Parameters", -2));
    m_groups.push_back(MakeGroup("EMG", "EMG Parameters", -3));
}

void CCod::BuildParameters()
{
    const int n = m_nChannels;
    auto place = [this](CParam param) {
        // m_params grows only when the next slot lies past its end, so existing slots from
        // m_nNextParam on are overwritten.
        if (m_nNextParam >= m_params.size())
            m_params.resize(m_nNextParam + 1u);
        m_params[m_nNextParam] = std::move(param);
        ++m_nNextParam;
    };

    std::vector<std::string> units(static_cast<std::size_t>(n), "V");
    std::vector<std::string> labels, descriptions, sides;
    for (int i = 0; i < n; ++i) {
        const auto nIndex = static_cast<std::size_t>(i);
        const bool bAnnotated = nIndex < m_annotations.size();
        labels.push_back(Numbered("CH%03d", i + 1));
        // A missing or empty annotation falls back to text such as "Channel 007".
        descriptions.push_back(bAnnotated && !m_annotations[nIndex].empty()
                                   ? m_annotations[nIndex]
                                   : Numbered("Channel %03d", i + 1));
        std::string strSide = "N";
        if (bAnnotated) {
            const std::string strLower = Lower(m_annotations[nIndex]);
            // "left" is tested first, so an annotation with both words gives "L". One with neither
            // word gives "N".
            if (strLower.find("left") != std::string::npos)
                strSide = "L";
            else if (strLower.find("right") != std::string::npos)
                strSide = "R";
        }
        sides.push_back(strSide);
    }

    place(MakeScalar(1, "GEN_SCALE", "General Scale Factor", CParam::kFloat, 1.0f));
    place(MakeScalar(1, "USED", "Number of analog channels used", CParam::kInt16, static_cast<float>(n)));
    place(MakeArray(1, "SCALE", "Analog scale factors", CParam::kFloat, n, 1.0f));
    place(MakeArray(1, "OFFSET", "Analog Offsets", CParam::kInt16, n, 0.0f));
    place(MakeStrings(1, "UNITS", "Analog units", 0, std::move(units)));
    place(MakeStrings(1, "LABELS", "Analog labels", 1, std::move(labels)));
    place(MakeStrings(1, "DESCRIPTIONS", "Analog descriptions", 1, std::move(descriptions)));
    place(MakeScalar(1, "RATE", "Analog Base Sampling Rate", CParam::kFloat, m_fSampleRate));
    place(MakeScalar(1, "BITS", "Analog Data Sample Resolution", CParam::kInt16, 12.0f));
    CParam format = MakeStrings(1, "FORMAT", "Analog Data format", 1, {"SIGNED"});
    // Forces the width to 12, so "SIGNED" is written padded with six spaces.
    format.m_pDims[0] = 12;
    place(std::move(format));
    place(MakeArray(3, "TYPE", "Channel Type", CParam::kByte, n, 0.0f));
    CParam side = MakeStrings(3, "SIDE", "Channel Side", 1, std::move(sides));
    // A width of 1 keeps each side to its single character.
    side.m_pDims[0] = 1;
    place(std::move(side));
    place(MakeScalar(2, "RATE", "Video sampling rate", CParam::kFloat, m_fFrameRate));
}

void CCod::AddDataStart()
{
    // 12 is only a placeholder: WriteParameters patches in the real block and then removes this
    // parameter.
    m_params.push_back(MakeScalar(2, "Data_Start", "Starting Record of Data", CParam::kInt16, 12.0f));
}

int CCod::FindParam(const std::string& strGroup, const std::string& strParam) const
{
    for (const std::optional<CGroup>& group : m_groups) {
        // A null group or parameter ends the search with a "Memory Error" warning and -1.
        if (!group) {
            m_sink.ShowMessage("Memory Error", EMessageIcon::Warning);
            return -1;
        }
        if (!SameName(group->m_strName, strGroup))
            continue;
        // Groups hold negative ids and parameters positive ones, so the comparison uses the
        // absolute value.
        const std::int32_t nId = group->m_nId < 0 ? -group->m_nId : group->m_nId;
        for (std::size_t i = 0; i < m_params.size(); ++i) {
            const std::optional<CParam>& param = m_params[i];
            if (!param) {
                m_sink.ShowMessage("Memory Error", EMessageIcon::Warning);
                return -1;
            }
            if (SameName(param->m_strName, strParam) && param->m_nGroupId == nId)
                return static_cast<int>(i);
        }
        // Only the first group with the given name is searched. A parameter that is not in it
        // gives -1.
        return -1;
    }
    return -1;
}

} // namespace tarvek
