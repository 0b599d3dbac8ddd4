#pragma once

#include "c3d/CC3dHeaderBlock.h"
#include "c3d/CC3dParameterSection.h"

#include <string>
#include <vector>

namespace tarvek {

// The events of a C3D file: those of its EVENT group, and those of the header's older
// event block.
class CC3dEvents {
public:
    struct SEvent {
        std::string m_strLabel;
        std::string m_strDescription;
        std::string m_strContext;
        double m_fTime = 0; // seconds
    };

    // Takes the EVENT group's events; one whose time the file lacks is left out with a
    // warning.
    void Read(const CC3dParameterSection& parameters, const CC3dHeaderBlock& header,
              std::vector<std::string>& warnings);

    std::vector<SEvent> m_events;
    std::vector<CC3dHeaderBlock::SEvent> m_headerEvents;
};

} // namespace tarvek
