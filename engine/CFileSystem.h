#pragma once

#include "CFile.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tarvek {

// What the file layer tells of a path, links followed.
struct CFileStatus {
    enum class EKind { File, Folder, Other };

    EKind m_eKind = EKind::Other;
    std::uint64_t m_nSize = 0;
    // The last modification, in the system's own units: only compared with another's.
    std::int64_t m_nModified = 0;
};

// One entry of a folder. File: a regular file, or a link to one. Folder: a folder itself;
// a link to a folder is Other, so that a search does not go round in a circle.
struct CFolderEntry {
    std::string m_strName;
    CFileStatus::EKind m_eKind = CFileStatus::EKind::Other;
};

// Everything the engine and the command line ask of the file system. Nothing touches the
// disk except through this interface, so tests and the fuzzer can put memory or injected
// faults under it, and Windows gets every path in the form that passes 260 characters.
class CFileSystem {
public:
    virtual ~CFileSystem() = default;

    // Existence only; no access rights are asked.
    virtual bool Exists(const std::string& strPath) = 0;

    // False when the path names nothing that can be asked about.
    virtual bool GetFileStatus(const std::string& strPath, CFileStatus& status) = 0;

    // The entries of strFolder without "." and "..", in no particular order. False, with
    // the system's reason, when the folder cannot be read.
    virtual bool ListFolder(const std::string& strFolder, std::vector<CFolderEntry>& entries,
                            std::string& strError) = 0;

    // Makes strFolder and the folders above it that are missing. False, with the system's
    // reason, when one cannot be made or the path is not a folder.
    virtual bool MakeFolders(const std::string& strFolder, std::string& strError) = 0;

    // Opens a regular file for reading without blocking; a directory, FIFO or device
    // yields null, as does a file that cannot be opened.
    virtual std::unique_ptr<CFile> OpenRead(const std::string& strPath) = 0;

    // True when both paths name one existing file (hard links and letter case included).
    virtual bool IsSameFile(const std::string& strFirst, const std::string& strSecond) = 0;

    // Creates a new temporary file in the folder of strTarget and returns it open for
    // writing, its path in strTempPath. Null when the target could not be written: an
    // existing target that is not writable, or a folder where nothing can be created.
    virtual std::unique_ptr<CFile> CreateTemp(const std::string& strTarget, std::string& strTempPath) = 0;

    // Puts the finished temporary file in place of strTarget in one step, replacing an
    // existing target. Raises a write CFileException on failure.
    virtual void Replace(const std::string& strTempPath, const std::string& strTarget) = 0;

    // Puts the names made and replaced in strFolder on the storage itself, as CFile::Sync
    // does for a file's bytes. Raises a write CFileException when the storage refuses it.
    virtual void SyncFolder(const std::string& strFolder) = 0;

    // Removes a file, best effort; used to clear away a temporary file after a failure.
    virtual void Remove(const std::string& strPath) noexcept = 0;

    // True when names in strFolder are told apart without regard to letter case. By
    // default the platform's convention; a disk may know better.
    virtual bool IgnoresCase(const std::string& strFolder);
};

// The real disk of the platform this program runs on.
CFileSystem& GetDiskFileSystem();

} // namespace tarvek
