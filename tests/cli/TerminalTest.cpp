// The progress line is for a person at a terminal: it shows on a terminal of the test's
// own (a pseudo-terminal), and never reaches a pipe, a JSON reader or a quiet run.

#ifndef _WIN32

#include "tests/cli/CliRun.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <pty.h>
#include <sstream>
#include <unistd.h>

namespace tarvek::test {
namespace {

struct CTerminalRun {
    std::string m_strTerminal; // stdout and, unless piped, stderr
    std::string m_strPipe;     // stderr when piped
    int m_nExit = -1;
};

std::string ReadAll(int fd)
{
    std::string str;
    char sz[4096];
    for (;;) {
        const ssize_t n = ::read(fd, sz, sizeof sz);
        if (n > 0)
            str.append(sz, static_cast<std::size_t>(n));
        else if (n == 0 || errno != EINTR)
            return str; // a terminal whose other side has closed says EIO
    }
}

CTerminalRun RunOnTerminal(const std::string& strArgs, const std::string& strFolder, bool bPipeStderr)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return {};
    int nTerminal = -1;
    const pid_t pid = ::forkpty(&nTerminal, nullptr, nullptr, nullptr);
    if (pid == 0) {
        if (bPipeStderr)
            ::dup2(pipeFds[1], 2);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        std::vector<std::string> args = {TARVEK_CLI_PATH};
        std::istringstream words(strArgs);
        for (std::string strWord; words >> strWord;)
            args.push_back(strWord);
        std::vector<char*> argv;
        for (std::string& strArg : args)
            argv.push_back(strArg.data());
        argv.push_back(nullptr);
        if (::chdir(strFolder.c_str()) == 0)
            ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    CTerminalRun run;
    if (pid < 0) {
        ::close(pipeFds[0]);
        return run;
    }
    run.m_strTerminal = ReadAll(nTerminal);
    run.m_strPipe = ReadAll(pipeFds[0]);
    ::close(nTerminal);
    ::close(pipeFds[0]);
    int nStatus = 0;
    ::waitpid(pid, &nStatus, 0);
    run.m_nExit = WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
    return run;
}

TEST(Terminal, TheProgressLineShowsOnATerminalOnly)
{
    CScratchDir dir;
    dir.Write("a.wdq", Recording());
    dir.Write("b.wdq", Recording());
    struct Case {
        const char* pszArgs;
        bool bPipeStderr;
        bool bProgress;
    };
    const Case cases[] = {
        {"a.wdq b.wdq", false, true},
        {"a.wdq b.wdq", true, false},
        {"--json a.wdq b.wdq", false, false},
        {"-q a.wdq b.wdq", false, false},
        // A single small file is done before a line could tell anything.
        {"a.wdq", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pszArgs) + (c.bPipeStderr ? " 2>pipe" : ""));
        const CTerminalRun run = RunOnTerminal(c.pszArgs, dir.Path("."), c.bPipeStderr);
        EXPECT_EQ(run.m_nExit, 0);
        const std::string strBoth = run.m_strTerminal + run.m_strPipe;
        const std::size_t nLast = strBoth.rfind(" of 2 files, ");
        EXPECT_EQ(nLast != std::string::npos, c.bProgress) << strBoth;
        if (c.bProgress) {
            // Drawn over by spaces before what comes after it, and gone at the end.
            const std::size_t nClear = strBoth.find("\r ", nLast);
            ASSERT_NE(nClear, std::string::npos);
            const std::size_t nEnd = strBoth.find_first_not_of(' ', nClear + 1);
            ASSERT_NE(nEnd, std::string::npos);
            EXPECT_EQ(strBoth[nEnd], '\r');
            EXPECT_TRUE(strBoth.ends_with("2 files: 2 converted, 0 up to date, 0 failed\r\n")) << strBoth;
        }
    }
}

} // namespace
} // namespace tarvek::test

#endif
