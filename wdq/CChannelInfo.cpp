/*
 * Turns a channel entry's fixed-width unit tag into text, reading no further than nBytes or the
 * first NUL, so a tag that fills its field needs no terminator.
 */
#include "wdq/CChannelInfo.h"

namespace tarvek {

std::string MapUnitTag(const std::uint8_t* pTag, std::size_t nBytes)
{
    std::size_t nLength = 0;
    while (nLength < nBytes && pTag[nLength] != 0)
        ++nLength;
    // Blanks are trimmed only after the NUL cut: "mV " followed by a NUL gives "mV".
    while (nLength > 0 && pTag[nLength - 1] == ' ')
        --nLength;
    std::string strUnits;
    for (std::size_t i = 0; i < nLength; ++i) {
        const std::uint8_t c = pTag[i];
        if (c == 0xF8)
            strUnits += "deg";
        else if (c == 0xE6)
            strUnits += 'u';
        else if (c < 0x20 || c > 0x7E)
            strUnits += '?';
        else
            strUnits += static_cast<char>(c);
    }
    return strUnits;
}

} // namespace tarvek
