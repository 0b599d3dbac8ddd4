/*
 * Windows implementation of the file layer. Engine paths are UTF-8 and pass through CallPath,
 * which widens them, applies the long-path form against the current directory, and reports each
 * one to an optional observer. CWin32File wraps an owned handle, tracks its own position, and
 * throws CFileException carrying the kind it was opened with, so callers can tell read failures
 * from write failures. A target is written through CreateTemp, which makes a hidden temporary
 * beside it, and then Replace, which renames that temporary over the target and retries briefly
 * while readers hold it. Small RAII classes close every handle and search on every path out.
 */
#include "engine/CFileSystem.h"
#include "engine/LongPath.h"
#include "engine/PathParts.h"
#include "engine/TempNumber.h"

#include <algorithm>
#include <utility>

#include <windows.h>

namespace tarvek {

namespace {

// Paths are UTF-8 in the engine; the ANSI code page could not name every file.
std::wstring Wide(const std::string& str)
{
    // MultiByteToWideChar fails on a zero length, so an empty string returns early.
    if (str.empty())
        return {};
    const int nSize = static_cast<int>(str.size());
    // The first call, with no buffer, returns the wide length. Because an explicit byte count is
    // passed, no terminator is counted, and the string holds exactly the characters.
    const int nWide = ::MultiByteToWideChar(CP_UTF8, 0, str.data(), nSize, nullptr, 0);
    std::wstring wstr(static_cast<std::size_t>(nWide), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, str.data(), nSize, wstr.data(), nWide);
    return wstr;
}

// Receives the name of each Windows call and the path handed to it. When null, nobody is told. It
// is set by SetWin32PathObserver.
Win32PathObserver g_pathObserver = nullptr;

// Every path the layer hands Windows comes from here: wide, and in the \\?\ form when long.
std::wstring CallPath(const char* pszCall, const std::string& strPath)
{
    // If the buffer is too small, GetCurrentDirectoryW returns the size needed including the
    // terminator. Otherwise it returns the length without the terminator. For a 300-character
    // folder, the first call returns 301, the buffer grows to 301, and the second call returns
    // 300.
    std::wstring strCurrentDir(MAX_PATH, L'\0');
    DWORD nLength = ::GetCurrentDirectoryW(static_cast<DWORD>(strCurrentDir.size()), strCurrentDir.data());
    if (nLength > strCurrentDir.size()) {
        strCurrentDir.resize(nLength);
        nLength = ::GetCurrentDirectoryW(nLength, strCurrentDir.data());
    }
    // A zero return (failure), or a length that still does not fit because the folder changed
    // between the calls, leaves the current directory empty.
    strCurrentDir.resize(nLength < strCurrentDir.size() ? nLength : 0);
    std::wstring strCall = MakeLongPath(Wide(strPath), strCurrentDir);
    if (g_pathObserver)
        g_pathObserver(pszCall, strCall);
    return strCall;
}

// A zero length would make WideCharToMultiByte fail, so it returns early.
std::string Utf8(const wchar_t* pwsz, std::size_t nLength)
{
    if (nLength == 0)
        return {};
    const int nSize = static_cast<int>(nLength);
    const int nBytes = ::WideCharToMultiByte(CP_UTF8, 0, pwsz, nSize, nullptr, 0, nullptr, nullptr);
    std::string str(static_cast<std::size_t>(nBytes), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, pwsz, nSize, str.data(), nBytes, nullptr, nullptr);
    return str;
}

// Uses the system's text for the error, allocated by FormatMessageW and released with LocalFree.
// Trailing line breaks and spaces are trimmed. When there is no text, the number itself is given.
std::string Reason(DWORD nError)
{
    wchar_t* pwszText = nullptr;
    const DWORD nLength = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        nError, 0, reinterpret_cast<wchar_t*>(&pwszText), 0, nullptr);
    if (nLength == 0)
        return "Windows error " + std::to_string(nError);
    std::string str = Utf8(pwszText, nLength);
    ::LocalFree(pwszText);
    while (!str.empty() && (str.back() == '\n' || str.back() == '\r' || str.back() == ' '))
        str.pop_back();
    return str;
}

// ReadFile and WriteFile take 32-bit counts.
constexpr std::size_t kMaxTransfer = 1u << 30;

// Because the handle's position is tracked here, GetPosition needs no system call. Reads make one
// call, while writes loop until every byte is out.
class CWin32File : public CFile {
public:
    CWin32File(HANDLE hFile, CFileException::EKind eKind) : m_hFile(hFile), m_eKind(eKind) {}
    ~CWin32File() override
    {
        if (m_hFile != INVALID_HANDLE_VALUE)
            ::CloseHandle(m_hFile);
    }

