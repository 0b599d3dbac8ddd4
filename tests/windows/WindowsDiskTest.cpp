// The Windows file layer on a real disk: wide file names, other programs' sharing modes,
// the read-only attribute, atomic replacement and 64-bit offsets.

#include "engine/CCod.h"
#include "engine/CConversionJob.h"
#include "tests/support/CRecordingHost.h"
#include "tests/support/CScratchDir.h"
#include "tests/support/CWdqBuilder.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <windows.h>
// After windows.h, which it builds on.
#include <winioctl.h>

namespace tarvek::test {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Texts = std::vector<std::string>;

// Drives CConversionJob through a CRecordingHost on a scratch folder and checks the target's
// bytes, the records and the messages, as well as the disk file system's own calls. Wide turns
// UTF-8 paths into UTF-16 for direct Win32 calls. COtherProgram holds a handle with a chosen
// access and sharing mode to act as another program. Recording builds a small source whose
// converted bytes are known exactly. Each test gets a fresh WindowsDisk fixture, so the scratch
// folder, the host's records and the messages start empty. The last tests call OpenRead,
// IsSameFile, Replace and 64-bit Seek directly on GetDiskFileSystem.
std::wstring Wide(const std::string& strPath)
{
    return std::filesystem::u8path(strPath).wstring();
}

// True when opening strPath as a source gives null. The open runs on a thread of its own,
// so that one that blocks (a device waiting for input) fails the test after a minute instead
// of hanging it.
bool OpensAsNothing(CFileSystem& disk, const std::string& strPath)
{
    // The task sits in a shared_ptr, so the detached thread keeps it alive even after this
    // function has given up waiting.
    auto pOpen =
        std::make_shared<std::packaged_task<bool()>>([&disk, strPath] { return !disk.OpenRead(strPath); });
    std::future<bool> opened = pOpen->get_future();
    std::thread([pOpen] { (*pOpen)(); }).detach();
    // get runs only once the result is ready, so it never blocks. A timeout counts as false, the
    // same as an open that returned a file.
    return opened.wait_for(std::chrono::minutes(1)) == std::future_status::ready && opened.get();
}

// Closes a handle that a test holds as another program would.
class COtherProgram {
public:
    // OPEN_EXISTING never creates the file. When the open fails, the handle is
    // INVALID_HANDLE_VALUE, which IsOpen reports.
    COtherProgram(const std::string& strPath, DWORD nAccess, DWORD nShare)
        : m_hFile(::CreateFileW(Wide(strPath).c_str(), nAccess, nShare, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr))
    {
    }
    ~COtherProgram()
    {
        if (m_hFile != INVALID_HANDLE_VALUE)
            ::CloseHandle(m_hFile);
    }
    // Copying is deleted so that the handle is closed exactly once.
    COtherProgram(const COtherProgram&) = delete;
    COtherProgram& operator=(const COtherProgram&) = delete;

    bool IsOpen() const { return m_hFile != INVALID_HANDLE_VALUE; }

private:
    HANDLE m_hFile;
};

// One channel of 25 samples at 1000 per second: 20 per frame, one frame, 5 dropped.
CWdqBuilder Recording()
{
    CWdqBuilder builder;
    builder.SetAnnotations({"Left Quad"});
    const std::uint16_t words[] = {0x0004, 0xFFFC, 0x8000, 0x7FFC, 0x0007, 0xFFFF, 0x0000};
    for (std::size_t s = 0; s < 25; ++s)
        builder.m_words.push_back(s < std::size(words) ? words[s] : static_cast<std::uint16_t>(s << 2));
    return builder;
}

class WindowsDisk : public ::testing::Test {
protected:
    // Batch mode is set before any test converts. LastRecord reads the records this mode collects.
    WindowsDisk() { m_host.m_records.m_bBatchMode = true; }

    // back() needs at least one record, so call it only after OnOpenDocument.
    const ConversionRecord& LastRecord() const { return m_host.m_records.m_records.back(); }

