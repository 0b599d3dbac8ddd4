/*
 * Fills the analog channel descriptions from the ANALOG group. It first reads the settings that
 * hold for all channels (FORMAT, BITS and GEN_SCALE), and then, when there are channels, each
 * channel's label, description, units, scale and offset. Entries reads each numeric list and pads
 * one that falls short with a default, adding a warning.
 */
#include "c3d/CC3dAnalog.h"

#include "engine/LetterCase.h"

namespace tarvek {

namespace {

// The entries of a numeric list, those it lacks taken as fDefault with a warning.
std::vector<double> Entries(const CC3dParameterSection& parameters, const char* pszName,
                            std::size_t nChannels, bool bUnsigned, double fDefault,
                            std::vector<std::string>& warnings)
{
    std::vector<double> values = parameters.GetNumbers("ANALOG", pszName, nChannels, bUnsigned);
    if (values.size() < nChannels) {
        // Only the defaults 1 and 0 are passed here, so the warning shows them as whole numbers.
        const std::string strDefault = std::to_string(static_cast<int>(fDefault));
        const std::string strName = std::string("ANALOG:") + pszName;
        // For example, three SCALE entries for eight channels give "ANALOG:SCALE has entries for 3
        // of the 8 channels; the others are taken as 1".
        warnings.push_back(values.empty() ? strName + " is missing; every channel's is taken as " + strDefault
                                          : strName + " has entries for " + std::to_string(values.size()) +
                                                " of the " + std::to_string(nChannels) +
                                                " channels; the others are taken as " + strDefault);
        values.resize(nChannels, fDefault);
    }
    return values;
}

} // namespace

void CC3dAnalog::Read(const CC3dParameterSection& parameters, std::size_t nChannels,
                      std::vector<std::string>& warnings)
{
    // Every channel goes back to its defaults before it is filled in.
    m_channels.assign(nChannels, SChannel());
    const std::vector<std::string> format = parameters.GetStrings("ANALOG", "FORMAT", 1);
    // Only the first string counts, in any letter case; without FORMAT, the samples are taken as
    // signed.
    m_bUnsigned = !format.empty() && Upper(format[0]) == "UNSIGNED";
    // A missing or non-positive BITS leaves m_nBits as it was.
    if (const CC3dParameter* pBits = parameters.Find("ANALOG", "BITS"); pBits && pBits->GetWhole(0) > 0)
        m_nBits = static_cast<int>(pBits->GetWhole(0));
    // GEN_SCALE is used only when it holds an entry and is numeric; otherwise m_fGenScale stays as
    // it was.
    if (const CC3dParameter* pGen = parameters.Find("ANALOG", "GEN_SCALE");
        pGen && pGen->GetCount() > 0 && pGen->m_nType != CC3dParameter::kChar)
        m_fGenScale = static_cast<float>(pGen->GetNumber(0));
    // With no channels, the per-channel lists are not read, so no warnings are added.
    if (nChannels == 0)
        return;

    const std::vector<std::string> labels = parameters.GetStrings("ANALOG", "LABELS", nChannels);
    const std::vector<std::string> descriptions = parameters.GetStrings("ANALOG", "DESCRIPTIONS", nChannels);
    const std::vector<std::string> units = parameters.GetStrings("ANALOG", "UNITS", nChannels);
    const std::vector<double> scales = Entries(parameters, "SCALE", nChannels, false, 1, warnings);
    // OFFSET follows the signedness of the samples, as ANALOG:FORMAT sets it.
    const std::vector<double> offsets = Entries(parameters, "OFFSET", nChannels, m_bUnsigned, 0, warnings);
    for (std::size_t c = 0; c < nChannels; ++c) {
        SChannel& channel = m_channels[c];
        // A string list shorter than nChannels leaves the remaining channels empty, with no
        // warning, unlike SCALE and OFFSET.
        channel.m_strLabel = c < labels.size() ? labels[c] : std::string();
        channel.m_strDescription = c < descriptions.size() ? descriptions[c] : std::string();
        channel.m_strUnits = c < units.size() ? units[c] : std::string();
        // Every number a parameter holds is a float or a 16-bit or 8-bit integer: exact as a float.
        channel.m_fScale = static_cast<float>(scales[c]);
        channel.m_fOffset = static_cast<float>(offsets[c]);
    }
}

} // namespace tarvek
