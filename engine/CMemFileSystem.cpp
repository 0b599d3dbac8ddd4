/*
 * In-memory file system for tests that models what a crash keeps. Paths are plain strings in two
 * maps. m_entries holds the names visible now. m_flushedEntries holds the names a crash would
 * leave, and only AddFile, AddSpecial, SetReadOnly, SyncFolder and Crash change it. A regular
 * file's node keeps its live bytes, the bytes last synced and a crashed flag, and CMemFile handles
 * share that node. A durable save runs CreateTemp, Write, Sync, Replace and then SyncFolder.
 */
#include "engine/CMemFileSystem.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace tarvek {

namespace {

class CMemFile : public CFile {
public:
    // Takes the node's crashed flag as it is now. Crash sets that flag and gives the node a new
    // one, so this handle fails from then on, while handles opened later work.
    CMemFile(std::shared_ptr<CMemFileSystem::SNode> pNode, CFileException::EKind eKind, std::int64_t& nClock)
        : m_pNode(std::move(pNode)), m_pCrashed(m_pNode->m_pCrashed), m_eKind(eKind), m_nClock(nClock)
    {
    }

    void Seek(std::uint64_t nPosition) override
    {
        CheckOpen();
        m_nPosition = nPosition;
    }

    // Size 10, position 8 and 5 bytes asked gives 2 and moves the position to 10. At or past the
    // end it returns 0.
    std::size_t Read(void* pBuffer, std::size_t nBytes) override
    {
        CheckOpen();
        const CMemFileSystem::Bytes& bytes = *m_pNode->m_pBytes;
        const std::uint64_t nSize = bytes.size();
        if (m_nPosition >= nSize)
            return 0;
        const std::size_t nGot =
            static_cast<std::size_t>(std::min<std::uint64_t>(nBytes, nSize - m_nPosition));
        std::memcpy(pBuffer, bytes.data() + m_nPosition, nGot);
        m_nPosition += nGot;
        return nGot;
    }

    // Writing past the end grows the buffer and zero-fills the gap: size 4, position 6 and 2 bytes
    // gives size 8. Each write stamps the node with the next clock value.
    void Write(const void* pBuffer, std::size_t nBytes) override
    {
        CheckWritable();
        CMemFileSystem::Bytes& bytes = *m_pNode->m_pBytes;
        const std::uint64_t nEnd = m_nPosition + nBytes;
        if (nEnd > bytes.size())
            bytes.resize(static_cast<std::size_t>(nEnd));
        if (nBytes > 0)
            std::memcpy(bytes.data() + m_nPosition, pBuffer, nBytes);
        m_nPosition = nEnd;
        m_pNode->m_nModified = ++m_nClock;
    }

    std::uint64_t GetPosition() const override { return m_nPosition; }

    std::uint64_t GetLength() override
    {
        CheckOpen();
        return m_pNode->m_pBytes->size();
    }

    void Sync() override
    {
        CheckWritable();
        m_pNode->m_flushed = *m_pNode->m_pBytes;
    }

    void Close() override { m_bClosed = true; }

private:
    // Fails after Close, or after a Crash that came after this handle was opened.
    void CheckOpen() const
    {
        if (m_bClosed || *m_pCrashed)
            throw CFileException(m_eKind, "Bad file descriptor");
    }

    void CheckWritable() const
    {
        CheckOpen();
        if (m_eKind != CFileException::EKind::Write)
            throw CFileException(m_eKind, "Bad file descriptor");
    }

    std::shared_ptr<CMemFileSystem::SNode> m_pNode;
    std::shared_ptr<bool> m_pCrashed;
    CFileException::EKind m_eKind;
    std::int64_t& m_nClock;
    std::uint64_t m_nPosition = 0;
    bool m_bClosed = false;
};

// An empty folder stays empty for top-level names; "a" becomes "a/", and "a/" is kept.
std::string FolderPrefix(const std::string& strFolder)
{
    return strFolder.empty() || strFolder.back() == '/' ? strFolder : strFolder + "/";
}

} // namespace

// Each new node gets its own false crashed flag and the next clock stamp. Its synced copy is not
// set here.
CMemFileSystem::SEntry CMemFileSystem::MakeFileEntry(Bytes bytes)
{
    auto pNode = std::make_shared<SNode>();
    pNode->m_pBytes = std::make_shared<Bytes>(std::move(bytes));
    pNode->m_pCrashed = std::make_shared<bool>(false);
    pNode->m_nModified = ++m_nClock;
    return SEntry{EKind::Regular, false, std::move(pNode)};
}

