// Ctrl+C, a kill or a closed terminal in the middle of large conversions: the conversions
// under way are abandoned, nothing of them is left, an existing target stays as it was,
// the records printed before stay, and the exit status tells the signal.

#ifndef _WIN32

#include "tests/cli/CliRun.h"
#include "tests/support/SparseRecording.h"
#include "tests/support/SpawnCli.h"
#include "tests/support/Temporaries.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <thread>

namespace tarvek::test {
namespace {

namespace fs = std::filesystem;

TEST(Interrupt, AbandonsTheConversionsUnderWayAndLeavesNothing)
{
    struct Case {
        int nSignal;
        const char* pszName;
        const char* pszJobs;
    };
    const Case cases[] = {
        {SIGINT, "SIGINT", "1"},
        {SIGTERM, "SIGTERM", "2"},
        {SIGHUP, "SIGHUP", "1"},
        // The reader of the output gone, as in tarvek-cli -r archive | head.
        {SIGPIPE, "SIGPIPE", "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        CScratchDir dir, output;
        dir.Write("a-small.wdq", Recording());
        WriteSparseRecording(dir.Path("b-large.wdq"), 1u << 30);
        WriteSparseRecording(dir.Path("c-large.wdq"), 1u << 30);
        dir.Write("b-large.c3d", {7, 7, 7});
        std::set<std::string> before;
        for (const std::string& strName : dir.List())
            before.insert(strName);
        before.insert("a-small.c3d");

        // The large conversions stop after their first MiB until the signal is sent.
        const std::string strGo = output.Path("go");
        const pid_t pid = SpawnCli(
            {"-j", c.pszJobs, dir.Path("a-small.wdq"), dir.Path("b-large.wdq"), dir.Path("c-large.wdq")},
            output.Path("out"), output.Path("err"),
            {"LD_PRELOAD=" TARVEK_HOLD_WRITES, "TARVEK_HOLD_UNTIL=" + strGo});
        ASSERT_GT(pid, 0);
        // One job is on b, two are on b and c.
        const std::size_t nUnderWay = std::stoul(c.pszJobs);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        int nStatus = 0;
        while (CountTemporaries(dir) < nUnderWay && ::waitpid(pid, &nStatus, WNOHANG) == 0 &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const std::size_t nSeen = CountTemporaries(dir);
        ::kill(pid, c.nSignal);
        output.Write("go", {});
        ASSERT_EQ(::waitpid(pid, &nStatus, 0), pid);
        ASSERT_EQ(nSeen, nUnderWay) << "the conversions were not seen under way";

        ASSERT_TRUE(WIFEXITED(nStatus)) << "ended by the signal itself";
        EXPECT_EQ(WEXITSTATUS(nStatus), 128 + c.nSignal);
        const std::vector<std::uint8_t> out = CScratchDir::Read(output.Path("out"));
        EXPECT_EQ(std::string(out.begin(), out.end()),
                  "Converted: " + dir.Path("a-small.wdq") + " -> " + dir.Path("a-small.c3d") + "\n");
        const std::vector<std::uint8_t> err = CScratchDir::Read(output.Path("err"));
        EXPECT_EQ(std::string(err.begin(), err.end()),
                  std::string("tarvek-cli: interrupted by ") + c.pszName + "; 1 of 3 files done\n");
        std::set<std::string> after;
        for (const std::string& strName : dir.List())
            after.insert(strName);
        EXPECT_EQ(after, before);
        EXPECT_EQ(CScratchDir::Read(dir.Path("b-large.c3d")), (std::vector<std::uint8_t>{7, 7, 7}));
    }
}

// An export is abandoned as a conversion is: its files are not put in place, older ones stay.
TEST(Interrupt, AbandonsAnExportAndLeavesNothing)
{
    CScratchDir dir, output;
    dir.Write("a-small.wdq", Recording());
    WriteSparseRecording(dir.Path("b-large.wdq"), 1u << 30);
    dir.Write("b-large.csv", {7, 7, 7});
    std::set<std::string> before;
    for (const std::string& strName : dir.List())
        before.insert(strName);
    before.insert("a-small.csv");

    const pid_t pid = SpawnCli({"--csv", dir.Path("a-small.wdq"), dir.Path("b-large.wdq")},
                               output.Path("out"), output.Path("err"));
    ASSERT_GT(pid, 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int nStatus = 0;
    while (CountTemporaries(dir) < 1 && ::waitpid(pid, &nStatus, WNOHANG) == 0 &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(CountTemporaries(dir), 1u) << "the export was not seen under way";
    ::kill(pid, SIGINT);
    ASSERT_EQ(::waitpid(pid, &nStatus, 0), pid);

    ASSERT_TRUE(WIFEXITED(nStatus));
    EXPECT_EQ(WEXITSTATUS(nStatus), 128 + SIGINT);
    const std::vector<std::uint8_t> out = CScratchDir::Read(output.Path("out"));
    EXPECT_EQ(std::string(out.begin(), out.end()),
              "Exported: " + dir.Path("a-small.wdq") + " -> " + dir.Path("a-small.csv") + "\n");
    const std::vector<std::uint8_t> err = CScratchDir::Read(output.Path("err"));
    EXPECT_EQ(std::string(err.begin(), err.end()), "tarvek-cli: interrupted by SIGINT; 1 of 2 files done\n");
    std::set<std::string> after;
    for (const std::string& strName : dir.List())
        after.insert(strName);
    EXPECT_EQ(after, before);
    EXPECT_EQ(CScratchDir::Read(dir.Path("b-large.csv")), (std::vector<std::uint8_t>{7, 7, 7}));
}

} // namespace
} // namespace tarvek::test

#endif