    CScratchDir m_dir;
    CRecordingHost m_host;
    // m_job is declared after m_host so the host is already built when the job takes it.
    CConversionJob m_job{m_host};
};

TEST_F(WindowsDisk, ConvertsAFileWithANonAsciiNameToTheSameBytesAsEverywhere)
{
    const std::string strSource = m_dir.Write("Müller-Ärmel-測試.wdq", Recording().Build());
    ASSERT_TRUE(m_job.OnOpenDocument(strSource)) << ::testing::PrintToString(m_host.MessageTexts());
    EXPECT_EQ(LastRecord().m_strTarget, m_dir.Path("Müller-Ärmel-測試.c3d"));
    EXPECT_EQ(LastRecord().m_strResult, "Converted");

    // The names on disk are the wide names, not their ANSI code page approximations.
    std::vector<std::wstring> names;
    for (const auto& entry : std::filesystem::directory_iterator(m_dir.m_path))
        names.push_back(entry.path().filename().wstring());
    // directory_iterator gives no fixed order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::wstring>{L"M\u00FCller-\u00C4rmel-\u6E2C\u8A66.c3d",
                                                L"M\u00FCller-\u00C4rmel-\u6E2C\u8A66.wdq"}));

    // Header block, section header and data as worked out for this recording: 20 values per
    // frame, one frame, data start block 4, 50 frames per second; samples are the words
    // shifted right by two with their sign.
    const Bytes file = CScratchDir::Read(LastRecord().m_strTarget);
    // The data start at byte 1536, past three 512-byte blocks. One frame of 20 two-byte values
    // follows, making 1576 bytes in all.
    ASSERT_EQ(file.size(), 1536u + 2 * 20);
    const Bytes header = {0x02, 0x50, 0,    0,    0x14, 0, 0x01, 0, 0x01, 0, 0,    0,
                          0,    0,    0x80, 0x3F, 0x04, 0, 0x14, 0, 0,    0, 0x48, 0x42};
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 24), header);
    // The rest of the first block is zero.
    EXPECT_EQ(Bytes(file.begin() + 24, file.begin() + 512), Bytes(488, 0));
    EXPECT_EQ(Bytes(file.begin() + 512, file.begin() + 516), (Bytes{0x01, 0x50, 0x02, 0x54}));
    EXPECT_EQ(file[1105], 0) << "E = 1106 for one channel annotated Left Quad";
    EXPECT_EQ(Bytes(file.begin() + 1106, file.begin() + 1536), Bytes(430, 0));
    Bytes data = {0x01, 0x00, 0xFF, 0xFF, 0x00, 0xE0, 0xFF, 0x1F, 0x01, 0x00, 0xFF, 0xFF, 0x00, 0x00};
    // Each remaining sample is a little-endian pair, for example 7 becomes {7, 0}.
    for (std::uint8_t s = 7; s < 20; ++s)
        data.insert(data.end(), {s, 0x00});
    EXPECT_EQ(Bytes(file.begin() + 1536, file.end()), data);
}

