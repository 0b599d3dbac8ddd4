/*
 * Classifies file names by the ASCII-lowercased text after their last dot, so SAMPLE.WDH.c3d
 * counts as C3D. A name with no dot matches nothing.
 */
#include "engine/RecordingName.h"
#include "engine/LetterCase.h"

namespace tarvek {

namespace {

std::string Extension(const std::string& strName)
{
    const std::size_t nDot = strName.rfind('.');
    return nDot == std::string::npos ? std::string() : Lower(strName.substr(nDot + 1));
}

} // namespace

bool IsRecordingName(const std::string& strName)
{
    const std::string strExtension = Extension(strName);
    return strExtension == "wdq" || strExtension == "wdh" || strExtension == "whc";
}

bool IsC3dName(const std::string& strName)
{
    return Extension(strName) == "c3d";
}

} // namespace tarvek
