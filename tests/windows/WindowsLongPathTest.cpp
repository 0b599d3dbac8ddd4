// Paths of 260 characters and more: the file layer hands every Win32 call the \\?\ form,
// so that a recording deep in a synced folder converts on a Windows whose long-path setting
// is off. Wine takes long paths either way, so the paths that reach the calls are checked
// themselves, not only that the conversion succeeds.

#include "cli/CBatchRunner.h"
#include "cli/FindRecordings.h"
#include "engine/CConversionJob.h"
#include "engine/LongPath.h"
#include "tests/support/CRecordingHost.h"
#include "tests/support/CScratchDir.h"
#include "tests/support/CWdqBuilder.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <utility>
#include <vector>
#include <windows.h>

namespace tarvek::test {
namespace {

using Calls = std::vector<std::pair<std::string, std::wstring>>;

Calls g_calls;

void Record(const char* pszCall, const std::wstring& strPath)
{
    g_calls.emplace_back(pszCall, strPath);
}

// Records the calls of the disk file system while it lives.
class CCallRecorder {
public:
    CCallRecorder()
    {
        g_calls.clear();
        SetWin32PathObserver(&Record);
    }
    ~CCallRecorder() { SetWin32PathObserver(nullptr); }
    CCallRecorder(const CCallRecorder&) = delete;
    CCallRecorder& operator=(const CCallRecorder&) = delete;
};

// The wide path with backslashes only, as the \\?\ form needs it.
std::wstring Wide(const std::string& strPath)
{
    std::wstring str = std::filesystem::u8path(strPath).wstring();
    std::replace(str.begin(), str.end(), L'/', L'\\');
    return str;
}

std::vector<std::uint8_t> Recording()
{
    CWdqBuilder builder;
    builder.SetAnnotations({"Left Quad"});
    for (std::uint16_t s = 0; s < 60; ++s)
        builder.m_words.push_back(static_cast<std::uint16_t>(s << 2));
    return builder.Build();
}

// Five folders of 50 characters below the scratch folder: well past 260 characters.
std::string MakeDeepFolder(const CScratchDir& dir)
{
    std::string strFolder;
    for (int i = 0; i < 5; ++i) {
        strFolder += (i ? "/" : "") + std::string(49, static_cast<char>('a' + i)) + "\u00E9";
        std::filesystem::create_directory(std::filesystem::u8path(dir.Path(strFolder)));
    }
    return strFolder;
}

class WindowsLongPath : public ::testing::Test {
protected:
    WindowsLongPath() { m_host.m_records.m_bBatchMode = true; }

    // Converts strSource and returns the target's bytes.
    std::vector<std::uint8_t> Convert(const std::string& strSource)
    {
        EXPECT_TRUE(m_job.OnOpenDocument(strSource)) << ::testing::PrintToString(m_host.MessageTexts());
        EXPECT_EQ(m_host.m_records.m_records.back().m_strResult, "Converted");
        return CScratchDir::Read(m_host.m_records.m_records.back().m_strTarget);
    }

    CScratchDir m_dir;
    CRecordingHost m_host;
    CConversionJob m_job{m_host};
};

TEST_F(WindowsLongPath, EveryCallOfADeepConversionGetsThePrefixedPath)
{
    const std::string strFolder = MakeDeepFolder(m_dir);
    const std::string strSource = m_dir.Write(strFolder + "/trial.wdq", Recording());
    const std::string strTarget = m_dir.Path(strFolder + "/trial.c3d");
    ASSERT_GE(Wide(strSource).size(), kMaxPlainPath);
    const std::wstring strLongSource = L"\\\\?\\" + Wide(strSource);
    const std::wstring strLongTarget = L"\\\\?\\" + Wide(strTarget);

    std::vector<std::uint8_t> deep;
    {
        CCallRecorder recorder;
        deep = Convert(strSource);
    }
    const std::vector<std::uint8_t> shallow = Convert(m_dir.Write("trial.wdq", Recording()));
    ASSERT_FALSE(shallow.empty());
    EXPECT_EQ(deep, shallow);

    // Every call had the \\?\ form, with backslashes only.
    std::set<std::string> calls;
    for (const auto& [strCall, strPath] : g_calls) {
        calls.insert(strCall);
        EXPECT_EQ(strPath.rfind(L"\\\\?\\C:\\", 0), 0u) << strCall;
        EXPECT_EQ(strPath.find(L'/'), std::wstring::npos) << strCall;
    }
    // The listing: which recordings share the target's name.
    EXPECT_EQ(calls, (std::set<std::string>{"CreateFileW", "FindFirstFileExW", "GetFileAttributesW",
                                            "MoveFileExW"}));

    // The source was opened, and the temporary file put in place of the target.
    const auto Has = [](const std::string& strCall, const std::wstring& strPath) {
        return std::find(g_calls.begin(), g_calls.end(), std::make_pair(strCall, strPath)) != g_calls.end();
    };
    EXPECT_TRUE(Has("CreateFileW", strLongSource));
    EXPECT_TRUE(Has("GetFileAttributesW", strLongTarget));
    ASSERT_GE(g_calls.size(), 2u);
    EXPECT_EQ(g_calls.back(), std::make_pair(std::string("MoveFileExW"), strLongTarget));
    EXPECT_EQ((g_calls.end() - 2)->second.rfind(L"\\\\?\\" + Wide(m_dir.Path(strFolder + "/.trial.c3d.")), 0),
              0u);
}

TEST_F(WindowsLongPath, ARelativeOrUntidyLongPathIsMadeWholeBeforeTheCall)
{
    const std::string strFolder = MakeDeepFolder(m_dir);
    m_dir.Write(strFolder + "/trial.wdq", Recording());
    std::string strUntidy = m_dir.Path(strFolder + "/x/../trial.wdq");
    std::replace(strUntidy.begin(), strUntidy.end(), '\\', '/');

    CCallRecorder recorder;
    EXPECT_TRUE(GetDiskFileSystem().Exists(strUntidy));
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].second, L"\\\\?\\" + Wide(m_dir.Path(strFolder + "/trial.wdq")));

