// Which frames a C3D file holds and where they start: the header's 16-bit frame numbers,
// the TRIAL group's 32-bit ones past 65535 frames, the two data-start pointers, and a file
// cut short.

#include "c3d/CC3dReader.h"

#include <algorithm>

namespace tarvek {

namespace {

// C3D sections are laid out in blocks of this many bytes.
constexpr std::uint64_t kBlockBytes = 512;
// The largest frame number the header's 16-bit words can hold.
constexpr std::uint64_t kLastCountable = 0xFFFF;

// TRIAL:ACTUAL_START_FIELD or ACTUAL_END_FIELD: two 16-bit words, the low one first (or a
// float holding the whole number); -1 when missing or not a frame number.
std::int64_t TrialField(const CC3dParameterSection& parameters, const char* pszName)
{
    const CC3dParameter* pField = parameters.Find("TRIAL", pszName);
    // A character parameter or one with no values cannot hold a frame number.
    if (!pField || pField->m_nType == CC3dParameter::kChar || pField->GetCount() == 0)
        return -1;
    const std::int64_t nLow = pField->GetWhole(0);
    const std::int64_t nHigh = pField->GetCount() > 1 ? pField->GetWhole(1) : 0;
    if (nLow < 0 || nHigh < 0 || nHigh > 0xFFFF)
        return -1;
    // Example: low word 34464 and high word 1 give 34464 + 65536 = 100000.
    return nLow + 65536 * nHigh;
}

} // namespace

std::string CC3dReader::ReadFrameCount()
{
    const std::uint64_t nFirst = m_header.m_nFirstFrame;
    const std::uint64_t nLast = m_header.m_nLastFrame;
    // The header's last frame cannot go past 65535; some writers let it wrap around.
    const bool bHeaderFull = nLast == kLastCountable || nLast + 1 < nFirst;
    // A wrapped header gives 0 frames here, so a count must come from TRIAL or POINT:FRAMES.
    std::uint64_t nFrames = nLast + 1 >= nFirst ? nLast + 1 - nFirst : 0;
    m_nFirstFrame = nFirst;

    const std::int64_t nStart = TrialField(m_parameters, "ACTUAL_START_FIELD");
    const std::int64_t nEnd = TrialField(m_parameters, "ACTUAL_END_FIELD");
    // Computed before the fields are checked, but used only when nStart >= 1 and nEnd >= nStart.
    const auto nTrial = static_cast<std::uint64_t>(nEnd - nStart + 1);
    if (nStart >= 1 && nEnd >= nStart && nTrial != nFrames) {
        const std::string strCounts = "The header counts " + std::to_string(nFrames) +
                                      " frames, TRIAL:ACTUAL_START_FIELD and ACTUAL_END_FIELD " +
                                      std::to_string(nTrial);
        // The TRIAL count wins when the header may have overflowed or when TRIAL counts more
        // frames; the warning is skipped for a full header, where a mismatch is expected.
        if (bHeaderFull || nTrial > nFrames) {
            if (!bHeaderFull)
                Warn(strCounts + "; the " + std::to_string(nTrial) + " are read");
            nFrames = nTrial;
            m_nFirstFrame = static_cast<std::uint64_t>(nStart);
        } else {
            Warn(strCounts + "; the header's " + std::to_string(nFrames) + " are read");
        }
    } else if (bHeaderFull && !(nStart >= 1 && nEnd >= nStart)) {
        const CC3dParameter* pFrames = m_parameters.Find("POINT", "FRAMES");
        const std::int64_t nCounted = pFrames ? pFrames->GetWhole(0) : -1;
        if (nCounted > 0 && static_cast<std::uint64_t>(nCounted) > nFrames)
            nFrames = static_cast<std::uint64_t>(nCounted);
        else if (nLast == kLastCountable)
            m_bCountedByLength = true;
        else
            return "The header's last frame " + std::to_string(nLast) + " comes before its first " +
                   std::to_string(nFirst);
    }
    m_nCountedFrames = nFrames;
    return {};
}

std::string CC3dReader::ReadDataStart()
{
    // Block numbers count from 1; the data must start after the parameter records.
    const std::uint64_t nFreeBlock = (m_parameters.m_nEnd + kBlockBytes - 1) / kBlockBytes + 1;
    const std::uint64_t nFrameBytes = m_data.GetFrameBytes();
    const auto usable = [&](std::uint64_t nBlock) { return nBlock >= nFreeBlock; };
    // The guard nOffset <= m_nLength keeps the subtraction from wrapping before it checks that all
    // counted frames fit.
    const auto fits = [&](std::uint64_t nBlock) {
        const std::uint64_t nOffset = kBlockBytes * (nBlock - 1);
        return nOffset <= m_nLength && m_nCountedFrames * nFrameBytes <= m_nLength - nOffset;
    };
    const std::uint64_t nHeader = m_header.m_nDataStart;
    std::uint64_t nBlock = nHeader;
    const CC3dParameter* pStart = m_parameters.Find("POINT", "DATA_START");
    const std::int64_t nParameter = pStart ? pStart->GetWhole(0) : -1;
    if (nParameter > 0 && static_cast<std::uint64_t>(nParameter) != nHeader) {
        const auto nOther = static_cast<std::uint64_t>(nParameter);
        // POINT:DATA_START replaces the header's block when the header's block overlaps the
        // parameters, or when only the parameter's block leaves room for every counted frame;
        // either way the warning names the block used.
        if (!usable(nHeader) || (!fits(nHeader) && usable(nOther) && fits(nOther)))
            nBlock = usable(nOther) ? nOther : nHeader;
        Warn("The header puts the data section in block " + std::to_string(nHeader) +
             ", POINT:DATA_START in block " + std::to_string(nOther) + "; block " + std::to_string(nBlock) +
             " is used");
    }
    if (!usable(nBlock))
        return "The data section starts in block " + std::to_string(nBlock) +
               ", before the end of the parameter section";

    m_data.m_nOffset = kBlockBytes * (nBlock - 1);
    const std::uint64_t nRoom = m_nLength > m_data.m_nOffset ? m_nLength - m_data.m_nOffset : 0;
    // Frames of zero bytes (no points, no analog) give the length nothing to count, so the counted
    // number stands.
    const std::uint64_t nWhole = nFrameBytes == 0 ? m_nCountedFrames : nRoom / nFrameBytes;
    // The file length raises the count only when the header's 65535 was left unresolved in
    // ReadFrameCount.
    if (m_bCountedByLength && nWhole > m_nCountedFrames) {
        Warn("The header's last frame is 65535, the most it can count, and no parameter counts the frames; "
             "the file's " +
             std::to_string(nWhole) + " whole frames are read");
        m_nCountedFrames = nWhole;
    }
    if (nWhole < m_nCountedFrames)
        Warn("The file is cut short: it holds " + std::to_string(nWhole) + " whole frames of the " +
             std::to_string(m_nCountedFrames) + " counted; those are read");
    // The smaller number wins, so a cut-short file reads only its whole frames.
    m_data.m_nFrames = std::min(nWhole, m_nCountedFrames);
    return {};
}

} // namespace tarvek