    // The position is recorded only after the system has accepted it.
    void Seek(std::uint64_t nPosition) override
    {
        LARGE_INTEGER distance;
        distance.QuadPart = static_cast<LONGLONG>(nPosition);
        if (!::SetFilePointerEx(m_hFile, distance, nullptr, FILE_BEGIN))
            Fail(::GetLastError());
        m_nPosition = nPosition;
    }

    // One ReadFile call, capped at kMaxTransfer, so it may return fewer bytes than asked and 0 at
    // the end. ERROR_HANDLE_EOF counts as the end, not a failure.
    std::size_t Read(void* pBuffer, std::size_t nBytes) override
    {
        DWORD nRead = 0;
        if (!::ReadFile(m_hFile, pBuffer, static_cast<DWORD>(std::min(nBytes, kMaxTransfer)), &nRead,
                        nullptr)) {
            const DWORD nError = ::GetLastError();
            if (nError != ERROR_HANDLE_EOF)
                Fail(nError);
        }
        m_nPosition += nRead;
        return nRead;
    }

    // Each WriteFile call is capped at 1 GiB, so a 3 GiB buffer takes three calls. A call that
    // writes nothing is treated as a full disk, which keeps the loop from spinning.
    void Write(const void* pBuffer, std::size_t nBytes) override
    {
        const auto* p = static_cast<const char*>(pBuffer);
        while (nBytes > 0) {
            DWORD nWritten = 0;
            if (!::WriteFile(m_hFile, p, static_cast<DWORD>(std::min(nBytes, kMaxTransfer)), &nWritten,
                             nullptr))
                Fail(::GetLastError());
            if (nWritten == 0)
                Fail(ERROR_DISK_FULL);
            p += nWritten;
            nBytes -= nWritten;
            m_nPosition += nWritten;
        }
    }

    std::uint64_t GetPosition() const override { return m_nPosition; }

    std::uint64_t GetLength() override
    {
        LARGE_INTEGER size;
        if (!::GetFileSizeEx(m_hFile, &size))
            Fail(::GetLastError());
        return static_cast<std::uint64_t>(size.QuadPart);
    }

    void Sync() override
    {
        if (!::FlushFileBuffers(m_hFile))
            Fail(::GetLastError());
    }

    // The handle is marked closed before CloseHandle, so the destructor never closes it a second
    // time, even when Fail throws.
    void Close() override
    {
        if (m_hFile == INVALID_HANDLE_VALUE)
            return;
        const HANDLE hFile = m_hFile;
        m_hFile = INVALID_HANDLE_VALUE;
        if (!::CloseHandle(hFile))
            Fail(::GetLastError());
    }

private:
    // The kind fixed at opening decides whether the job reports a failure to read or a failure to
    // write.
    [[noreturn]] void Fail(DWORD nError) const { throw CFileException(m_eKind, Reason(nError)); }

    HANDLE m_hFile;
    CFileException::EKind m_eKind;
    std::uint64_t m_nPosition = 0;
};

// Closes a handle that only answers a question.
class CHandle {
public:
    // Release hands the handle to a CWin32File, so this guard no longer closes it.
    explicit CHandle(HANDLE hFile) : m_hFile(hFile) {}
    ~CHandle()
    {
        if (IsOpen())
            ::CloseHandle(m_hFile);
    }
    CHandle(const CHandle&) = delete;
    CHandle& operator=(const CHandle&) = delete;