TEST_F(WindowsDisk, ATargetThatCannotBeWrittenIsLeftAsItWas)
{
    const Bytes old = {'o', 'l', 'd'};
    // The same failure is checked for a read-only target and for a target another program holds
    // without sharing.
    for (const bool bReadOnly : {false, true}) {
        SCOPED_TRACE(bReadOnly ? "read-only" : "open without sharing");
        // Both files are rewritten each pass, so the second pass starts from the same old target.
        const std::string strSource = m_dir.Write("trial.wdq", Recording().Build());
        const std::string strTarget = m_dir.Write("trial.c3d", old);
        // Cleared so that the check on the messages sees this pass alone.
        m_host.m_messages.clear();
        std::unique_ptr<COtherProgram> other;
        if (bReadOnly) {
            ASSERT_TRUE(::SetFileAttributesW(Wide(strTarget).c_str(), FILE_ATTRIBUTE_READONLY));
        } else {
            // Share mode 0 denies every other open of the target while this handle lives.
            other = std::make_unique<COtherProgram>(strTarget, GENERIC_READ, 0);
            ASSERT_TRUE(other->IsOpen());
        }
        EXPECT_FALSE(m_job.OnOpenDocument(strSource));
        // The handle is released before the target is read back.
        other.reset();
        EXPECT_EQ(LastRecord().m_strResult, "Could not convert to c3d file");
        EXPECT_EQ(m_host.MessageTexts(),
                  (Texts{"Could not open file to write", "Could not convert to c3d file"}));
        ::SetFileAttributesW(Wide(strTarget).c_str(), FILE_ATTRIBUTE_NORMAL);
        EXPECT_EQ(CScratchDir::Read(strTarget), old);
        // Two entries: the source and the untouched target.
        EXPECT_EQ(m_dir.List().size(), 2u) << "no temporary file is left";
    }
}

TEST_F(WindowsDisk, AnExistingTargetIsReplacedWhole)
{
    const std::string strSource = m_dir.Write("trial.wdq", Recording().Build());
    // The old target is bigger than the result, so a size of 1576 shows the file was replaced
    // rather than written over in place.
    const std::string strTarget = m_dir.Write("trial.c3d", Bytes(5000, 0xAA));
    ASSERT_TRUE(m_job.OnOpenDocument(strSource));
    const Bytes file = CScratchDir::Read(strTarget);
    EXPECT_EQ(file.size(), 1576u);
    EXPECT_EQ(file[0], 0x02);
    EXPECT_EQ(m_dir.List().size(), 2u);
}

