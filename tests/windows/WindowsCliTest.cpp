// tarvek-cli on Windows takes its arguments from the wide command line and prints UTF-8,
// so that names outside the ANSI code page reach the job whole; Ctrl+C in its console
// stops it cleanly.

#include "tests/support/CScratchDir.h"
#include "tests/support/CWdqBuilder.h"
#include "tests/support/SparseRecording.h"
#include "tests/support/Temporaries.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <thread>
#include <windows.h>

namespace tarvek::test {
namespace {

// Starts the built tarvek-cli as a child process and checks what it prints, its exit code and what
// it leaves in a scratch folder. RunCli passes one quoted argument through CreateProcessW, so the
// name stays UTF-16 all the way to the child. It captures stdout and stderr together in one
// inherited file and reads that file back after the child ends. The Ctrl+C test instead starts the
// child in a console of its own through StartInConsole and polls until temporary files show the
// conversion running. It then joins that console to raise the event and checks the exit code, the
// error line and that the folder is as it was.
struct CliRun {
    DWORD nExit = 255;
    std::string strOut;
};

// Runs tarvek-cli in strFolder with one argument; its output goes to a file there.
CliRun RunCli(const CScratchDir& dir, const std::wstring& wstrArgument)
{
    // The output file lives in the scratch folder. Its path goes through u8path so that a UTF-8
    // folder name reaches CreateFileW intact.
    const std::wstring wstrOut = std::filesystem::u8path(dir.Path("out.txt")).wstring();
    // bInheritHandle is TRUE so the child can use this handle as its stdout and stderr. It needs
    // the TRUE passed to CreateProcessW as well.
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    const HANDLE hOut = ::CreateFileW(wstrOut.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                                      CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    CliRun run;
    // If the output file cannot be made, the run keeps nExit 255 and empty output, and the test's
    // expectations fail on that.
    if (hOut == INVALID_HANDLE_VALUE)
        return run;
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = hOut;
    // Errors go into the same file, so anything the child complains about shows up in strOut,
    // which the tests print beside a wrong exit code.
    startup.hStdError = hOut;
    const std::wstring wstrProgram = std::filesystem::u8path(TARVEK_CLI_PATH).wstring();
    // The program path and the argument are quoted, so spaces in either stay inside one argument.
    std::wstring wstrCommand = L"\"" + wstrProgram + L"\" \"" + wstrArgument + L"\"";
    PROCESS_INFORMATION process = {};
    // CreateProcessW may write into the command line, hence the mutable data(). The scratch folder
    // becomes the child's current folder, so a bare file name as argument resolves there.
    if (::CreateProcessW(wstrProgram.c_str(), wstrCommand.data(), nullptr, nullptr, TRUE, 0, nullptr,
                         dir.m_path.wstring().c_str(), &startup, &process)) {
        ::WaitForSingleObject(process.hProcess, INFINITE);
        ::GetExitCodeProcess(process.hProcess, &run.nExit);
        ::CloseHandle(process.hThread);
        ::CloseHandle(process.hProcess);
    }
    ::CloseHandle(hOut);
    // This is read only after the child has ended and the handle is closed, so the file holds
    // everything it wrote. If the process never started, the file is empty and nExit stays 255.
    const std::vector<std::uint8_t> out = CScratchDir::Read(dir.Path("out.txt"));
    run.strOut.assign(out.begin(), out.end());
    return run;
}

TEST(WindowsCli, ANonAsciiNameFromTheCommandLineIsConvertedAndPrintedAsUtf8)
{
    CScratchDir dir;
    CWdqBuilder builder;
    // Forty zero words give a recording that is small but still converts.
    builder.m_words.assign(40, 0);
    const std::string strSource = dir.Write("Müller-Ärmel-測試.wdq", builder.Build());
    const CliRun run = RunCli(dir, L"M\u00FCller-\u00C4rmel-\u6E2C\u8A66.wdq");
    EXPECT_EQ(run.nExit, 0u) << run.strOut;
    const std::string strTarget = dir.Path("Müller-Ärmel-測試.c3d");
    // Output written to a file ends lines with CRLF.
    EXPECT_EQ(run.strOut, "Converted: " + strSource + " -> " + strTarget + "\r\n");
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::u8path(strTarget)));
}

// A large conversion started in a console of its own, as from a command prompt, its output
// going to files in strOutFolder.
HANDLE StartInConsole(const std::wstring& wstrArgument, const std::string& strOutFolder)
{
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    const auto Create = [&](const char* pszName) {
        const std::wstring wstrPath = std::filesystem::u8path(strOutFolder + "/" + pszName).wstring();
        return ::CreateFileW(wstrPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    };
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    // stdout and stderr go to separate files, so the test can check the error line alone.
    startup.hStdOutput = Create("out.txt");
    startup.hStdError = Create("err.txt");
    const std::wstring wstrProgram = std::filesystem::u8path(TARVEK_CLI_PATH).wstring();
    std::wstring wstrCommand = L"\"" + wstrProgram + L"\" \"" + wstrArgument + L"\"";
    PROCESS_INFORMATION process = {};
    // CREATE_NEW_CONSOLE gives the child a console that a later Ctrl+C can target without touching
    // the test's own console. No current folder is given, so the caller passes an absolute path.
    const BOOL bStarted = ::CreateProcessW(wstrProgram.c_str(), wstrCommand.data(), nullptr, nullptr, TRUE,
                                           CREATE_NEW_CONSOLE, nullptr, nullptr, &startup, &process);
    ::CloseHandle(startup.hStdOutput);
    ::CloseHandle(startup.hStdError);
    if (!bStarted)
        return nullptr;
    ::CloseHandle(process.hThread);
    // The caller owns this handle and must close it.
    return process.hProcess;
}

// What a person at that console does: the event goes to every program attached to it,
// this one too while it is attached, so this one ignores it meanwhile.
bool SendConsoleEvent(HANDLE hProcess, DWORD nEvent)
{
    ::FreeConsole();
    // A process can attach to only one console, hence the FreeConsole before. From here on, the
    // test process has no console of its own.
    if (!::AttachConsole(::GetProcessId(hProcess)))
        return false;
    ::SetConsoleCtrlHandler(nullptr, TRUE);
    // Process group 0 sends the event to every process attached to this console, which is why this
    // process ignores Ctrl+C until it has detached.
    const BOOL bSent = ::GenerateConsoleCtrlEvent(nEvent, 0);
    ::FreeConsole();
    ::SetConsoleCtrlHandler(nullptr, FALSE);
    return bSent;
}

// Wine sends Ctrl+C alone (its GenerateConsoleCtrlEvent refuses Ctrl+Break).
TEST(WindowsCli, CtrlCAbandonsTheConversionAndLeavesNothing)
{
    // The console output goes to a second folder, so dir's listing at the end holds only the
    // recording and the old target.
    CScratchDir dir, output;
    // A 1 GiB recording keeps the conversion busy long enough for the event to arrive while
    // temporaries exist.
    WriteSparseRecording(dir.Path("large.wdq"), 1u << 30);
    // A target already in place must survive the interruption byte for byte.
    dir.Write("large.c3d", {7, 7, 7});

    const HANDLE hProcess =
        StartInConsole(std::filesystem::u8path(dir.Path("large.wdq")).wstring(), output.Path(""));
    ASSERT_TRUE(hProcess);
    const auto IsUnderWay = [&] { return CountTemporaries(dir) > 0; };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // This loop polls about every millisecond. It ends when temporaries appear, when the child
    // exits on its own, or after 60 seconds.
    while (!IsUnderWay() && ::WaitForSingleObject(hProcess, 1) == WAIT_TIMEOUT &&
           std::chrono::steady_clock::now() < deadline) {
    }
    EXPECT_TRUE(IsUnderWay()) << "the conversion was not seen under way";
    EXPECT_TRUE(SendConsoleEvent(hProcess, CTRL_C_EVENT));
    EXPECT_EQ(::WaitForSingleObject(hProcess, 60000), WAIT_OBJECT_0);
    DWORD nExit = 0;
    ::GetExitCodeProcess(hProcess, &nExit);
    ::CloseHandle(hProcess);

    EXPECT_EQ(nExit, 130u);
    const std::vector<std::uint8_t> err = CScratchDir::Read(output.Path("err.txt"));
    EXPECT_EQ(std::string(err.begin(), err.end()),
              "tarvek-cli: interrupted by Ctrl+C; 0 of 1 files done\r\n");
    const std::vector<std::string> names = dir.List();
    // No temporary file may remain beside the source.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()),
              (std::set<std::string>{"large.c3d", "large.wdq"}));
    EXPECT_EQ(CScratchDir::Read(dir.Path("large.c3d")), (std::vector<std::uint8_t>{7, 7, 7}));
}

} // namespace
} // namespace tarvek::test
