/*
 * Derives .c3d target names and paths from a recording's path. The folder part comes from
 * PathParts, and the name either loses its last extension or keeps it.
 */
#include "engine/TargetPath.h"

namespace tarvek {

std::string MakeTargetName(const std::string& strSourceName, ETargetNaming eNaming)
{
    const std::size_t nDot = strSourceName.rfind('.');
    // A name with no dot just gains .c3d: TRIAL gives TRIAL.c3d.
    if (eNaming == ETargetNaming::KeepExtension || nDot == std::string::npos)
        return strSourceName + ".c3d";
    return strSourceName.substr(0, nDot) + ".c3d";
}

std::string MakeTargetPath(const std::string& strSource, ETargetNaming eNaming, bool bWindowsPaths)
{
    const std::size_t nStart = NameStart(strSource, bWindowsPaths);
    return strSource.substr(0, nStart) + MakeTargetName(strSource.substr(nStart), eNaming);
}

std::string MakeTargetPathIn(const std::string& strFolder, const std::string& strSource,
                             ETargetNaming eNaming, bool bWindowsPaths)
{
    const std::string strName = MakeTargetName(NameOf(strSource, bWindowsPaths), eNaming);
    // No separator is added when strFolder already ends in one, as "out/" does, or "C:" on
    // Windows.
    if (strFolder.empty() || NameStart(strFolder, bWindowsPaths) == strFolder.size())
        return strFolder + strName;
    return strFolder + (bWindowsPaths ? "\\" : "/") + strName;
}

} // namespace tarvek