TEST_F(WindowsDisk, ATargetWhoseReaderLetsGoSoonIsReplaced)
{
    // A reader that shares everything, as the window's channel pane reads, holds the old
    // file at first: Windows would not replace it then.
    const std::string strSource = m_dir.Write("trial.wdq", Recording().Build());
    const std::string strTarget = m_dir.Write("trial.c3d", Bytes(5000, 0xAA));
    auto pReader = std::make_unique<COtherProgram>(strTarget, GENERIC_READ,
                                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
    ASSERT_TRUE(pReader->IsOpen());
    // The reader is released after about 200 ms while the conversion is running, and the test
    // passes only if the replacement still succeeds.
    std::thread letGo([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        pReader.reset();
    });
    const bool bConverted = m_job.OnOpenDocument(strSource);
    // The thread is joined before the checks, so the reader is surely gone when the target is
    // read.
    letGo.join();
    EXPECT_TRUE(bConverted) << (m_host.MessageTexts().empty() ? "" : m_host.MessageTexts().front());
    EXPECT_EQ(CScratchDir::Read(strTarget).size(), 1576u);
    EXPECT_EQ(m_dir.List().size(), 2u);
}

TEST_F(WindowsDisk, ASourceTheLoggerStillWritesConverts)
{
    const std::string strSource = m_dir.Write("trial.wdq", Recording().Build());
    // A logger writes and lets others read, but grants no more than that.
    COtherProgram logger(strSource, GENERIC_WRITE, FILE_SHARE_READ);
    ASSERT_TRUE(logger.IsOpen());
    EXPECT_TRUE(m_job.OnOpenDocument(strSource)) << ::testing::PrintToString(m_host.MessageTexts());
}

TEST_F(WindowsDisk, OnlyARegularFileOpensAsASource)
{
    // A folder carries a recording's name, so only its kind can tell it apart.
    std::filesystem::create_directory(m_dir.m_path / "trial.wdq");
    const std::string strFolder = m_dir.Path("trial.wdq");
    CFileSystem& disk = GetDiskFileSystem();
    // Device names and a missing file must all give null. CON could wait for console input, which
    // is why the open runs with a timeout.
    for (const std::string& strPath : {strFolder, std::string("NUL"), std::string("CON"),
                                       std::string("\\\\.\\NUL"), m_dir.Path("missing.wdq")}) {
        EXPECT_TRUE(OpensAsNothing(disk, strPath)) << strPath;
    }
    EXPECT_FALSE(m_job.OnOpenDocument(strFolder));
    EXPECT_EQ(LastRecord().m_strResult, "Could not open source file");
    EXPECT_EQ(m_host.MessageTexts(), Texts{"Could not open file " + strFolder});
}

TEST_F(WindowsDisk, ASourceThatIsItsOwnTargetInAnotherCaseIsRefused)
{
    const Bytes recording = Recording().Build();
    const std::string strSource = m_dir.Write("TRIAL.C3D", recording);
    // Windows compares names without case, so TRIAL.C3D's own target trial.c3d is the same file.
    EXPECT_TRUE(GetDiskFileSystem().IsSameFile(strSource, m_dir.Path("trial.c3d")));
    EXPECT_FALSE(GetDiskFileSystem().IsSameFile(strSource, m_dir.Write("other.c3d", recording)));
    EXPECT_FALSE(m_job.OnOpenDocument(strSource));
    EXPECT_EQ(m_host.MessageTexts(),
              (Texts{"The target file is the source file", "Could not convert to c3d file"}));
    // The refusal leaves the source exactly as written.
    EXPECT_EQ(CScratchDir::Read(strSource), recording);
}

TEST_F(WindowsDisk, OffsetsBeyondFourGigabytes)
{
    // A sparse file, so that the disk holds a few bytes, not gigabytes.
    const std::string strPath = m_dir.Path("sparse.bin");
    // This is five gigabytes plus 3, past anything a 32-bit offset can reach.
    const std::uint64_t nOffset = (std::uint64_t{5} << 30) + 3;
    {
        const HANDLE hFile = ::CreateFileW(Wide(strPath).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                           CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(hFile, INVALID_HANDLE_VALUE);
        DWORD nReturned = 0;
        ::DeviceIoControl(hFile, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &nReturned, nullptr);
        LARGE_INTEGER position;
        position.QuadPart = static_cast<LONGLONG>(nOffset);
        ASSERT_TRUE(::SetFilePointerEx(hFile, position, nullptr, FILE_BEGIN));
        DWORD nWritten = 0;
        ASSERT_TRUE(::WriteFile(hFile, "WDQ", 3, &nWritten, nullptr));
        ::CloseHandle(hFile);
    }
    const std::unique_ptr<CFile> file = GetDiskFileSystem().OpenRead(strPath);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->GetLength(), nOffset + 3);
    // The byte before the written ones lies in the unwritten part and reads as zero.
    file->Seek(nOffset - 1);
    char szBytes[8] = {};
    // Eight bytes are asked for, but only four remain from nOffset - 1 to the end, so 4 is
    // returned.
    EXPECT_EQ(file->ReadZeroFilled(szBytes, sizeof szBytes), 4u);
    EXPECT_EQ(std::string(szBytes, 4), std::string("\0WDQ", 4));
    // After the short read, the position is at the end of the file.
    EXPECT_EQ(file->GetPosition(), nOffset + 3);
}

TEST_F(WindowsDisk, AFailedReplaceCarriesTheSystemsReason)
{
    CFileSystem& disk = GetDiskFileSystem();
    try {
        // Replacing from a temporary file that does not exist must throw.
        disk.Replace(m_dir.Path("missing.tmp"), m_dir.Path("trial.c3d"));
        FAIL() << "a missing temporary file was put in place";
    } catch (const CFileException& error) {
        EXPECT_EQ(error.m_eKind, CFileException::EKind::Write);
        ASSERT_FALSE(error.m_strReason.empty());
        EXPECT_NE(error.m_strReason.back(), '\n');
        // The reason carries the system's own text, without a trailing newline and without the
        // phrase "Windows error".
        EXPECT_EQ(error.m_strReason.find("Windows error"), std::string::npos) << error.m_strReason;
    }
}

} // namespace
} // namespace tarvek::test
