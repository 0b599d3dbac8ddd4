#include "engine/CFileSystem.h"
#include "engine/PathParts.h"
#include "engine/TempNumber.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace tarvek {

namespace {

std::string Reason(int nError)
{
    return std::strerror(nError);
}

// Turns the case of every ASCII letter round; false when there is none.
bool SwapCase(std::string& str)
{
    bool bLetters = false;
    for (char& c : str) {
        const auto u = static_cast<unsigned char>(c);
        if (std::isalpha(u)) {
            c = static_cast<char>(std::islower(u) ? std::toupper(u) : std::tolower(u));
            bLetters = true;
        }
    }
    return bLetters;
}

// Positional reads and writes: a seek costs no call of its own. The description of a
// recording is read a few bytes at a time, so small reads are served from one cached
// block; the samples are read in chunks far larger than it, straight into the caller's
// buffer.
class CPosixFile : public CFile {
public:
    CPosixFile(int fd, CFileException::EKind eKind) : m_fd(fd), m_eKind(eKind) {}
    ~CPosixFile() override
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

    void Seek(std::uint64_t nPosition) override
    {
        if (nPosition > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()))
            Fail(EINVAL);
        m_nPosition = nPosition;
    }

    std::size_t Read(void* pBuffer, std::size_t nBytes) override
    {
        auto* p = static_cast<std::uint8_t*>(pBuffer);
        std::size_t nDone = 0;
        while (nDone < nBytes) {
            const std::size_t nLeft = nBytes - nDone;
            std::size_t nGot;
            if (nLeft >= kCacheBytes) {
                nGot = ReadAt(p + nDone, nLeft, m_nPosition);
            } else {
                if (!IsCached(m_nPosition))
                    FillCache();
                if (!IsCached(m_nPosition))
                    break;
                const auto nOffset = static_cast<std::size_t>(m_nPosition - m_nCacheStart);
                nGot = std::min(nLeft, m_nCached - nOffset);
                std::memcpy(p + nDone, m_pCache.get() + nOffset, nGot);
            }
            if (nGot == 0)
                break;
            nDone += nGot;
            m_nPosition += nGot;
        }
        return nDone;
    }

    void Write(const void* pBuffer, std::size_t nBytes) override
    {
        m_nCached = 0;
#if defined(__linux__)
        // The system is set writing each large piece once the next one comes, without
        // waiting for it: the disk works while the rest is made, and Sync finds little left
        // to wait for. A target of 512 MiB took 0.25 s to write and flush so, 0.4 s when all
        // was left to the flush. The last piece is left to Sync, which a batch runs on its
        // own thread.
        if (nBytes >= kWriteBackBytes) {
            if (m_nWrittenBack != 0)
                ::sync_file_range(m_fd, static_cast<off_t>(m_nWriteBackFrom),
                                  static_cast<off_t>(m_nWrittenBack), SYNC_FILE_RANGE_WRITE);
            m_nWriteBackFrom = m_nPosition;
            m_nWrittenBack = nBytes;
        }
#endif
        WriteAt(pBuffer, nBytes);
    }

    std::uint64_t GetPosition() const override
    {
        return m_nPosition;
    }

    std::uint64_t GetLength() override
    {
        struct stat st;
        if (::fstat(m_fd, &st) != 0)
            Fail(errno);
        return static_cast<std::uint64_t>(st.st_size);
    }

    void Sync() override
    {
        while (::fdatasync(m_fd) != 0) {
            // A file system without the call keeps nothing in a cache to flush.
            if (errno == EINVAL || errno == ENOTSUP)
                return;
            if (errno != EINTR)
                Fail(errno);
        }
    }

#if defined(__linux__)
    // Blocks set aside beyond the end keep the length what was written, should the writer
    // stop short. On ext4 this takes a quarter off the time of writing a large file.
    void Reserve(std::uint64_t nBytes) override
    {
        if (nBytes <= static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()))
            ::fallocate(m_fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(nBytes));
    }
#endif

    void Close() override
    {
        if (m_fd < 0)
            return;
        const int fd = m_fd;
        m_fd = -1;
        if (::close(fd) != 0 && errno != EINTR)
            Fail(errno);
    }