    // Relative to a current folder that is itself deep (set through the \\?\ form).
    wchar_t szOld[MAX_PATH];
    ASSERT_NE(::GetCurrentDirectoryW(MAX_PATH, szOld), 0u);
    ASSERT_TRUE(::SetCurrentDirectoryW((L"\\\\?\\" + Wide(m_dir.Path(strFolder))).c_str()));
    g_calls.clear();
    const bool bExists = GetDiskFileSystem().Exists("trial.wdq");
    ::SetCurrentDirectoryW(szOld);
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_TRUE(bExists);
    EXPECT_EQ(g_calls[0].second, L"\\\\?\\" + Wide(m_dir.Path(strFolder + "/trial.wdq")));
}

// What a file holds, from its start.
std::string Contents(std::FILE* pFile)
{
    std::string str(4096, '\0');
    std::rewind(pFile);
    str.resize(std::fread(str.data(), 1, str.size(), pFile));
    return str;
}

// The command line's own calls: -r's search, -o's folders, --newer's times and the
// progress line's sizes, besides the conversions.
TEST_F(WindowsLongPath, EveryCallOfTheCommandLineGetsThePrefixedPath)
{
    const std::string strFolder = MakeDeepFolder(m_dir);
    std::filesystem::create_directory(std::filesystem::u8path(m_dir.Path(strFolder + "/session")));
    const std::string strSource = m_dir.Write(strFolder + "/session/trial.wdq", Recording());
    const std::string strOutput = m_dir.Path(strFolder + "/out/new");
    ASSERT_GE(Wide(strOutput).size(), kMaxPlainPath);

    std::vector<std::string> records;
    {
        CCallRecorder recorder;
        std::vector<std::string> errors;
        const std::vector<CFoundFile> files =
            FindRecordings({m_dir.Path(strFolder + "/session")}, true, strOutput, errors);
        EXPECT_TRUE(errors.empty());
        ASSERT_EQ(files.size(), 1u);
        EXPECT_EQ(GetSourceSizes(files, GetDiskFileSystem()), std::vector<std::uint64_t>{Recording().size()});
        for (const bool bNewer : {false, true}) {
            COptions options;
            options.m_bRecursive = true;
            options.m_strOutputDir = strOutput;
            options.m_bNewer = bNewer;
            std::FILE* pOut = std::tmpfile();
            std::FILE* pErr = std::tmpfile();
            ASSERT_TRUE(pOut && pErr);
            EXPECT_EQ(CBatchRunner(options, pOut, pErr).Run(files), 0) << Contents(pErr);
            records.push_back(Contents(pOut));
            std::fclose(pOut);
            std::fclose(pErr);
        }
    }
    // The command line writes paths as Windows does.
    const auto Backslashed = [](std::string str) {
        std::replace(str.begin(), str.end(), '/', '\\');
        return str;
    };
    const std::string strTarget = Backslashed(MakeTargetPathIn(strOutput, strSource));
    EXPECT_FALSE(CScratchDir::Read(strTarget).empty());
    EXPECT_EQ(records, (std::vector<std::string>{
                           "Converted: " + Backslashed(strSource) + " -> " + strTarget + "\n",
                           "Up to date: " + Backslashed(strSource) + " -> " + strTarget + "\n"}));

    std::set<std::string> calls;
    for (const auto& [strCall, strPath] : g_calls) {
        calls.insert(strCall);
        EXPECT_EQ(strPath.rfind(L"\\\\?\\C:\\", 0), 0u) << strCall;
    }
    for (const char* pszCall : {"FindFirstFileExW", "CreateDirectoryW", "CreateFileW", "MoveFileExW"})
        EXPECT_EQ(calls.count(pszCall), 1u) << pszCall;
}

TEST_F(WindowsLongPath, ShortPathsReachTheCallsAsTheyAre)
{
    const std::string strSource = m_dir.Write("trial.wdq", Recording());
    CCallRecorder recorder;
    Convert(strSource);
    ASSERT_FALSE(g_calls.empty());
    for (const auto& [strCall, strPath] : g_calls)
        EXPECT_EQ(strPath.rfind(L"\\\\?\\", 0), std::wstring::npos) << strCall;
    EXPECT_NE(std::find(g_calls.begin(), g_calls.end(),
                        std::make_pair(std::string("CreateFileW"), Wide(strSource))),
              g_calls.end());
}

} // namespace
} // namespace tarvek::test
