#pragma once

#include "CFileSystem.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tarvek {

// A file system held in memory, so that a whole conversion can run without a disk: the
// fuzzer's, and tests that change a file while it is open or cut the power. Paths are plain
// keys; a folder is the entries whose paths begin with its path and a "/".
//
// It keeps, as storage does, what has been flushed apart from what has only been written:
// a file's bytes reach the storage with CFile::Sync, the names in a folder with SyncFolder.
// Crash then forgets what had not reached it.
class CMemFileSystem : public CFileSystem {
public:
    enum class EKind { Regular, Directory, Fifo };
    using Bytes = std::vector<std::uint8_t>;

    // What becomes of bytes written but not flushed when the power goes.
    enum class ELoss {
        Lost,    // the file holds what was flushed
        CutShort // the file holds the first half of what was written
    };

    // Adds or replaces an entry, as if it had been on the storage all along. The bytes are
    // shared with every file opened on it, so a test can change the file under an open reader.
    std::shared_ptr<Bytes> AddFile(const std::string& strPath, Bytes bytes = {});
    void AddSpecial(const std::string& strPath, EKind eKind);
    // A read-only entry opens for reading but cannot be replaced.
    void SetReadOnly(const std::string& strPath, bool bReadOnly = true);

    // The bytes of a regular entry; null when there is none.
    std::shared_ptr<Bytes> GetFile(const std::string& strPath) const;
    // Every path, sorted: shows what a conversion left behind.
    std::vector<std::string> List() const;

    // The power goes: names not flushed are forgotten unless bKeepNames (a system may have
    // written them on its own), and every file's unflushed bytes go as eLoss says. Files
    // that were open are closed.
    void Crash(bool bKeepNames, ELoss eLoss);

    bool Exists(const std::string& strPath) override;
    bool GetFileStatus(const std::string& strPath, CFileStatus& status) override;
    bool ListFolder(const std::string& strFolder, std::vector<CFolderEntry>& entries,
                    std::string& strError) override;
    bool MakeFolders(const std::string& strFolder, std::string& strError) override;
    std::unique_ptr<CFile> OpenRead(const std::string& strPath) override;
    bool IsSameFile(const std::string& strFirst, const std::string& strSecond) override;
    std::unique_ptr<CFile> CreateTemp(const std::string& strTarget, std::string& strTempPath) override;
    void Replace(const std::string& strTempPath, const std::string& strTarget) override;
    void SyncFolder(const std::string& strFolder) override;
    void Remove(const std::string& strPath) noexcept override;

    // A file's bytes and what of them has reached the storage; shared by every name of it.
    struct SNode {
        std::shared_ptr<Bytes> m_pBytes;
        Bytes m_flushed;
        std::int64_t m_nModified = 0;
        // Opened files see a crash through this.
        std::shared_ptr<bool> m_pCrashed;
    };

private:
    struct SEntry {
        EKind m_eKind = EKind::Regular;
        bool m_bReadOnly = false;
        std::shared_ptr<SNode> m_pNode;
    };
    using Entries = std::map<std::string, SEntry>;

    SEntry MakeFileEntry(Bytes bytes);
    static bool IsInFolder(const std::string& strPath, const std::string& strFolder);

    Entries m_entries;
    // The names as the storage holds them.
    Entries m_flushedEntries;
    unsigned m_nNextTemp = 0;
    // Modification times: a count of the changes made.
    std::int64_t m_nClock = 0;
};

} // namespace tarvek