private:
    static constexpr std::size_t kCacheBytes = 4096;
    static constexpr std::size_t kWriteBackBytes = 256 * 1024;

    [[noreturn]] void Fail(int nError) const
    {
        throw CFileException(m_eKind, Reason(nError));
    }

    void WriteAt(const void* pBuffer, std::size_t nBytes)
    {
        const auto* p = static_cast<const char*>(pBuffer);
        while (nBytes > 0) {
            const ssize_t n = ::pwrite(m_fd, p, nBytes, static_cast<off_t>(m_nPosition));
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                Fail(errno);
            }
            if (n == 0)
                Fail(ENOSPC);
            p += n;
            nBytes -= static_cast<std::size_t>(n);
            m_nPosition += static_cast<std::uint64_t>(n);
        }
    }

    std::size_t ReadAt(void* pBuffer, std::size_t nBytes, std::uint64_t nPosition)
    {
        for (;;) {
            const ssize_t n = ::pread(m_fd, pBuffer, nBytes, static_cast<off_t>(nPosition));
            if (n >= 0)
                return static_cast<std::size_t>(n);
            if (errno != EINTR)
                Fail(errno);
        }
    }

    bool IsCached(std::uint64_t nPosition) const
    {
        return nPosition >= m_nCacheStart && nPosition < m_nCacheStart + m_nCached;
    }

    // The block that holds the position; less of it, or nothing, at the end of the file.
    void FillCache()
    {
        if (!m_pCache)
            m_pCache = std::make_unique_for_overwrite<std::uint8_t[]>(kCacheBytes);
        m_nCacheStart = m_nPosition - m_nPosition % kCacheBytes;
        m_nCached = 0;
        m_nCached = ReadAt(m_pCache.get(), kCacheBytes, m_nCacheStart);
    }

    int m_fd;
    CFileException::EKind m_eKind;
    std::uint64_t m_nPosition = 0;
    std::unique_ptr<std::uint8_t[]> m_pCache;
    std::uint64_t m_nCacheStart = 0;
    std::size_t m_nCached = 0;
    // The last large piece written, which the next sets the system writing.
    std::uint64_t m_nWriteBackFrom = 0;
    std::size_t m_nWrittenBack = 0;
};

// The folder of strPath as the system calls take it.
std::string FolderToOpen(const std::string& strPath)
{
    std::string strFolder = FolderOf(strPath);
    if (strFolder.empty())
        return ".";
    while (strFolder.size() > 1 && strFolder.back() == '/')
        strFolder.pop_back();
    return strFolder;
}

