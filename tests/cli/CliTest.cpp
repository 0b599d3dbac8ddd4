// tarvek-cli as a user runs it: a real process on files in a scratch folder, through a
// POSIX shell (the Windows build has its own command-line tests).

#ifndef _WIN32

#include "tests/cli/CliRun.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvek::test {
namespace {

namespace fs = std::filesystem;

// Every file below the folder, as paths relative to it.
std::set<std::string> Tree(const CScratchDir& dir)
{
    // Only regular files are collected, so folders the test or the program makes never appear, and
    // the paths are relative, so the trees of separate runs compare as sets of names.
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir.m_path))
        if (entry.is_regular_file())
            files.insert(fs::relative(entry.path(), dir.m_path).string());
    return files;
}

// Three files, one that does not exist and one with a negative interval: one JSON object per line
// in argument order, the absent one with an empty target, the bad one still naming its target, and
// exit 1 because a file failed.
TEST(Cli, JsonGivesOneObjectPerFileInOrder)
{
    CScratchDir dir;
    dir.Write("good.wdq", Recording());
    dir.Write("bad.wdq", Recording(-1));
    const CliRun run = RunCli("--json good.wdq missing.wdq bad.wdq", dir.Path("."));
    EXPECT_EQ(run.nExit, 1);
    const std::string strGood = dir.Path("good.wdq"), strMissing = dir.Path("missing.wdq"),
                      strBad = dir.Path("bad.wdq");
    EXPECT_EQ(run.strOut,
              "{\"source\":\"" + strGood + "\",\"target\":\"" + dir.Path("good.c3d") +
                  "\",\"result\":\"Converted\",\"messages\":[],\"warnings\":[]}\n"
                  "{\"source\":\"" +
                  strMissing +
                  "\",\"target\":\"\",\"result\":\"The file could not be found\","
                  "\"messages\":[\"The selected file could not be found\"],\"warnings\":[]}\n"
                  "{\"source\":\"" +
                  strBad + "\",\"target\":\"" + dir.Path("bad.c3d") +
                  "\",\"result\":\"Could not open source file\",\"messages\":[\"Error in Sampling Rate\","
                  "\"Could not open file " +
                  strBad + "\"],\"warnings\":[]}\n");
    // In JSON mode each file's messages travel in its record, so nothing reaches stderr.
    EXPECT_EQ(run.strErr, "");
}

TEST(Cli, TextOutputForAPerson)
{
    CScratchDir dir;
    dir.Write("good.wdq", Recording());
    dir.Write("bad.wdq", Recording(-1));
    // A single file prints its line and no summary; exit 0 only when it converted.
    CliRun run = RunCli("good.wdq", dir.Path("."));
    EXPECT_EQ(run.nExit, 0);
    EXPECT_EQ(run.strOut, "Converted: " + dir.Path("good.wdq") + " -> " + dir.Path("good.c3d") + "\n");
    run = RunCli("bad.wdq", dir.Path("."));
    EXPECT_EQ(run.nExit, 1);
    const std::string strBad = dir.Path("bad.wdq");
    // A failure's messages go to stderr, each prefixed with the source path, while stdout keeps
    // only the result line.
    EXPECT_EQ(run.strOut, "Could not open source file: " + strBad + " -> " + dir.Path("bad.c3d") + "\n");
    EXPECT_EQ(run.strErr,
              strBad + ": Error in Sampling Rate\n" + strBad + ": Could not open file " + strBad + "\n");
}

