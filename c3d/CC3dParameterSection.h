#pragma once

#include "c3d/CC3dParameter.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tarvek {

// The parameter section: groups and parameters found by following each record's offset
// to the next, as any reader must, up to the record that ends the list.
class CC3dParameterSection {
public:
    static constexpr std::uint8_t kProcessorIntel = 84;

    // Takes the records from the nBytes at pSection, its four-byte header first. Returns
    // why they cannot be used, or an empty text.
    std::string Read(const std::uint8_t* pSection, std::size_t nBytes);

    // Names match in any letter case; null when the file lacks the parameter.
    const CC3dParameter* Find(const std::string& strGroup, const std::string& strName) const;

    std::uint8_t m_nBlocks = 0;
    std::uint8_t m_nProcessor = 0;
    // Group names in file order, in capitals.
    std::vector<std::string> m_groups;

private:
    std::map<std::string, CC3dParameter> m_params;
};

} // namespace tarvek
