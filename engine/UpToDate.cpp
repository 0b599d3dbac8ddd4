/*
 * Decides whether a target can be skipped. Its time is first checked against the source's. For a
 * C3D target, its size is then checked against the length that a CCod, opened silently on the
 * source, predicts.
 */
#include "engine/UpToDate.h"

#include "engine/CCod.h"

namespace tarvek {

namespace {

// The source is only looked at: what a conversion would say of it is said when it is one.
class CSilentSink : public CMessageSink {
public:
    void ShowMessage(const std::string&, EMessageIcon) override {}
    void ShowWarning(const std::string&) override {}
};

} // namespace

bool IsNotOlder(CFileSystem& fileSystem, const std::string& strSource, const std::string& strTarget)
{
    CFileStatus source, target;
    return fileSystem.GetFileStatus(strSource, source) && fileSystem.GetFileStatus(strTarget, target) &&
           target.m_eKind == CFileStatus::EKind::File && target.m_nModified >= source.m_nModified;
}

bool IsUpToDate(CFileSystem& fileSystem, const std::string& strSource, const std::string& strTarget,
                bool bCalibrated)
{
    CFileStatus target;
    // The target's status is read again for its size; if either status cannot be read, the target
    // is not up to date.
    if (!IsNotOlder(fileSystem, strSource, strTarget) || !fileSystem.GetFileStatus(strTarget, target))
        return false;
    CSilentSink sink;
    CCod cod(sink, fileSystem);
    cod.m_strSourcePath = strSource;
    cod.m_bCalibrated = bCalibrated;
    try {
        if (!cod.Open())
            return false;
        const bool bWhole = cod.GetTargetLength() == target.m_nSize;
        cod.FreeAll();
        return bWhole;
    } catch (const CFileException&) {
        return false;
    }
}

} // namespace tarvek
