/*
 * Writes the header block for a CCod conversion: no 3D points, channels times samples per frame as
 * analog samples per frame, frames 1 to GetFrameCount, and a provisional data start of 10.
 */
#include "engine/CCod.h"

namespace tarvek {

namespace {
constexpr std::uint8_t kC3dKey = 0x50;
constexpr std::uint16_t kProvisionalDataStart = 10;
} // namespace

int CCod::WriteHeader(COutStream& target)
{
    target.Seek(0);
    // Zeroing first makes every word that is not written below read as 0.
    target.WriteZeros(512);
    target.Seek(0);
    target.WriteU8(2);
    target.WriteU8(kC3dKey);
    target.WriteU16(0);
    target.WriteU16(static_cast<std::uint16_t>(m_nChannels * m_nSamplesPerFrame));
    target.WriteU16(1);
    target.WriteU16(static_cast<std::uint16_t>(GetFrameCount()));
    target.WriteU16(0);
    // A negative scale factor tells readers that the data section holds floats.
    target.WriteFloat(m_bCalibrated ? -1.0f : 1.0f);
    target.WriteU16(kProvisionalDataStart);
    target.WriteU16(static_cast<std::uint16_t>(m_nSamplesPerFrame));
    target.WriteFloat(m_fFrameRate);
    return 1;
}

} // namespace tarvek
