#pragma once

#include "c3d/CC3dParameterSection.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tarvek {

// The 3D points of a C3D file as its POINT group describes them. Past 255 points the
// labels go on in LABELS2, LABELS3, ...
class CC3dPoints {
public:
    struct SPoint {
        std::string m_strLabel;
        std::string m_strDescription;
    };

    // The fourth value of a point in a frame, the residual word, taken apart. It is a
    // 16-bit integer in integer files and a float holding the same whole number in float
    // files: negative when the point is invalid in that frame; otherwise its high byte is
    // the mask of the cameras that saw it (bit 0 for camera 1 up to bit 6 for camera 7)
    // and its low byte the average residual in steps of |POINT:SCALE|.
    struct SResidual {
        bool m_bValid = false;
        std::uint8_t m_nCameras = 0;
        float m_fResidual = 0; // in the units of POINT:UNITS; -1 when invalid
    };
    static SResidual SplitResidual(float fWord, float fScale);
    static bool IsValid(float fWord) { return fWord >= 0; }

    // Takes the descriptions of nPoints points.
    void Read(const CC3dParameterSection& parameters, std::size_t nPoints);

    std::vector<SPoint> m_points;
    std::string m_strUnits;
    // POINT:SCALE, or the header's scale factor when the file lacks it: its magnitude is
    // the step of integer coordinates and of every residual; negative for float files.
    float m_fScale = 0;
    // Frames per second.
    double m_fRate = 0;
};

} // namespace tarvek
