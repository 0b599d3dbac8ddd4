#include "engine/RecordingName.h"

#include <cctype>

namespace tarvek {

bool IsRecordingName(const std::string& strName)
{
    const std::size_t nDot = strName.rfind('.');
    if (nDot == std::string::npos)
        return false;
    std::string strExtension = strName.substr(nDot + 1);
    for (char& c : strExtension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return strExtension == "wdq" || strExtension == "wdh" || strExtension == "whc";
}

} // namespace tarvek
