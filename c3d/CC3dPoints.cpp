/*
 * Takes apart a point's per-frame residual word, and fills each point's label and description and
 * the unit from the POINT group of the parameter section.
 */
#include "c3d/CC3dPoints.h"

#include <cmath>

namespace tarvek {

CC3dPoints::SResidual CC3dPoints::SplitResidual(float fWord, float fScale)
{
    SResidual residual;
    if (!IsValid(fWord)) {
        residual.m_fResidual = -1;
        return residual;
    }
    // The word is clamped before the cast so that a large float cannot overflow it, and any
    // fraction is dropped. For example, 773 (0x0305) with a scale of -0.1 gives cameras 0x03
    // (cameras 1 and 2) and a residual of 5 × 0.1 = 0.5.
    const auto nWord = static_cast<std::uint32_t>(std::fmin(fWord, 65535.0f));
    residual.m_bValid = true;
    residual.m_nCameras = static_cast<std::uint8_t>((nWord >> 8) & 0x7F);
    residual.m_fResidual = static_cast<float>(nWord & 0xFF) * std::fabs(fScale);
    return residual;
}

void CC3dPoints::Read(const CC3dParameterSection& parameters, std::size_t nPoints)
{
    const std::vector<std::string> labels = parameters.GetStrings("POINT", "LABELS", nPoints);
    const std::vector<std::string> descriptions = parameters.GetStrings("POINT", "DESCRIPTIONS", nPoints);
    // A point beyond the entries the file holds keeps an empty label or description.
    m_points.assign(nPoints, SPoint());
    for (std::size_t i = 0; i < nPoints; ++i) {
        m_points[i].m_strLabel = i < labels.size() ? labels[i] : std::string();
        m_points[i].m_strDescription = i < descriptions.size() ? descriptions[i] : std::string();
    }
    const std::vector<std::string> units = parameters.GetStrings("POINT", "UNITS", 1);
    m_strUnits = units.empty() ? std::string() : units[0];
}

} // namespace tarvek
