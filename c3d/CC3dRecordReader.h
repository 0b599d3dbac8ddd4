#pragma once

#include "c3d/C3dByteOrder.h"
#include "c3d/CC3dParameter.h"
#include "c3d/CC3dSectionBytes.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tarvek {

// Follows the records of one parameter section, each by its offset to the next, up to the
// wall (where the section must end), and turns them into groups and parameters. What it
// reads past goes to the warnings; a record that runs into bytes the file lacks makes the
// section cut.
class CC3dRecordReader {
public:
    static constexpr const char* kCut = "The file ends inside its parameter section";

    CC3dRecordReader(CC3dSectionBytes& bytes, const CC3dByteOrder& order, bool bFileEnds,
                     std::vector<std::string>& warnings)
        : m_bytes(bytes), m_order(order), m_bFileEnds(bFileEnds), m_warnings(warnings)
    {
    }

    // Finds every record. Returns kCut when they run past the end of the file, or an empty
    // text.
    std::string Walk();
    void ReadGroups(std::vector<CC3dGroup>& groups);
    // Each parameter's group must be among groups.
    void ReadParameters(const std::vector<CC3dGroup>& groups, std::vector<CC3dParameter>& params);

    // The byte after the last record's contents.
    std::size_t m_nEnd = 4;
    // A record ran into the bytes the file lacks.
    bool m_bCut = false;

private:
    // Where a record lies: its name, and its contents from after the offset field to where
    // the offset points (or to the wall, for the last record).
    struct SRecord {
        std::string m_strName;
        bool m_bLocked = false;
        std::int8_t m_nId = 0;
        std::size_t m_nBody = 0;
        std::size_t m_nEnd = 0;
        // Its offset pointed past the section, so it was taken as the last.
        bool m_bPointsPast = false;
    };

    // The description whose length is the byte at q, cut at nEnd.
    std::string Description(std::size_t q, std::size_t nEnd, const std::string& strWhose);
    // The parameter's values, in the form of processor 84; false when they cannot be read.
    bool ReadValues(const SRecord& record, CC3dParameter& param, const std::string& strWhose, std::size_t& q);

    CC3dSectionBytes& m_bytes;
    CC3dByteOrder m_order;
    bool m_bFileEnds;
    std::vector<std::string>& m_warnings;
    std::vector<SRecord> m_records;
};

} // namespace tarvek