    bool IsOpen() const { return m_hFile != INVALID_HANDLE_VALUE; }
    HANDLE Get() const { return m_hFile; }
    HANDLE Release() { return std::exchange(m_hFile, INVALID_HANDLE_VALUE); }

private:
    HANDLE m_hFile;
};

// Sharing every access lets a question be asked of a file that others hold open.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// How long a replacement waits for the target's readers to let go: 40 times 50 ms.
constexpr int kReplaceWaits = 40;
// The waits add up to at most 2 s, 40 × 50 ms, before a replacement gives up.
constexpr DWORD kReplaceWaitMs = 50;

// A file on a disk, not a directory, console, printer port or pipe.
bool IsRegularFile(HANDLE hFile)
{
    BY_HANDLE_FILE_INFORMATION info;
    return ::GetFileType(hFile) == FILE_TYPE_DISK && ::GetFileInformationByHandle(hFile, &info) &&
           !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Paths in the device namespace name no file; opening some devices can wait on hardware.
bool IsDevicePath(const std::string& strPath)
{
    return strPath.size() >= 4 && (strPath[0] == '\\' || strPath[0] == '/') &&
           (strPath[1] == '\\' || strPath[1] == '/') && strPath[2] == '.' &&
           (strPath[3] == '\\' || strPath[3] == '/');
}

// Joins the two halves of a FILETIME into its 64-bit count of 100-ns ticks.
std::int64_t TimeOf(const FILETIME& time)
{
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) |
                                     time.dwLowDateTime);
}

bool EndsInSeparator(const std::string& strPath)
{
    return !strPath.empty() && (strPath.back() == '\\' || strPath.back() == '/');
}

// Closes a folder search.
class CFind {
public:
    explicit CFind(HANDLE hFind) : m_hFind(hFind) {}
    ~CFind()
    {
        if (m_hFind != INVALID_HANDLE_VALUE)
            ::FindClose(m_hFind);
    }
    CFind(const CFind&) = delete;
    CFind& operator=(const CFind&) = delete;
    HANDLE Get() const { return m_hFind; }

private:
    HANDLE m_hFind;
};

class CWin32FileSystem : public CFileSystem {
public:
    // Any path with attributes exists, folders included.
    bool Exists(const std::string& strPath) override
    {
        return ::GetFileAttributesW(CallPath("GetFileAttributesW", strPath).c_str()) !=
               INVALID_FILE_ATTRIBUTES;
    }

