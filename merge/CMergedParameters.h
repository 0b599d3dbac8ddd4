#pragma once

#include "c3d/CC3dParameterSection.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace tarvek {

// The parameter section of a merged file: the trial's groups and parameters in their
// order with their values, and the recording's channels and events added to the lists
// that describe them. Lists longer than the 255 entries a parameter holds go on in NAME2,
// NAME3, ..., as the format has it.
class CMergedParameters {
public:
    struct SChannel {
        std::string m_strLabel;
        std::string m_strDescription;
        std::string m_strUnits;
    };
    struct SEvent {
        std::string m_strLabel;
        std::string m_strDescription;
        double m_fTime = 0; // seconds
    };

    explicit CMergedParameters(const CC3dParameterSection& trial);

    // Appends channels after the trial's nOld, each with OFFSET 0 and SCALE fScale; USED
    // counts them all. fRate, when given, becomes ANALOG:RATE (the trial had no channels).
    void AddChannels(std::size_t nOld, const std::vector<SChannel>& channels, float fScale,
                     std::optional<float> fRate);
    // Appends events after the trial's nOld events of the EVENT group (made when missing).
    void AddEvents(std::size_t nOld, const std::vector<SEvent>& events);
    // Sets POINT:SCALE, where the trial has it, to fScale.
    void SetPointScale(float fScale);
    // Makes the counts of frames that the trial has (TRIAL:ACTUAL_END_FIELD, POINT:FRAMES)
    // say nFrames from frame nFirst: a trial cut short is written with the frames it holds.
    void SetFrames(std::uint64_t nFirst, std::uint64_t nFrames);

    // The section's size in bytes, its header and the byte that ends it included.
    std::size_t GetBytes() const;

    std::vector<CC3dGroup> m_groups;
    std::vector<CC3dParameter> m_params;

private:
    int FindOrAddGroup(const std::string& strName, const std::string& strDescription);
    const CC3dParameter* Find(int nGroup, const std::string& strName) const;
    // Replaces NAME, NAME2, ... of group nGroup by the entries given, nWidth numbers (or
    // one string) per entry, at the place of NAME or else at the end.
    void SetStrings(int nGroup, const std::string& strName, const std::vector<std::string>& strings,
                    const std::string& strDescription, bool bLocked);
    void SetNumbers(int nGroup, const std::string& strName, const std::vector<double>& values,
                    std::size_t nWidth, std::int8_t nType, const std::string& strDescription, bool bLocked);
    void SetScalar(int nGroup, const std::string& strName, double fValue, std::int8_t nType,
                   const std::string& strDescription);
    // Removes NAME, NAME2, ...; returns where NAME was, or the end. Keeps the first's
    // description, lock and type in pTemplate.
    std::size_t RemoveList(int nGroup, const std::string& strName, CC3dParameter* pTemplate);

    const CC3dParameterSection& m_trial;
};

} // namespace tarvek
