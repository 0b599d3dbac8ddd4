// tarvek-cli --into: records that say Merged and name the trial, the placing options,
// --newer over both inputs, --info of a merge, and the usage errors, through a POSIX shell.

#ifndef _WIN32

#include "tests/cli/CliRun.h"
#include "tests/support/CC3dBuilder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

namespace tarvek::test {
namespace {

// 40 frames at 100 per second, one channel at 1000 per second.
std::vector<std::uint8_t> Trial()
{
    // 400 samples at 10 per frame give the 40 frames, so the trial spans 0.4 s, the length that
    // the coverage warnings and the --info line measure against.
    return CC3dBuilder::Calibrated({"V"}, 1000, 10, std::vector<float>(400, 2.0f), {}).Build();
}

TEST(MergeCli, MergesEachRecordingWhereItsConversionWouldGo)
{
    CScratchDir dir;
    dir.Write("walk.c3d", Trial());
    // An interval of 0.001 s over 400 samples is 0.4 s at 1000 per second, the trial's own rate,
    // so its samples are copied.
    dir.Write("a.wdq", Recording(0.001, 400));
    // Half the interval and twice the samples give the same 0.4 s at 2000 per second, which has to
    // be resampled to 1000.
    dir.Write("b.wdq", Recording(0.0005, 800));
    // An offset of -0.01 s is -10 samples at the trial's 1000 per second; -o out sends each merge
    // to where its conversion would go, under out.
    const CliRun run = RunCli("--into walk.c3d --offset=-0.01 -o out a.wdq b.wdq", dir.Path("."));
    EXPECT_EQ(run.nExit, 0) << run.strErr;
    EXPECT_EQ(run.strOut,
              "Merged: " + dir.Path("a.wdq") + " -> " + dir.Path("out/a.c3d") + " (into " +
                  dir.Path("walk.c3d") +
                  ": first sample at -0.010000 s, placed at -0.010000 s (-10 samples), 1000/s copied)\n"
                  "Merged: " +
                  dir.Path("b.wdq") + " -> " + dir.Path("out/b.c3d") + " (into " + dir.Path("walk.c3d") +
                  ": first sample at -0.010000 s, placed at -0.010000 s (-10 samples), 2000/s resampled to "
                  "1000/s)\n"
                  "2 files: 2 merged, 0 up to date, 0 failed\n");
    // Shifted back by 0.01 s, each 0.4 s recording runs from -0.01 to 0.39 s: 0.390 s of the trial
    // is covered, its last 0.010 s holds 0, and the recording's first 0.010 s falls before the
    // trial and is dropped; b's resampling warning comes before these.
    EXPECT_EQ(
        run.strErr,
        dir.Path("a.wdq") +
            ": warning: The recording covers 0.390 s of the trial's 0.400 s; its channels hold 0 for the "
            "other 0.010 s (0.000 s at the start, 0.010 s at the end)\n" +
            dir.Path("a.wdq") +
            ": warning: 0.010 s of the recording's 0.400 s lie outside the trial and are left out\n" +
            dir.Path("a.wdq") +
            ": warning: The trial has channels of the same labels as the recording's: CH001\n" +
            dir.Path("b.wdq") +
            ": warning: The recording's 2000 samples per second are brought to the trial's 1000 per "
            "second: what lies above 500 Hz is filtered out\n" +
            dir.Path("b.wdq") +
            ": warning: The recording covers 0.390 s of the trial's 0.400 s; its channels hold 0 for the "
            "other 0.010 s (0.000 s at the start, 0.010 s at the end)\n" +
            dir.Path("b.wdq") +
            ": warning: 0.010 s of the recording's 0.400 s lie outside the trial and are left out\n" +
            dir.Path("b.wdq") +
            ": warning: The trial has channels of the same labels as the recording's: CH001\n");
    EXPECT_TRUE(std::filesystem::exists(dir.Path("out/a.c3d")));
    // Nothing is written beside the source when -o is given.
    EXPECT_FALSE(std::filesystem::exists(dir.Path("a.c3d")));
}

TEST(MergeCli, JsonNamesTheTrialAndTheFailuresSayWhy)
{
    CScratchDir dir;
    dir.Write("walk.c3d", Trial());
    dir.Write("a.wdq", Recording(0.001, 400));
    // No sample reaches 99999 V, so the sync finds no rising edge and the merge fails with status
    // 1.
    const CliRun run = RunCli("--json --into walk.c3d --sync 1@99999 a.wdq", dir.Path("."));
    EXPECT_EQ(run.nExit, 1);
    // Only the part before the messages is compared: source, trial, target and result in this
    // order, the target beside the source since no -o is given.
    EXPECT_EQ(run.strOut.substr(0, run.strOut.find("\"messages\"")),
              "{\"source\":\"" + dir.Path("a.wdq") + "\",\"trial\":\"" + dir.Path("walk.c3d") +
                  "\",\"target\":\"" + dir.Path("a.c3d") +
                  "\",\"result\":\"Could not merge into the trial\",");
    EXPECT_NE(run.strOut.find("No rising edge through 99999 V in channel CH001 of the recording"),
              std::string::npos);
    // Under --json the failure's reasons go into the record on stdout, not to stderr.
    EXPECT_EQ(run.strErr, "");

    const CliRun merged = RunCli("--json --into walk.c3d a.wdq", dir.Path("."));
    EXPECT_EQ(merged.nExit, 0);
    // With no --offset or --sync the first sample is placed at the trial's start.
    EXPECT_NE(merged.strOut.find("\"result\":\"Merged\",\"alignment\":\"first sample at +0.000000 s"),
              std::string::npos)
        << merged.strOut;
}

// Up to date: the merged file is not older than the recording nor the trial.
TEST(MergeCli, NewerSkipsOnlyWhenNeitherInputChanged)
{
    CScratchDir dir;
    dir.Write("walk.c3d", Trial());
    dir.Write("a.wdq", Recording(0.001, 400));
    // The first run writes out/a.c3d, newer than both inputs.
    ASSERT_EQ(RunCli("--into walk.c3d -o out a.wdq", dir.Path(".")).nExit, 0);
    EXPECT_EQ(RunCli("--newer --into walk.c3d -o out a.wdq", dir.Path(".")).strOut.substr(0, 11),
              "Up to date:");
    // Setting the trial's time 5 s past the merged file makes only the trial newer; the recording
    // is unchanged, yet --newer must merge again.
    const auto later = std::filesystem::last_write_time(dir.Path("out/a.c3d")) + std::chrono::seconds(5);
    std::filesystem::last_write_time(dir.Path("walk.c3d"), later);
    EXPECT_EQ(RunCli("--newer --into walk.c3d -o out a.wdq", dir.Path(".")).strOut.substr(0, 7), "Merged:");
}

TEST(MergeCli, InfoTellsThePlacingAndWritesNothing)
{
    CScratchDir dir;
    dir.Write("walk.c3d", Trial());
    dir.Write("a.wdq", Recording(0.0005, 800));
    const CliRun run = RunCli("--info --into walk.c3d --offset 0.1 a.wdq", dir.Path("."));
    EXPECT_EQ(run.nExit, 0);
    // 0.1 s is 100 samples at 1000 per second; the 0.4 s recording starting there runs past the
    // trial's 0.4 s end, so only 0.3 s of the trial is covered.
    EXPECT_EQ(run.strOut,
              dir.Path("a.wdq") + "\n  into:              " + dir.Path("walk.c3d") +
                  "\n  alignment:         first sample at +0.100000 s, placed at +0.100000 s (100 "
                  "samples), 2000/s resampled to 1000/s\n"
                  "  analog rate:       1000 per second, 10 samples per frame\n"
                  "  covered:           0.3 s of the trial's 0.4 s\n");
    // --info places the recording but writes no file.
    EXPECT_FALSE(std::filesystem::exists(dir.Path("a.c3d")));
}

TEST(MergeCli, UsageErrors)
{
    struct SCase {
        const char* m_pszArgs;
        const char* m_pszError;
    };
    for (const SCase& test :
         {SCase{"--offset 1 a.wdq", "--offset and --sync place a recording in a trial: they need --into"},
          SCase{"--into t.c3d --offset 1 --sync 2 a.wdq",
                "--offset and --sync cannot both place the recording"},
          SCase{"--into t.c3d --offset 1s a.wdq", "the offset must be a number of seconds, not '1s'"},
          SCase{"--into t.c3d --sync @1 a.wdq", "the sync channel is empty in '@1'"},
          SCase{"--into= a.wdq", "option '--into' needs a value"}}) {
        const CliRun run = RunCli(test.m_pszArgs);
        // Usage errors exit with 2, apart from the 1 of a failed merge.
        EXPECT_EQ(run.nExit, 2) << test.m_pszArgs;
        // Only the first line of stderr is compared, the error prefixed by the program's name; an
        // empty value after '=' counts as no value.
        EXPECT_EQ(run.strErr.substr(0, run.strErr.find('\n')), std::string("tarvek-cli: ") + test.m_pszError);
    }
}

} // namespace
} // namespace tarvek::test

#endif
