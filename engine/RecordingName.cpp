#include "engine/RecordingName.h"
#include "engine/LetterCase.h"

namespace tarvek {

bool IsRecordingName(const std::string& strName)
{
    const std::size_t nDot = strName.rfind('.');
    if (nDot == std::string::npos)
        return false;
    const std::string strExtension = Lower(strName.substr(nDot + 1));
    return strExtension == "wdq" || strExtension == "wdh" || strExtension == "whc";
}

} // namespace tarvek
