/*
 * Forwards every file-system operation unchanged to the real disk file system. A test can derive
 * from it, override the one operation it wants to change, and keep real disk behaviour for all the
 * others. It holds no state of its own, and each call looks the disk up again through the
 * protected Disk helper.
 */
#pragma once

#include "engine/CFileSystem.h"

#include <memory>
#include <string>

namespace tarvek::test {

// The disk, every call passed on; a test overrides the one it changes.
class CDiskPassThrough : public CFileSystem {
public:
    bool Exists(const std::string& strPath) override { return Disk().Exists(strPath); }
    bool GetFileStatus(const std::string& strPath, CFileStatus& status) override
    {
        return Disk().GetFileStatus(strPath, status);
    }
    bool ListFolder(const std::string& strFolder, std::vector<CFolderEntry>& entries,
                    std::string& strError) override
    {
        return Disk().ListFolder(strFolder, entries, strError);
    }
    bool MakeFolders(const std::string& strFolder, std::string& strError) override
    {
        return Disk().MakeFolders(strFolder, strError);
    }
    std::unique_ptr<CFile> OpenRead(const std::string& strPath) override { return Disk().OpenRead(strPath); }
    bool IsSameFile(const std::string& strFirst, const std::string& strSecond) override
    {
        return Disk().IsSameFile(strFirst, strSecond);
    }
    std::unique_ptr<CFile> CreateTemp(const std::string& strTarget, std::string& strTempPath) override
    {
        return Disk().CreateTemp(strTarget, strTempPath);
    }
    void Replace(const std::string& strTempPath, const std::string& strTarget) override
    {
        Disk().Replace(strTempPath, strTarget);
    }
    void SyncFolder(const std::string& strFolder) override { Disk().SyncFolder(strFolder); }
    void Remove(const std::string& strPath) noexcept override { Disk().Remove(strPath); }
    bool IgnoresCase(const std::string& strFolder) override { return Disk().IgnoresCase(strFolder); }

protected:
    // Protected and static so that an override can do its own work and then still hand the call on
    // to the disk, for instance calling Disk().Replace after noting the paths it was given.
    static CFileSystem& Disk() { return GetDiskFileSystem(); }
};

} // namespace tarvek::test