TEST(Cli, UsageHelpAndVersion)
{
    struct Case {
        const char* pszArgs;
        int nExit;
        const char* pszOut;
        const char* pszErr;
    };
    // Only the start of stdout and stderr is compared, so the rest of the usage text may change;
    // usage errors exit 2, help and version 0. In "-j x.wdq" the file name is taken as the job
    // count and refused, and -h after a file still gives help.
    const Case cases[] = {
        {"", 2, "", "tarvek-cli: no file given\nUsage"},
        {"--frobnicate x.wdq", 2, "", "tarvek-cli: option '--frobnicate' is unknown\nUsage"},
        {"--json", 2, "", "tarvek-cli: no file given\nUsage"},
        {"-j x.wdq", 2, "", "tarvek-cli: the number of jobs must be 0 to 1024, not 'x.wdq'\nUsage"},
        {"--help", 0, "Usage: tarvek-cli", ""},
        {"x.wdq -h", 0, "Usage: tarvek-cli", ""},
        {"--version", 0, "tarvek-cli 1.0.0.2\n", ""},
    };
    for (const Case& c : cases) {
        const CliRun run = RunCli(c.pszArgs);
        EXPECT_EQ(run.nExit, c.nExit) << c.pszArgs;
        EXPECT_EQ(run.strOut.substr(0, std::string(c.pszOut).size()), c.pszOut) << c.pszArgs;
        EXPECT_EQ(run.strErr.substr(0, std::string(c.pszErr).size()), c.pszErr) << c.pszArgs;
    }
}

TEST(Cli, InfoDescribesWithoutWriting)
{
    CScratchDir dir;
    dir.Write("trial.wdq", Recording());
    const CliRun run = RunCli("--info --json trial.wdq", dir.Path("."));
    EXPECT_EQ(run.nExit, 0);
    // 40 samples at 1000 per second with 20 per frame (20 ms) make 50 frames per second and 2
    // frames.
    for (const char* pszField : {"\"channels\":1,", "\"sample_rate\":1000,", "\"samples\":40,",
                                 "\"samples_per_frame\":20,", "\"frame_rate\":50,", "\"frames\":2,"})
        EXPECT_NE(run.strOut.find(pszField), std::string::npos) << pszField << " in " << run.strOut;
    // The folder still holds the source alone: --info writes no target.
    EXPECT_EQ(dir.List().size(), 1u);
}

TEST(Cli, AReadOnlyTargetIsLeftAsItWas)
{
    CScratchDir dir;
    dir.Write("trial.wdq", Recording());
    // The target exists and is read-only before the run, so the write must fail and the old bytes
    // 7, 7, 7 must survive it.
    const std::string strTarget = dir.Write("trial.c3d", {7, 7, 7});
    ::chmod(strTarget.c_str(), 0444);
    // Root writes anything: run as nobody in a folder anyone may write.
    std::string strPrefix;
    if (::geteuid() == 0) {
        ::chmod(dir.Path(".").c_str(), 0777);
        strPrefix = "setpriv --reuid=nobody --regid=nogroup --clear-groups";
    }
    const CliRun run = RunCli("--json trial.wdq", dir.Path("."), strPrefix);
    EXPECT_EQ(run.nExit, 1);
    EXPECT_NE(
        run.strOut.find("\"result\":\"Could not convert to c3d file\",\"messages\":[\"Could not open file to "
                        "write\",\"Could not convert to c3d file\"]"),
        std::string::npos)
        << run.strOut << run.strErr;
    EXPECT_EQ(CScratchDir::Read(strTarget), (std::vector<std::uint8_t>{7, 7, 7}));
    // Two entries, the source and the old target: no temporary or partial file is left beside
    // them.
    EXPECT_EQ(dir.List().size(), 2u);
}