    bool GetFileStatus(const std::string& strPath, CFileStatus& status) override
    {
        // Device paths are refused before anything is opened.
        if (IsDevicePath(strPath))
            return false;
        // Opened, so that a link answers for what it leads to.
        BY_HANDLE_FILE_INFORMATION info;
        // Backup semantics let a folder open, so folders get a status too.
        CHandle file(::CreateFileW(CallPath("CreateFileW", strPath).c_str(), FILE_READ_ATTRIBUTES, kShareAll,
                                   nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        if (!file.IsOpen() || !::GetFileInformationByHandle(file.Get(), &info))
            return false;
        // Reset first, so a handle that is neither a folder nor a disk file keeps the kind
        // CFileStatus starts with.
        status = CFileStatus();
        if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            status.m_eKind = CFileStatus::EKind::Folder;
        else if (::GetFileType(file.Get()) == FILE_TYPE_DISK)
            status.m_eKind = CFileStatus::EKind::File;
        status.m_nSize = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
        status.m_nModified = TimeOf(info.ftLastWriteTime);
        return true;
    }

    bool ListFolder(const std::string& strFolder, std::vector<CFolderEntry>& entries,
                    std::string& strError) override
    {
        entries.clear();
        // "C:\data" becomes "C:\data\*"; "C:\" becomes "C:\*".
        const std::string strPattern = strFolder + (EndsInSeparator(strFolder) ? "*" : "\\*");
        WIN32_FIND_DATAW data;
        const CFind find(::FindFirstFileExW(CallPath("FindFirstFileExW", strPattern).c_str(), FindExInfoBasic,
                                            &data, FindExSearchNameMatch, nullptr,
                                            FIND_FIRST_EX_LARGE_FETCH));
        if (find.Get() == INVALID_HANDLE_VALUE) {
            const DWORD nError = ::GetLastError();
            // No matching entry counts as an empty folder, not a failure.
            if (nError == ERROR_FILE_NOT_FOUND)
                return true;
            strError = Reason(nError);
            return false;
        }
        // The first entry comes from FindFirstFileExW, so the loop tests at its end.
        do {
            const std::string strName = Utf8(data.cFileName, std::wcslen(data.cFileName));
            if (strName == "." || strName == "..")
                continue;
            const DWORD nAttributes = data.dwFileAttributes;
            CFileStatus::EKind eKind = CFileStatus::EKind::File;
            // A link or junction to a folder is not the folder.
            if (nAttributes & FILE_ATTRIBUTE_DIRECTORY)
                eKind = nAttributes & FILE_ATTRIBUTE_REPARSE_POINT ? CFileStatus::EKind::Other
                                                                   : CFileStatus::EKind::Folder;
            entries.push_back({strName, eKind});
        } while (::FindNextFileW(find.Get(), &data));
        // FindNextFileW answers false both at the end and on error. Only ERROR_NO_MORE_FILES is
        // the normal end.
        const DWORD nError = ::GetLastError();
        if (nError != ERROR_NO_MORE_FILES) {
            strError = Reason(nError);
            return false;
        }
        return true;
    }

    bool MakeFolders(const std::string& strFolder, std::string& strError) override
    {
        std::string strPath = strFolder;
        // Trailing separators are stripped, but never the last character.
        while (EndsInSeparator(strPath) && strPath.size() > 1)
            strPath.pop_back();
        if (!::CreateDirectoryW(CallPath("CreateDirectoryW", strPath).c_str(), nullptr)) {
            DWORD nError = ::GetLastError();
            // The folder above is missing: made first, then this one again.
            const std::string strParent = FolderOf(strPath);
            // Recursion happens only toward a strictly shorter parent, so it stops at the root.
            // For "D:\a\b" with "D:\a" missing, "D:\a" is made first and "D:\a\b" is then created
            // again.
            if (nError == ERROR_PATH_NOT_FOUND && !strParent.empty() && strParent.size() < strPath.size()) {
                if (!MakeFolders(strParent, strError))
                    return false;
                nError = ::CreateDirectoryW(CallPath("CreateDirectoryW", strPath).c_str(), nullptr)
                             ? ERROR_SUCCESS
                             : ::GetLastError();
            }
            // Access denied is let through here. The attribute check below decides whether a
            // folder is really there.
            if (nError != ERROR_SUCCESS && nError != ERROR_ALREADY_EXISTS && nError != ERROR_ACCESS_DENIED) {
                strError = Reason(nError);
                return false;
            }
        }
        // A drive's root answers "access denied" rather than "exists".
        const DWORD nAttributes = ::GetFileAttributesW(CallPath("GetFileAttributesW", strPath).c_str());
        // A missing path or a non-folder fails, whatever CreateDirectoryW answered.
        if (nAttributes == INVALID_FILE_ATTRIBUTES || !(nAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
            strError = Reason(nAttributes == INVALID_FILE_ATTRIBUTES ? ERROR_ACCESS_DENIED : ERROR_DIRECTORY);
            return false;
        }
        return true;
    }

    std::unique_ptr<CFile> OpenRead(const std::string& strPath) override
    {
        if (IsDevicePath(strPath))
            return nullptr;
        // Without backup semantics a directory does not open; the logger may still have
        // the recording open, so every kind of sharing is granted.
        CHandle file(::CreateFileW(CallPath("CreateFileW", strPath).c_str(), GENERIC_READ, kShareAll, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN,
                                   nullptr));
        // Rejects folders, consoles, pipes and other non-disk handles.
        if (!file.IsOpen() || !IsRegularFile(file.Get()))
            return nullptr;
        return std::make_unique<CWin32File>(file.Release(), CFileException::EKind::Read);
    }

    // The same file means the same volume serial and the same file index, so two different paths
    // to one file match.
    bool IsSameFile(const std::string& strFirst, const std::string& strSecond) override
    {
        BY_HANDLE_FILE_INFORMATION a, b;
        return Identify(strFirst, a) && Identify(strSecond, b) &&
               a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
               a.nFileIndexLow == b.nFileIndexLow;
    }

    std::unique_ptr<CFile> CreateTemp(const std::string& strTarget, std::string& strTempPath) override
    {
        // An existing target must itself be writable and replaceable: not read-only (asked for
        // itself, since Wine run by root would open such a file for writing all the same), and
        // not held open by a program that denies others writing or deleting it.
        const DWORD nAttributes = ::GetFileAttributesW(CallPath("GetFileAttributesW", strTarget).c_str());
        if (nAttributes != INVALID_FILE_ATTRIBUTES) {
            if (nAttributes & FILE_ATTRIBUTE_READONLY)
                return nullptr;
            CHandle target(::CreateFileW(CallPath("CreateFileW", strTarget).c_str(), GENERIC_WRITE | DELETE,
                                         kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
            if (!target.IsOpen() || !IsRegularFile(target.Get()))
                return nullptr;
        }
        // ':' also counts as a separator, so a drive-relative "C:walk.c3d" gives the name
        // "walk.c3d".
        const std::size_t nSeparator = strTarget.find_last_of("\\/:");
        const std::size_t nName = nSeparator == std::string::npos ? 0 : nSeparator + 1;
        // "D:\out\walk.c3d" gives temporaries such as "D:\out\.walk.c3d.17.tmp", beside the target
        // so that the rename stays on one volume.
        const std::string strStem = strTarget.substr(0, nName) + "." + strTarget.substr(nName) + ".";
        for (int nTry = 0; nTry < 100; ++nTry) {
            const std::string strCandidate = strStem + std::to_string(NextTempNumber()) + ".tmp";
            // CREATE_NEW refuses a name that is already taken, so the next number is tried. A
            // share mode of 0 keeps others out while the file is written.
            const HANDLE hFile = ::CreateFileW(CallPath("CreateFileW", strCandidate).c_str(), GENERIC_WRITE,
                                               0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
            if (hFile != INVALID_HANDLE_VALUE) {
                strTempPath = strCandidate;
                return std::make_unique<CWin32File>(hFile, CFileException::EKind::Write);
            }
            const DWORD nError = ::GetLastError();
            // Any other error ends the attempt at once. After 100 taken names, nullptr is returned
            // as well.
            if (nError != ERROR_FILE_EXISTS && nError != ERROR_ALREADY_EXISTS)
                return nullptr;
        }
        return nullptr;
    }

    void Replace(const std::string& strTempPath, const std::string& strTarget) override
    {
        // Both paths are worked out once, outside the retry loop.
        const std::wstring strFrom = CallPath("MoveFileExW", strTempPath);
        const std::wstring strTo = CallPath("MoveFileExW", strTarget);
        // Windows replaces no file that is open, not even one whose readers share deleting
        // it: a reader that lets go soon (the window's channel pane ending a read, a virus
        // scanner) is waited for, for a moment.
        for (int nWait = 0;; ++nWait) {
            if (::MoveFileExW(strFrom.c_str(), strTo.c_str(),
                              MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
                return;
            const DWORD nError = ::GetLastError();
            // Only access and sharing errors are retried. The call throws when nWait reaches 40,
            // that is after 41 attempts and 40 sleeps.
            if ((nError != ERROR_ACCESS_DENIED && nError != ERROR_SHARING_VIOLATION) ||
                nWait == kReplaceWaits)
                throw CFileException(CFileException::EKind::Write, Reason(nError));
            ::Sleep(kReplaceWaitMs);
        }
    }

    // MoveFileExW writes a rename through to the disk before it returns.
    void SyncFolder(const std::string&) override {}

    // Failure is ignored, so a missing temporary is no error.
    void Remove(const std::string& strPath) noexcept override
    {
        ::DeleteFileW(CallPath("DeleteFileW", strPath).c_str());
    }

private:
    // A false answer means the path could not be opened or described, and IsSameFile then answers
    // false.
    static bool Identify(const std::string& strPath, BY_HANDLE_FILE_INFORMATION& info)
    {
        // No access beyond attributes, so that even a file open without sharing answers.
        CHandle file(::CreateFileW(CallPath("CreateFileW", strPath).c_str(), FILE_READ_ATTRIBUTES, kShareAll,
                                   nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        return file.IsOpen() && ::GetFileInformationByHandle(file.Get(), &info);
    }
};

} // namespace

// A null observer stops the reports.
void SetWin32PathObserver(Win32PathObserver observer)
{
    g_pathObserver = observer;
}

// A function-local static: one instance, made on the first call.
CFileSystem& GetDiskFileSystem()
{
    static CWin32FileSystem fileSystem;
    return fileSystem;
}

} // namespace tarvek
