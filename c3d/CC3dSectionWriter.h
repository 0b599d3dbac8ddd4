#pragma once

#include "c3d/CC3dHeaderBlock.h"
#include "c3d/CC3dParameter.h"
#include "engine/CByteStream.h"

#include <cstdint>
#include <vector>

namespace tarvek {

// Writes the header block and the parameter section of a C3D file in the Intel form from
// what the reader hands over (or anything built like it), so that a file of any system
// can be written again with its groups and parameters as they were.
class CC3dSectionWriter {
public:
    // The header block from its fields, the event block included; the label and range
    // section is not written, so its block (word 149) is 0. The frames' block (word 9) is
    // filled in by WriteParameters.
    static void WriteHeader(COutStream& target, const CC3dHeaderBlock& header);

    // The groups, then the parameters, each in the order given, at block 2. POINT:DATA_START,
    // when there is one, gets the block where the frames start. Returns that block and
    // leaves the stream at its first byte.
    static std::uint16_t WriteParameters(COutStream& target, const std::vector<CC3dGroup>& groups,
                                         const std::vector<CC3dParameter>& params);
};

} // namespace tarvek
