/*
 * Copies each channel's calibration scale and offset, narrowed to float, into ANALOG SCALE and
 * OFFSET, and does nothing when either parameter is missing.
 */
#include "engine/CCod.h"
#include "engine/NarrowToFloat.h"

namespace tarvek {

void CCod::ApplyCalibration()
{
    const int nScale = FindParam("Analog", "Scale");
    const int nOffset = FindParam("Analog", "Offset");
    if (nScale < 0 || nOffset < 0)
        return;
    CParam& scale = *m_params[static_cast<std::size_t>(nScale)];
    CParam& offset = *m_params[static_cast<std::size_t>(nOffset)];
    for (std::size_t i = 0; i < m_channelInfo.size(); ++i) {
        // SetValue skips indexes past the parameter's values and, for an int16 OFFSET, keeps only
        // the truncated integer.
        scale.SetValue(static_cast<int>(i), NarrowToFloat(m_channelInfo[i].m_fScale));
        offset.SetValue(static_cast<int>(i), NarrowToFloat(m_channelInfo[i].m_fOffset));
    }
}

} // namespace tarvek
