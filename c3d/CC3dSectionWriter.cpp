/*
 * Writes a C3D header block and parameter section through COutStream, with the records written by
 * WriteParameterSectionHeader, WriteGroupRecord, WriteParameterRecord and FinishParameterSection.
 * WriteHeader puts a provisional data start of 10 in word 9. WriteParameters writes the groups and
 * parameters, then gets from FinishParameterSection the block where the frames begin. It patches
 * that block into the value of the first POINT DATA_START and leaves the stream at the first byte
 * of the frames.
 */
#include "c3d/CC3dSectionWriter.h"

#include "c3d/C3dParameterRecords.h"
#include "engine/LetterCase.h"

namespace tarvek {

namespace {

constexpr std::uint8_t kC3dKey = 0x50;
constexpr std::uint16_t kProvisionalDataStart = 10;

void SeekWord(COutStream& target, std::size_t nWord)
{
    // Words are numbered from 1 and are two bytes each, so word 150 begins at byte 298.
    target.Seek(2 * (nWord - 1));
}

bool IsDataStart(const CC3dParameter& param, int nPointGroup)
{
    // The parameter must be int16 with at least two data bytes, so that the later two-byte patch
    // lands inside its value.
    return param.m_nGroupId == nPointGroup && Upper(param.m_strName) == "DATA_START" &&
           param.m_nType == CC3dParameter::kInt16 && param.m_data.size() >= 2;
}

} // namespace

void CC3dSectionWriter::WriteHeader(COutStream& target, const CC3dHeaderBlock& header)
{
    target.Seek(0);
    // Zero-filling first leaves at 0 every word not written below, including the whole event area
    // when there are no events.
    target.WriteZeros(CC3dHeaderBlock::kBytes);
    target.Seek(0);
    target.WriteU8(2);
    target.WriteU8(kC3dKey);
    target.WriteU16(header.m_nPoints);
    target.WriteU16(header.m_nAnalogPerFrame);
    target.WriteU16(header.m_nFirstFrame);
    target.WriteU16(header.m_nLastFrame);
    target.WriteU16(header.m_nMaxGap);
    target.WriteFloat(header.m_fScale);
    target.WriteU16(kProvisionalDataStart);
    target.WriteU16(header.m_nSamplesPerFrame);
    target.WriteFloat(header.m_fFrameRate);
    if (header.m_events.empty())
        return;
    SeekWord(target, 150);
    target.WriteU16(header.m_nEventKey);
    target.WriteU16(static_cast<std::uint16_t>(header.m_events.size()));
    SeekWord(target, 153);
    for (const CC3dHeaderBlock::SEvent& event : header.m_events)
        target.WriteFloat(event.m_fTime);
    SeekWord(target, 189);
    for (const CC3dHeaderBlock::SEvent& event : header.m_events)
        target.WriteU8(event.m_nDisplay);
    SeekWord(target, 199);
    for (const CC3dHeaderBlock::SEvent& event : header.m_events) {
        std::string strLabel = event.m_strLabel;
        // Each label takes exactly 4 bytes: "ON" becomes "ON  ", and a longer label is cut to its
        // first 4 characters.
        strLabel.resize(4, ' ');
        target.WriteBytes(strLabel.data(), 4);
    }
}

std::uint16_t CC3dSectionWriter::WriteParameters(COutStream& target, const std::vector<CC3dGroup>& groups,
                                                 const std::vector<CC3dParameter>& params)
{
    WriteParameterSectionHeader(target, 1);
    int nPointGroup = 0;
    for (const CC3dGroup& group : groups) {
        WriteGroupRecord(target, group.m_strName, group.m_bLocked, group.m_nId, group.m_strDescription);
        if (Upper(group.m_strName) == "POINT")
            nPointGroup = group.m_nId;
    }
    std::uint64_t nDataStartValue = 0;
    for (const CC3dParameter& param : params) {
        // Only the first matching DATA_START gets the pointer. Once WriteParameterRecord has
        // stored a nonzero position in nDataStartValue, this test fails for the later ones.
        const bool bDataStart = nDataStartValue == 0 && IsDataStart(param, nPointGroup);
        WriteParameterRecord(target, param.m_strName, param.m_bLocked, param.m_nGroupId, param.m_nType,
                             param.m_dims.data(), param.m_dims.size(), param.m_data.data(),
                             param.m_data.size(), param.m_strDescription,
                             bDataStart ? &nDataStartValue : nullptr);
    }
    const std::uint16_t nDataStart = FinishParameterSection(target);
    if (nDataStartValue != 0) {
        // The position after FinishParameterSection is the first byte of the frames. It is
        // restored after the patch, so callers continue writing there.
        const std::uint64_t nFrames = target.GetPosition();
        target.Seek(nDataStartValue);
        target.WriteU16(nDataStart);
        target.Seek(nFrames);
    }
    return nDataStart;
}

} // namespace tarvek