// Matches direct children only. For folder "a", "a/b" matches but "a/b/c" and "a/" do not; an
// empty folder matches names without a slash.
bool CMemFileSystem::IsInFolder(const std::string& strPath, const std::string& strFolder)
{
    const std::string strPrefix = FolderPrefix(strFolder);
    return strPath.size() > strPrefix.size() && strPath.compare(0, strPrefix.size(), strPrefix) == 0 &&
           strPath.find('/', strPrefix.size()) == std::string::npos;
}

// The file goes into both maps with synced bytes equal to the live ones, so a crash leaves it
// whole.
std::shared_ptr<CMemFileSystem::Bytes> CMemFileSystem::AddFile(const std::string& strPath, Bytes bytes)
{
    SEntry entry = MakeFileEntry(std::move(bytes));
    entry.m_pNode->m_flushed = *entry.m_pNode->m_pBytes;
    m_entries[strPath] = entry;
    m_flushedEntries[strPath] = entry;
    return entry.m_pNode->m_pBytes;
}

void CMemFileSystem::AddSpecial(const std::string& strPath, EKind eKind)
{
    m_entries[strPath] = m_flushedEntries[strPath] = SEntry{eKind, false, nullptr};
}

void CMemFileSystem::SetReadOnly(const std::string& strPath, bool bReadOnly)
{
    // Each map stores entries by value, so both need the flag for it to survive a crash.
    for (Entries* pEntries : {&m_entries, &m_flushedEntries}) {
        const auto it = pEntries->find(strPath);
        if (it != pEntries->end())
            it->second.m_bReadOnly = bReadOnly;
    }
}

std::shared_ptr<CMemFileSystem::Bytes> CMemFileSystem::GetFile(const std::string& strPath) const
{
    const auto it = m_entries.find(strPath);
    // Returns regular files only; the buffer returned is the live one that handles write to.
    if (it == m_entries.end() || it->second.m_eKind != EKind::Regular)
        return nullptr;
    return it->second.m_pNode->m_pBytes;
}

std::vector<std::string> CMemFileSystem::List() const
{
    std::vector<std::string> paths;
    for (const auto& entry : m_entries)
        paths.push_back(entry.first);
    return paths;
}

void CMemFileSystem::Crash(bool bKeepNames, ELoss eLoss)
{
    // A set, because a node can appear under names in both maps and must be handled once.
    std::set<SNode*> nodes;
    for (const Entries* pEntries : {&m_entries, &m_flushedEntries})
        for (const auto& entry : *pEntries)
            if (entry.second.m_pNode)
                nodes.insert(entry.second.m_pNode.get());
    // The nodes stay alive through the old names until the end of this.
    const Entries before = m_entries;
    // Names go back to the last synced state. An unsynced temporary name disappears, and a name
    // removed after its folder was synced returns.
    if (!bKeepNames)
        m_entries = m_flushedEntries;
    // Setting the old flag fails every open handle, and the fresh flag serves handles opened
    // later. Nodes that match their synced copy are skipped.
    for (SNode* pNode : nodes) {
        *pNode->m_pCrashed = true;
        pNode->m_pCrashed = std::make_shared<bool>(false);
        Bytes& bytes = *pNode->m_pBytes;
        if (bytes == pNode->m_flushed)
            continue;
        // Lost restores the bytes of the last Sync. Otherwise the first half stays, so 10 unsynced
        // bytes become 5.
        if (eLoss == ELoss::Lost)
            bytes = pNode->m_flushed;
        else
            bytes.resize(bytes.size() / 2);
        // What survived counts as synced, so a second crash changes nothing more.
        pNode->m_flushed = bytes;
    }
    // Whatever survived is on the storage now.
    m_flushedEntries = m_entries;
}

bool CMemFileSystem::Exists(const std::string& strPath)
{
    return m_entries.count(strPath) != 0;
}

bool CMemFileSystem::GetFileStatus(const std::string& strPath, CFileStatus& status)
{
    const auto it = m_entries.find(strPath);
    if (it == m_entries.end())
        return false;
    const SEntry& entry = it->second;
    status = CFileStatus();
    if (entry.m_eKind == EKind::Regular) {
        status.m_eKind = CFileStatus::EKind::File;
        status.m_nSize = entry.m_pNode->m_pBytes->size();
        status.m_nModified = entry.m_pNode->m_nModified;
    } else {
        status.m_eKind =
            entry.m_eKind == EKind::Directory ? CFileStatus::EKind::Folder : CFileStatus::EKind::Other;
    }
    return true;
}