TEST(Cli, FoldersAreSearchedAndTargetsGoWhereAsked)
{
    struct Record {
        const char* pszSource;
        const char* pszTarget;
        const char* pszResult;
    };
    struct Case {
        const char* pszArgs;
        std::vector<Record> records; // relative to the scratch folder, in order
        const char* pszErr;
    };
    const char* const pszOk = "Converted";
    // Searching with -r takes the recordings whatever the case of their extensions and passes over
    // notes.txt. With -o the layout below the searched folder is kept (out/a/B), a searched s/a is
    // the root of its own layout, a file named directly goes straight into the output folder, and
    // folders that do not exist yet are made however deep.
    const Case cases[] = {
        {"-r s",
         {{"s/a/B/run.WDH", "s/a/B/run.c3d", pszOk},
          {"s/a/trial.wdq", "s/a/trial.c3d", pszOk},
          {"s/c/x.Whc", "s/c/x.c3d", pszOk}},
         ""},
        {"-r -o out s",
         {{"s/a/B/run.WDH", "out/a/B/run.c3d", pszOk},
          {"s/a/trial.wdq", "out/a/trial.c3d", pszOk},
          {"s/c/x.Whc", "out/c/x.c3d", pszOk}},
         ""},
        {"--recursive --output-dir out s/a s/c/x.Whc",
         {{"s/a/B/run.WDH", "out/B/run.c3d", pszOk},
          {"s/a/trial.wdq", "out/trial.c3d", pszOk},
          {"s/c/x.Whc", "out/x.c3d", pszOk}},
         ""},
        {"--output-dir=out/new/deeper s/a/trial.wdq s/a/B/run.WDH",
         {{"s/a/trial.wdq", "out/new/deeper/trial.c3d", pszOk},
          {"s/a/B/run.WDH", "out/new/deeper/run.c3d", pszOk}},
         ""},
        // Without -r a folder is refused, and nothing is written.
        {"-o out s", {{"s", "", "Could not open source file"}}, ""},
        // An output folder that cannot be made: said once, and the file cannot be written.
        {"-r -o s/c/notes.txt/out s/c",
         {{"s/c/x.Whc", "s/c/notes.txt/out/x.c3d", "Could not convert to c3d file"}},
         "tarvek-cli: could not make the folder "},
    };
    // notes.txt is no recording: no search picks it, and in the last case it is a file standing
    // where the output folder would have to be made.
    const std::map<std::string, std::vector<std::uint8_t>> sources = {
        {"s/a/trial.wdq", Recording(0.001, 40, 1)},
        {"s/a/B/run.WDH", Recording(0.001, 60, 2)},
        {"s/c/x.Whc", Recording(0.001, 80, 3)},
        {"s/c/notes.txt", {'n'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszArgs);
        CScratchDir dir;
        for (const char* pszFolder : {"s/a/B", "s/c"})
            fs::create_directories(dir.m_path / pszFolder);
        for (const auto& [strName, bytes] : sources)
            dir.Write(strName, bytes);
        // Every case starts in a fresh folder, and the expected tree starts as the sources, so any
        // file the run writes beyond the expected targets makes the comparison fail.
        std::set<std::string> expectedTree = Tree(dir);

        const CliRun run = RunCli(c.pszArgs, dir.Path("."));
        std::string strExpected;
        std::size_t nConverted = 0;
        for (const Record& record : c.records) {
            // A record without a target prints (none) in its place.
            strExpected += std::string(record.pszResult) + ": " + dir.Path(record.pszSource) + " -> " +
                           (*record.pszTarget ? dir.Path(record.pszTarget) : "(none)") + "\n";
            if (std::strcmp(record.pszResult, pszOk) == 0) {
                ++nConverted;
                expectedTree.insert(record.pszTarget);
                // A converted target must hold the very bytes the engine makes of that source
                // in-process.
                EXPECT_EQ(CScratchDir::Read(dir.Path(record.pszTarget)),
                          Converted(sources.at(record.pszSource)))
                    << record.pszTarget;
            }
        }
        const std::size_t nFiles = c.records.size();
        // The summary line follows only when more than one file was given; nothing here uses
        // --newer, so none is up to date.
        if (nFiles > 1)
            strExpected += std::to_string(nFiles) + " files: " + std::to_string(nConverted) +
                           " converted, 0 up to date, " + std::to_string(nFiles - nConverted) + " failed\n";
        EXPECT_EQ(run.strOut, strExpected);
        // Exit 0 only when every file converted; a single failure gives 1.
        EXPECT_EQ(run.nExit, nConverted == nFiles ? 0 : 1);
        EXPECT_EQ(Tree(dir), expectedTree) << "nothing else is written, in the sources' folders least of all";
        // Only the start of stderr is compared, and an empty pszErr passes whatever stderr holds.
        EXPECT_EQ(run.strErr.substr(0, std::strlen(c.pszErr)), c.pszErr) << run.strErr;
    }
}

TEST(Cli, AFolderWithoutRecursiveIsRefusedAsItsRecord)
{
    CScratchDir dir;
    fs::create_directories(dir.m_path / "session");
    dir.Write("session/trial.wdq", Recording());
    dir.Write("other.wdq", Recording());
    const std::string strFolder = dir.Path("session");
    const std::string strMessage = strFolder + " is a folder; use -r to search it";

    // The folder fails as its own record with no target, while the other file still converts into
    // out; the summary counts the folder as one of the files.
    CliRun run = RunCli("-o out session other.wdq", dir.Path("."));
    EXPECT_EQ(run.nExit, 1);
    EXPECT_EQ(run.strOut, "Could not open source file: " + strFolder +
                              " -> (none)\nConverted: " + dir.Path("other.wdq") + " -> " +
                              dir.Path("out/other.c3d") + "\n2 files: 1 converted, 0 up to date, 1 failed\n");
    EXPECT_EQ(run.strErr, strFolder + ": " + strMessage + "\n");
    // Nothing is written from the folder: its recording has no target, neither in out nor beside
    // it.
    EXPECT_EQ(Tree(dir), (std::set<std::string>{"session/trial.wdq", "other.wdq", "out/other.c3d"}));

    run = RunCli("--json session", dir.Path("."));
    EXPECT_EQ(run.nExit, 1);
    EXPECT_EQ(run.strOut,
              "{\"source\":\"" + strFolder +
                  "\",\"target\":\"\",\"result\":\"Could not open source file\",\"messages\":[\"" +
                  strMessage + "\"],\"warnings\":[]}\n");
    run = RunCli("--info session", dir.Path("."));
    EXPECT_EQ(run.nExit, 1);
    // With --info the line has no target part.
    EXPECT_EQ(run.strOut, "Could not open source file: " + strFolder + "\n");
    EXPECT_EQ(run.strErr, strFolder + ": " + strMessage + "\n");
    // Neither the JSON run nor the --info run wrote anything.
    EXPECT_EQ(Tree(dir).size(), 3u);
}

TEST(Cli, ParallelJobsReportInFileOrderAndWriteTheSameTargets)
{
    CScratchDir dir;
    fs::create_directories(dir.m_path / "in");
    // The first file is by far the longest, so that with four jobs the next ones end first.
    dir.Write("in/f00.wdq", Recording(0.001, 8000000, 0));
    // f05 has a negative interval, so exactly one of the twelve fails; the others grow by 40
    // samples each and differ by seed.
    for (unsigned n = 1; n < 12; ++n) {
        char szName[16];
        std::snprintf(szName, sizeof szName, "in/f%02u.wdq", n);
        dir.Write(szName, n == 5 ? Recording(-1) : Recording(0.001, 40 * n, n));
    }

    // The same files with one job and with four, in text and in JSON, into out1 and out4, so only
    // the output folder's name differs between them.
    const CliRun one = RunCli("-r -o out1 in", dir.Path("."));
    const CliRun four = RunCli("-r -o out4 -j 4 in", dir.Path("."));
    const CliRun json1 = RunCli("-r -o out1 --json in", dir.Path("."));
    const CliRun json4 = RunCli("-r -o out4 --jobs=4 --json in", dir.Path("."));
    for (const CliRun* pRun : {&one, &four, &json1, &json4})
        EXPECT_EQ(pRun->nExit, 1);
    // Puts out4 for out1 in every path, six characters at a time, so four jobs' output must equal
    // one job's word for word.
    const auto Renamed = [](std::string str) {
        for (std::size_t n; (n = str.find("/out1/")) != std::string::npos;)
            str.replace(n, 6, "/out4/");
        return str;
    };
    EXPECT_EQ(four.strOut, Renamed(one.strOut));
    EXPECT_EQ(four.strErr, Renamed(one.strErr));
    EXPECT_EQ(json4.strOut, Renamed(json1.strOut));
    const std::string strBad = dir.Path("in/f05.wdq");
    // 8000000 instants at 1000 per second: n / 32000 + 1 = 251 per frame, 128 left after them.
    EXPECT_EQ(four.strErr, dir.Path("in/f00.wdq") +
                               ": warning: The last 128 instants of each channel (0.128 s) are not kept in "
                               "this layout; convert with calibrated values to keep them\n" +
                               strBad + ": Error in Sampling Rate\n" + strBad + ": Could not open file " +
                               strBad + "\n");
    // The last line is the summary: rfind starts at the character before the final newline, so it
    // finds the newline that ends the line before.
    EXPECT_EQ(four.strOut.substr(four.strOut.rfind('\n', four.strOut.size() - 2) + 1),
              "12 files: 11 converted, 0 up to date, 1 failed\n");
    // Each source must appear after the one before it, so lines come in file order though later
    // files finish first; the space after the name ties each match to the source field, not to the
    // target.
    std::size_t nAt = 0;
    for (unsigned n = 0; n < 12; ++n) {
        char szName[16];
        std::snprintf(szName, sizeof szName, "in/f%02u.wdq ", n);
        const std::size_t nNext = four.strOut.find(dir.Path(szName), nAt);
        EXPECT_NE(nNext, std::string::npos) << szName << " after the one before it";
        nAt = nNext;
    }
    // Targets are byte for byte the same whatever the number of jobs.
    for (unsigned n = 0; n < 12; ++n) {
        char szName[16];
        std::snprintf(szName, sizeof szName, "/f%02u.c3d", n);
        EXPECT_EQ(CScratchDir::Read(dir.Path(std::string("out4") + szName)),
                  CScratchDir::Read(dir.Path(std::string("out1") + szName)))
            << szName;
    }
}

TEST(Cli, NewerConvertsOnlyWhatChanged)
{
    CScratchDir dir;
    for (const char* pszName : {"a.wdq", "b.wdq", "c.wdq", "d.wdq"})
        dir.Write(pszName, Recording());
    // A first run without --newer converts all four, giving the targets that are aged below.
    ASSERT_EQ(RunCli("a.wdq b.wdq c.wdq d.wdq", dir.Path(".")).nExit, 0);
    const auto Time = [&](const char* pszName) { return fs::last_write_time(dir.m_path / pszName); };
    // a changed after its conversion, c lost its target, d's target is just as old as d.
    fs::last_write_time(dir.m_path / "a.wdq", Time("a.c3d") + std::chrono::seconds(10));
    fs::remove(dir.m_path / "c.c3d");
    fs::last_write_time(dir.m_path / "d.c3d", Time("d.wdq"));
    // b is left alone, and its target's time is kept to show later that it was not rewritten.
    const auto bTime = Time("b.c3d");

    const CliRun run = RunCli("--newer a.wdq b.wdq c.wdq d.wdq", dir.Path("."));
    EXPECT_EQ(run.nExit, 0);
    const auto Line = [&](const char* pszResult, const char* pszName) {
        return std::string(pszResult) + ": " + dir.Path(std::string(pszName) + ".wdq") + " -> " +
               dir.Path(std::string(pszName) + ".c3d") + "\n";
    };
    // Worked: a is 10 s newer than its target and c has none, so both convert; b is older than its
    // target, and d's target is exactly as old as d, so equal times count as up to date.
    EXPECT_EQ(run.strOut, Line("Converted", "a") + Line("Up to date", "b") + Line("Converted", "c") +
                              Line("Up to date", "d") + "4 files: 2 converted, 2 up to date, 0 failed\n");
    EXPECT_EQ(Time("b.c3d"), bTime);
    EXPECT_TRUE(fs::exists(dir.m_path / "c.c3d"));

    // A target cut short (a crash of an older version) is not up to date, however new.
    const std::vector<std::uint8_t> whole = CScratchDir::Read(dir.Path("b.c3d"));
    // 512 bytes short, with its old time restored, so only its size tells it from a whole target;
    // the new conversion is byte for byte the old whole one.
    std::filesystem::resize_file(dir.m_path / "b.c3d", whole.size() - 512);
    fs::last_write_time(dir.m_path / "b.c3d", bTime);
    EXPECT_EQ(RunCli("--newer b.wdq", dir.Path(".")).strOut, Line("Converted", "b"));
    EXPECT_EQ(CScratchDir::Read(dir.Path("b.c3d")), whole);

    // A folder where the target should be is no target, however new.
    fs::remove(dir.m_path / "a.c3d");
    fs::create_directory(dir.m_path / "a.c3d");
    fs::last_write_time(dir.m_path / "a.c3d", Time("a.wdq") + std::chrono::seconds(1));
    // Only the absence of Up to date is checked for a folder in the target's place.
    EXPECT_EQ(RunCli("--newer --json a.wdq", dir.Path(".")).strOut.find("\"result\":\"Up to date\""),
              std::string::npos);
}

// The three recordings of one session that share a name, as a lab's folders hold them.
TEST(Cli, RecordingsThatShareANameKeepTheirTargetsApart)
{
    CScratchDir dir;
    const std::map<std::string, std::vector<std::uint8_t>> sources = {
        {"SAMPLE.WDQ", Recording(0.001, 80, 1)},
        {"SAMPLE.WDH", Recording(0.001, 40, 2)},
        {"SAMPLE.WHC", Recording(0.001, 60, 3)},
    };
    for (const auto& [strName, bytes] : sources)
        dir.Write(strName, bytes);
    // All three map to SAMPLE.c3d when the extensions are dropped.
    const std::string strTarget = dir.Path("SAMPLE.c3d");
    // Refused is the record of a source denied the shared target, naming SAMPLE.WDH as its owner;
    // Owned is the owner's record with the given result.
    const auto Refused = [&](const char* pszName) {
        return "{\"source\":\"" + dir.Path(pszName) + "\",\"target\":\"" + strTarget +
               "\",\"result\":\"Could not convert to c3d file\",\"messages\":[\"The target file belongs to " +
               dir.Path("SAMPLE.WDH") +
               ", the first recording of this name in its folder; to convert each of them, keep the "
               "extensions "
               "in the target names (tarvek-cli --keep-extension, or Options > Keep Extensions in the "
               "window)\","
               "\"Could not convert to c3d file\"],\"warnings\":[]}\n";
    };
    const auto Owned = [&](const char* pszResult) {
        return "{\"source\":\"" + dir.Path("SAMPLE.WDH") + "\",\"target\":\"" + strTarget +
               "\",\"result\":\"" + pszResult + "\",\"messages\":[],\"warnings\":[]}\n";
    };

    // In one run, in any order and whatever -j: the first by name keeps the target.
    for (const char* pszArgs : {"--json SAMPLE.WDQ SAMPLE.WDH SAMPLE.WHC", "--json -j 2 -r .",
                                "--json --newer SAMPLE.WHC SAMPLE.WDQ SAMPLE.WDH"}) {
        const CliRun run = RunCli(pszArgs, dir.Path("."));
        EXPECT_EQ(run.nExit, 1) << pszArgs;
        const bool bNewer = std::strstr(pszArgs, "newer") != nullptr;
        const bool bSearch = std::strstr(pszArgs, "-r") != nullptr;
        const std::string strOwned = Owned(bNewer ? "Up to date" : "Converted");
        // Worked: by name WDH comes before WDQ (H before Q) and WDQ before WHC (D before H), so
        // WDH owns the target. Records keep argument order, the -r search lists WDH first, and in
        // the --newer run the target written by the runs before it is up to date.
        EXPECT_EQ(run.strOut, bNewer    ? Refused("SAMPLE.WHC") + Refused("SAMPLE.WDQ") + strOwned
                              : bSearch ? strOwned + Refused("SAMPLE.WDQ") + Refused("SAMPLE.WHC")
                                        : Refused("SAMPLE.WDQ") + strOwned + Refused("SAMPLE.WHC"))
            << pszArgs;
        // Whatever the run, the target holds what the engine makes of SAMPLE.WDH.
        EXPECT_EQ(CScratchDir::Read(strTarget), Converted(sources.at("SAMPLE.WDH"))) << pszArgs;
    }

    // In a later run, one of the others alone: refused, and the target left as it was.
    CliRun run = RunCli("--json SAMPLE.WDQ", dir.Path("."));
    EXPECT_EQ(run.nExit, 1);
    // Ownership holds across runs: given alone, SAMPLE.WDQ is still refused, because the owner is
    // the first recording of the name in the folder, not the first file given.
    EXPECT_EQ(run.strOut, Refused("SAMPLE.WDQ"));
    EXPECT_EQ(CScratchDir::Read(strTarget), Converted(sources.at("SAMPLE.WDH")));
    run = RunCli("SAMPLE.WHC", dir.Path("."));
    EXPECT_EQ(run.strOut,
              "Could not convert to c3d file: " + dir.Path("SAMPLE.WHC") + " -> " + strTarget + "\n");
    // rfind from 0 can only match at the start, so this checks that stderr begins with the
    // message.
    EXPECT_EQ(run.strErr.rfind(dir.Path("SAMPLE.WHC") + ": The target file belongs to " +
                                   dir.Path("SAMPLE.WDH") + ", the first recording",
                               0),
              0u)
        << run.strErr;

    // With the extensions kept, each its own, in one run or one by one.
    for (const char* pszArgs : {"--keep-extension -r .", "--keep-extension SAMPLE.WHC"}) {
        run = RunCli(pszArgs, dir.Path("."));
        EXPECT_EQ(run.nExit, 0) << pszArgs << run.strOut << run.strErr;
    }
    // --keep-extension gives each source a target of its full name plus .c3d, and the shared
    // SAMPLE.c3d stays the owner's.
    for (const auto& [strName, bytes] : sources)
        EXPECT_EQ(CScratchDir::Read(dir.Path(strName + ".c3d")), Converted(bytes)) << strName;
    EXPECT_EQ(CScratchDir::Read(strTarget), Converted(sources.at("SAMPLE.WDH")));

    // And in an output folder.
    run = RunCli("--keep-extension -o out SAMPLE.WDQ SAMPLE.WDH SAMPLE.WHC", dir.Path("."));
    EXPECT_EQ(run.nExit, 0) << run.strOut << run.strErr;
    for (const auto& [strName, bytes] : sources)
        EXPECT_EQ(CScratchDir::Read(dir.Path("out/" + strName + ".c3d")), Converted(bytes)) << strName;
}

// Two folders' recordings of one name into one output folder: the first in order keeps it.
TEST(Cli, ASecondSourceOfOneTargetIsRefused)
{
    CScratchDir dir;
    fs::create_directories(dir.m_path / "a");
    fs::create_directories(dir.m_path / "b");
    const std::vector<std::uint8_t> first = Recording(0.001, 40, 1);
    dir.Write("b/trial.WDH", first);
    dir.Write("a/trial.wdh", Recording(0.001, 60, 2));
    // b/trial.WDH is first in argument order (b a) though a sorts before b, so it keeps
    // out/trial.c3d; a's refusal names it, in words that differ from the same-folder refusal
    // above.
    const std::string strConverted = "{\"source\":\"" + dir.Path("b/trial.WDH") + "\",\"target\":\"" +
                                     dir.Path("out/trial.c3d") + "\",\"result\":\"";
    const std::string strRefused =
        "{\"source\":\"" + dir.Path("a/trial.wdh") + "\",\"target\":\"" + dir.Path("out/trial.c3d") +
        "\",\"result\":\"Could not convert to c3d file\",\"messages\":[\"The target file was already written "
        "from another source: " +
        dir.Path("b/trial.WDH") + "\",\"Could not convert to c3d file\"],\"warnings\":[]}\n";
    // Whichever job comes first, the first file in order keeps the target; and a target that
    // is up to date is so for its own source only.
    for (const char* pszArgs : {"--json -o out b a", "--json -o out -j 2 b a", "--json -o out --newer b a"}) {
        // -r comes after the folders, so options are taken after file arguments too; the --newer
        // run finds the target left by the runs before it up to date.
        const CliRun run = RunCli(std::string(pszArgs) + " -r", dir.Path("."));
        EXPECT_EQ(run.nExit, 1) << pszArgs;
        const char* pszResult = std::strstr(pszArgs, "newer") ? "Up to date" : "Converted";
        EXPECT_EQ(run.strOut, strConverted + pszResult + "\",\"messages\":[],\"warnings\":[]}\n" + strRefused)
            << pszArgs;
        EXPECT_EQ(CScratchDir::Read(dir.Path("out/trial.c3d")), Converted(first)) << pszArgs;
    }
}

TEST(Cli, QuietPrintsFailuresAndTheSummaryOnly)
{
    CScratchDir dir;
    dir.Write("good.wdq", Recording());
    dir.Write("bad.wdq", Recording(-1));
    const std::string strBad = dir.Path("bad.wdq");
    struct Case {
        const char* pszArgs;
        std::string strOut;
        std::string strErr;
    };
    // Quiet drops the lines of converted files: one good file prints nothing, while a failure
    // keeps its line, the summary and its stderr messages; in JSON only the failed record is
    // printed.
    const Case cases[] = {
        {"-q good.wdq", "", ""},
        {"-q good.wdq bad.wdq",
         "Could not open source file: " + strBad + " -> " + dir.Path("bad.c3d") +
             "\n2 files: 1 converted, 0 up to date, 1 failed\n",
         strBad + ": Error in Sampling Rate\n" + strBad + ": Could not open file " + strBad + "\n"},
        {"--quiet --json good.wdq bad.wdq",
         "{\"source\":\"" + strBad + "\",\"target\":\"" + dir.Path("bad.c3d") +
             "\",\"result\":\"Could not open source file\",\"messages\":[\"Error in Sampling Rate\","
             "\"Could not open file " +
             strBad + "\"],\"warnings\":[]}\n",
         ""},
    };
    for (const Case& c : cases) {
        const CliRun run = RunCli(c.pszArgs, dir.Path("."));
        EXPECT_EQ(run.strOut, c.strOut) << c.pszArgs;
        EXPECT_EQ(run.strErr, c.strErr) << c.pszArgs;
    }
}

// The text of a JSON string value after "key":, with "\udcXX" turned back into the byte
// XX, as Python's os.fsencode does; the other escapes this test meets are \" and \\.
std::string JsonValueAsBytes(const std::string& strJson, const std::string& strKey)
{
    std::size_t n = strJson.find("\"" + strKey + "\":\"");
    EXPECT_NE(n, std::string::npos) << strKey;
    std::string strBytes;
    // Skips the opening quote, the key, its closing quote, the colon and the value's opening
    // quote: strKey.size() + 4 characters, 10 for "source".
    for (n += strKey.size() + 4; n < strJson.size() && strJson[n] != '"'; ++n) {
        if (strJson.compare(n, 4, "\\udc") == 0) {
            strBytes += static_cast<char>(std::stoi(strJson.substr(n + 4, 2), nullptr, 16));
            n += 5;
        } else {
            // Any other escape drops the backslash and keeps the next character as it is, which
            // serves \" and \\.
            if (strJson[n] == '\\')
                ++n;
            strBytes += strJson[n];
        }
    }
    return strBytes;
}

TEST(Cli, ANameThatIsNotUtf8ComesBackWholeFromJson)
{
    CScratchDir dir;
    // A name with bytes that are not valid UTF-8 and quotes that JSON must escape, beside a name
    // that is valid UTF-8.
    const std::string strLatin1 = "caf\xe9 \xff\xfe\"q\".wdq";
    const std::string strUtf8 = "M\xc3\xbcller.wdq";
    dir.Write(strLatin1, Recording());
    dir.Write(strUtf8, Recording());
    const CliRun run = RunCli("-r --json .", dir.Path("."));
    EXPECT_EQ(run.nExit, 0);
    const std::size_t nLine = run.strOut.rfind('\n', run.strOut.find("caf\\udce9")) + 1;
    const std::string strRecord = run.strOut.substr(nLine, run.strOut.find('\n', nLine) - nLine);
    EXPECT_NE(strRecord.find("caf\\udce9 \\udcff\\udcfe\\\"q\\\".c3d\""), std::string::npos) << strRecord;
    EXPECT_EQ(JsonValueAsBytes(strRecord, "source"), dir.Path(strLatin1));
    const std::string strTarget = JsonValueAsBytes(strRecord, "target");
    EXPECT_EQ(strTarget, dir.Path("caf\xe9 \xff\xfe\"q\".c3d"));
    // Turned back into bytes, the target names a file that exists.
    EXPECT_TRUE(fs::exists(strTarget));
    EXPECT_NE(run.strOut.find("\"target\":\"" + dir.Path("M\xc3\xbcller.c3d") + "\""), std::string::npos)
        << "valid UTF-8 is written as it is";
}

} // namespace
} // namespace tarvek::test

#endif
