/*
 * Writes the CCod parameter section. AddDataStart appends a POINT Data_Start, and the groups and
 * parameters are then written in order. The block where the frames begin is patched into
 * Data_Start's value and kept in m_nDataStart, which WriteAnalogData uses to place the frames. The
 * appended Data_Start is then popped, so m_params ends as it began.
 */
#include "c3d/C3dParameterRecords.h"
#include "engine/CCod.h"

namespace tarvek {

namespace {

// The values' bytes as the file receives them: strings padded or cut to the first
// dimension, numbers the low bytes of their slots.
std::vector<std::uint8_t> DataBytes(const CParam& param)
{
    std::vector<std::uint8_t> data;
    if (param.m_nType == CParam::kChar) {
        // With no dimensions the width is 0, so every string contributes no bytes.
        const std::size_t nWidth = param.m_pDims.empty() ? 0 : param.m_pDims[0];
        for (std::string str : param.m_strings) {
            str.resize(nWidth, ' ');
            data.insert(data.end(), str.begin(), str.end());
        }
        return data;
    }
    std::size_t nBytesPerValue = 0;
    // The type code also serves as the byte count per value, taken from the start of each slot.
    // Any other type gives no bytes.
    if (param.m_nType == CParam::kByte || param.m_nType == CParam::kInt16 || param.m_nType == CParam::kFloat)
        nBytesPerValue = static_cast<std::size_t>(param.m_nType);
    for (std::int16_t i = 0; i < param.m_nValues; ++i) {
        const CParam::Slot& slot = param.m_pValues[static_cast<std::size_t>(i)];
        data.insert(data.end(), slot.begin(), slot.begin() + static_cast<std::ptrdiff_t>(nBytesPerValue));
    }
    return data;
}

} // namespace

void CCod::WriteParameters(COutStream& target)
{
    AddDataStart();
    WriteParameterSectionHeader(target, 8);
    // Groups are stored with negative ids, so negating them passes positive ones: POINT's -2
    // becomes 2.
    for (const std::optional<CGroup>& group : m_groups)
        WriteGroupRecord(target, group->m_strName, group->m_bLocked != 0, -group->m_nId,
                         group->m_strDescription);

    const int nDataStartIndex = FindParam("Point", "Data_Start");
    std::uint64_t nDataStartValue = 0;
    for (std::size_t i = 0; i < m_params.size(); ++i) {
        const CParam& param = *m_params[i];
        const std::vector<std::uint8_t> data = DataBytes(param);
        WriteParameterRecord(target, param.m_strName, param.m_bLocked != 0, param.m_nGroupId,
                             static_cast<std::int8_t>(param.m_nType), param.m_pDims.data(), param.m_nDims,
                             data.data(), data.size(), param.m_strDescription,
                             static_cast<int>(i) == nDataStartIndex ? &nDataStartValue : nullptr);
    }
    const std::uint16_t nDataStart = FinishParameterSection(target);
    const std::uint64_t nFrames = target.GetPosition();
    if (nDataStartIndex > 0 && nDataStartValue != 0) {
        target.Seek(nDataStartValue);
        target.WriteU16(nDataStart);
        target.Seek(nFrames);
    }
    m_nDataStart = nDataStart;
    // Removes the Data_Start pushed by AddDataStart, so a later call starts from the same list.
    m_params.pop_back();
}

} // namespace tarvek