bool CMemFileSystem::ListFolder(const std::string& strFolder, std::vector<CFolderEntry>& entries,
                                std::string&)
{
    // The error is never set: a missing folder gives an empty list and true.
    entries.clear();
    const std::string strPrefix = FolderPrefix(strFolder);
    for (const auto& [strPath, entry] : m_entries) {
        if (!IsInFolder(strPath, strFolder))
            continue;
        CFileStatus status;
        GetFileStatus(strPath, status);
        entries.push_back({strPath.substr(strPrefix.size()), status.m_eKind});
    }
    return true;
}

bool CMemFileSystem::MakeFolders(const std::string& strFolder, std::string& strError)
{
    // Checks each prefix ending before a '/', then the whole path, so "a/b/c" checks "a", "a/b"
    // and "a/b/c". Searching from 1 keeps a leading '/' inside the first part.
    for (std::size_t nEnd = strFolder.find('/', 1);; nEnd = strFolder.find('/', nEnd + 1)) {
        const std::string strPart = strFolder.substr(0, nEnd);
        // Parts ending in '/' (from a trailing or doubled slash) are skipped, as is an empty path.
        if (!strPart.empty() && strPart.back() != '/') {
            const auto it = m_entries.find(strPart);
            if (it == m_entries.end()) {
                m_entries[strPart] = SEntry{EKind::Directory, false, nullptr};
            } else if (it->second.m_eKind != EKind::Directory) {
                strError = "Not a directory";
                return false;
            }
        }
        if (nEnd == std::string::npos)
            return true;
    }
}

std::unique_ptr<CFile> CMemFileSystem::OpenRead(const std::string& strPath)
{
    const auto it = m_entries.find(strPath);
    if (it == m_entries.end() || it->second.m_eKind != EKind::Regular)
        return nullptr;
    return std::make_unique<CMemFile>(it->second.m_pNode, CFileException::EKind::Read, m_nClock);
}

bool CMemFileSystem::IsSameFile(const std::string& strFirst, const std::string& strSecond)
{
    return Exists(strFirst) && strFirst == strSecond;
}

std::unique_ptr<CFile> CMemFileSystem::CreateTemp(const std::string& strTarget, std::string& strTempPath)
{
    const auto it = m_entries.find(strTarget);
    // A missing target passes; an existing folder, special entry or read-only file does not.
    if (it != m_entries.end() && (it->second.m_eKind != EKind::Regular || it->second.m_bReadOnly))
        return nullptr;
    const std::size_t nSlash = strTarget.find_last_of('/');
    const std::string strFolder = nSlash == std::string::npos ? "" : strTarget.substr(0, nSlash + 1);
    const std::string strName = nSlash == std::string::npos ? strTarget : strTarget.substr(nSlash + 1);
    std::string strCandidate;
    // "d/out.bin" gives "d/.out.bin.1.tmp", and the counter rises past names already taken.
    do
        strCandidate = strFolder + "." + strName + "." + std::to_string(++m_nNextTemp) + ".tmp";
    while (Exists(strCandidate));
    strTempPath = strCandidate;
    // A new file's name and bytes are the system's until they are flushed.
    const SEntry entry = MakeFileEntry({});
    m_entries[strCandidate] = entry;
    return std::make_unique<CMemFile>(entry.m_pNode, CFileException::EKind::Write, m_nClock);
}

void CMemFileSystem::Replace(const std::string& strTempPath, const std::string& strTarget)
{
    const auto itTemp = m_entries.find(strTempPath);
    if (itTemp == m_entries.end())
        throw CFileException(CFileException::EKind::Write, "No such file or directory");
    const auto itTarget = m_entries.find(strTarget);
    if (itTarget != m_entries.end() && itTarget->second.m_eKind == EKind::Directory)
        throw CFileException(CFileException::EKind::Write, "Is a directory");
    // The node moves to the target name and replaces any earlier entry. The synced names are
    // untouched, so a crash before SyncFolder brings back the old target.
    SEntry entry = itTemp->second;
    m_entries.erase(itTemp);
    m_entries[strTarget] = entry;
}

void CMemFileSystem::SyncFolder(const std::string& strFolder)
{
    // Swaps the synced direct children of strFolder for the current ones, so names removed, made
    // or replaced there become what a crash keeps.
    for (auto it = m_flushedEntries.begin(); it != m_flushedEntries.end();)
        it = IsInFolder(it->first, strFolder) ? m_flushedEntries.erase(it) : std::next(it);
    for (const auto& [strPath, entry] : m_entries)
        if (IsInFolder(strPath, strFolder))
            m_flushedEntries[strPath] = entry;
}

void CMemFileSystem::Remove(const std::string& strPath) noexcept
{
    // Removes the current name only; until SyncFolder, a crash without bKeepNames brings it back.
    m_entries.erase(strPath);
}

} // namespace tarvek