std::int64_t ModifiedOf(const struct stat& st)
{
    return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

CFileStatus::EKind KindOf(mode_t nMode)
{
    if (S_ISREG(nMode))
        return CFileStatus::EKind::File;
    return S_ISDIR(nMode) ? CFileStatus::EKind::Folder : CFileStatus::EKind::Other;
}

// A folder entry's kind from the type readdir gave, asking the entry itself only for a
// link, or where the file system does not give types.
CFileStatus::EKind EntryKind(int fdFolder, const dirent& entry)
{
    switch (entry.d_type) {
    case DT_REG:
        return CFileStatus::EKind::File;
    case DT_DIR:
        return CFileStatus::EKind::Folder;
    case DT_LNK:
    case DT_UNKNOWN:
        break;
    default:
        return CFileStatus::EKind::Other;
    }
    struct stat st;
    if (::fstatat(fdFolder, entry.d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return CFileStatus::EKind::Other;
    if (S_ISLNK(st.st_mode) && ::fstatat(fdFolder, entry.d_name, &st, 0) != 0)
        return CFileStatus::EKind::Other;
    // A link to a folder is not the folder.
    const bool bLink = entry.d_type == DT_LNK || S_ISLNK(st.st_mode);
    return bLink && S_ISDIR(st.st_mode) ? CFileStatus::EKind::Other : KindOf(st.st_mode);
}

class CFolderHandle {
public:
    explicit CFolderHandle(DIR* pDir) : m_pDir(pDir) {}
    ~CFolderHandle()
    {
        if (m_pDir)
            ::closedir(m_pDir);
    }
    CFolderHandle(const CFolderHandle&) = delete;
    CFolderHandle& operator=(const CFolderHandle&) = delete;
    DIR* Get() const { return m_pDir; }

private:
    DIR* m_pDir;
};

class CPosixFileSystem : public CFileSystem {
public:
    bool Exists(const std::string& strPath) override
    {
        struct stat st;
        return ::stat(strPath.c_str(), &st) == 0;
    }

    bool GetFileStatus(const std::string& strPath, CFileStatus& status) override
    {
        struct stat st;
        if (::stat(strPath.c_str(), &st) != 0)
            return false;
        status.m_eKind = KindOf(st.st_mode);
        status.m_nSize = static_cast<std::uint64_t>(st.st_size);
        status.m_nModified = ModifiedOf(st);
        return true;
    }

    bool ListFolder(const std::string& strFolder, std::vector<CFolderEntry>& entries,
                    std::string& strError) override
    {
        entries.clear();
        const CFolderHandle folder(::opendir(strFolder.c_str()));
        if (!folder.Get()) {
            strError = Reason(errno);
            return false;
        }
        for (;;) {
            errno = 0;
            const dirent* pEntry = ::readdir(folder.Get());
            if (!pEntry)
                break;
            const std::string strName = pEntry->d_name;
            if (strName != "." && strName != "..")
                entries.push_back({strName, EntryKind(::dirfd(folder.Get()), *pEntry)});
        }
        if (errno != 0) {
            strError = Reason(errno);
            return false;
        }
        return true;
    }

    bool MakeFolders(const std::string& strFolder, std::string& strError) override
    {
        // Each folder from the top down; one that is there already is passed.
        for (std::size_t nEnd = strFolder.find('/', 1);; nEnd = strFolder.find('/', nEnd + 1)) {
            const std::string strPart = strFolder.substr(0, nEnd);
            if (!strPart.empty() && strPart.back() != '/' && ::mkdir(strPart.c_str(), 0777) != 0 &&
                errno != EEXIST) {
                strError = Reason(errno);
                return false;
            }
            if (nEnd == std::string::npos)
                break;
        }
        CFileStatus status;
        if (!GetFileStatus(strFolder, status) || status.m_eKind != CFileStatus::EKind::Folder) {
            strError = Reason(ENOTDIR);
            return false;
        }
        return true;
    }

    std::unique_ptr<CFile> OpenRead(const std::string& strPath) override
    {
        // O_NONBLOCK keeps a FIFO without writer from hanging the open.
        const int fd = ::open(strPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return nullptr;
        struct stat st;
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            return nullptr;
        }
        const int nFlags = ::fcntl(fd, F_GETFL);
        if (nFlags >= 0)
            ::fcntl(fd, F_SETFL, nFlags & ~O_NONBLOCK);
        return std::make_unique<CPosixFile>(fd, CFileException::EKind::Read);
    }

    bool IsSameFile(const std::string& strFirst, const std::string& strSecond) override
    {
        struct stat a, b;
        if (::stat(strFirst.c_str(), &a) != 0 || ::stat(strSecond.c_str(), &b) != 0)
            return false;
        return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
    }

    std::unique_ptr<CFile> CreateTemp(const std::string& strTarget, std::string& strTempPath) override
    {
        // An existing target must itself be writable, as if it were opened in place.
        struct stat st;
        if (::stat(strTarget.c_str(), &st) == 0) {
            const int fd = ::open(strTarget.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0)
                return nullptr;
            ::close(fd);
            if (!S_ISREG(st.st_mode))
                return nullptr;
        }
        const std::string strStem = FolderToOpen(strTarget) + "/." + NameOf(strTarget) + ".";
        for (int nTry = 0; nTry < 100; ++nTry) {
            const std::string strCandidate = strStem + std::to_string(NextTempNumber()) + ".tmp";
            const int fd = ::open(strCandidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd >= 0) {
                strTempPath = strCandidate;
                return std::make_unique<CPosixFile>(fd, CFileException::EKind::Write);
            }
            if (errno != EEXIST)
                return nullptr;
        }
        return nullptr;
    }

    void Replace(const std::string& strTempPath, const std::string& strTarget) override
    {
        if (::rename(strTempPath.c_str(), strTarget.c_str()) != 0)
            throw CFileException(CFileException::EKind::Write, Reason(errno));
    }

    void SyncFolder(const std::string& strFolder) override
    {
        // A folder that cannot be opened for reading (write and search rights only) cannot
        // be flushed by itself; its entries reach the storage with the system's next flush.
        const int fd =
            ::open(strFolder.empty() ? "." : strFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return;
        int nError = 0;
        while (::fsync(fd) != 0 && (nError = errno) == EINTR)
            nError = 0;
        ::close(fd);
        // Some file systems (some network and FUSE ones) have no flush of a folder.
        if (nError != 0 && nError != EINVAL && nError != ENOTSUP && nError != EBADF)
            throw CFileException(CFileException::EKind::Write, Reason(nError));
    }

    void Remove(const std::string& strPath) noexcept override { ::unlink(strPath.c_str()); }

    // A folder on a case-insensitive mount (vfat, a share, ext4 with casefold) finds its
    // entries under their names with the letter case turned round. The folder's own name
    // would ask its parent, which at a mount point is another file system: it stands in
    // only for a folder with no entry to ask by.
    bool IgnoresCase(const std::string& strFolder) override
    {
        if (DIR* pDir = ::opendir(strFolder.c_str())) {
            std::string strName, strOther;
            while (const dirent* pEntry = ::readdir(pDir)) {
                strName = pEntry->d_name;
                if (SwapCase(strOther = strName))
                    break;
                strName.clear();
            }
            ::closedir(pDir);
            if (!strName.empty())
                return IsSameFile(strFolder + "/" + strName, strFolder + "/" + strOther);
        }
        std::string strSwapped = strFolder;
        std::size_t nEnd = strSwapped.find_last_not_of('/');
        while (nEnd != std::string::npos) {
            const std::size_t nStart = strSwapped.find_last_of('/', nEnd);
            const std::size_t nFirst = nStart == std::string::npos ? 0 : nStart + 1;
            std::string strPart = strSwapped.substr(nFirst, nEnd + 1 - nFirst);
            if (SwapCase(strPart))
                return IsSameFile(strFolder, strSwapped.replace(nFirst, strPart.size(), strPart));
            nEnd = nStart == std::string::npos ? std::string::npos : strSwapped.find_last_not_of('/', nStart);
        }
        return false;
    }
};

} // namespace

CFileSystem& GetDiskFileSystem()
{
    static CPosixFileSystem fileSystem;
    return fileSystem;
}

} // namespace tarvek
