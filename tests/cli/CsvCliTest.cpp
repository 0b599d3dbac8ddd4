// tarvek-cli --csv and --info of C3D files as a user runs them: records, files, the search
// and the exit status.

#ifndef _WIN32

#include "tests/cli/CliRun.h"
#include "tests/support/CC3dBuilder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <set>

namespace tarvek::test {
namespace {

namespace fs = std::filesystem;

// Collects every regular file below the scratch folder as a path relative to its root. The set is
// sorted, so a whole tree can be compared whatever order the directory iterator yields, and
// folders that hold no files do not appear.
std::set<std::string> Tree(const CScratchDir& dir)
{
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir.m_path))
        if (entry.is_regular_file())
            files.insert(fs::relative(entry.path(), dir.m_path).string());
    return files;
}

// Reads the whole file as bytes and copies them into a string, so a written CSV file can be
// compared with its expected text in one check.
std::string Read(const std::string& strPath)
{
    const std::vector<std::uint8_t> bytes = CScratchDir::Read(strPath);
    return std::string(bytes.begin(), bytes.end());
}

// Two frames of two points and a channel, the second point invalid in the second frame,
// and an event; the labels of the other systems' files.
std::vector<std::uint8_t> Trial()
{
    // The expected outputs below show what these arguments become: one analog channel in N, 100
    // frames per second, analog values 1.5 and -2, and an event at 0.01 s labelled RHS with the
    // context Left and the description heel.
    CC3dBuilder builder =
        CC3dBuilder::Calibrated({"N"}, 100, 1, {1.5f, -2.0f}, {{"Left", "RHS", "heel", 0, 0.01f}});
    builder.m_nPoints = 1;
    // Find's result is dereferenced without a check, so the calibrated builder must already hold
    // USED in group 2.
    builder.Find(2, "USED")->m_data = {1, 0};
    builder.AddStrings(2, "LABELS", {"LASI"});
    builder.AddStrings(2, "UNITS", {"mm"});
    // The frame data is rewritten after the point was added. Each frame holds x, y, z, a fourth
    // value, then the one analog sample: frame 1 is 1,2,3,0 then 1.5, and frame 2 is 4,5,6,-1 then
    // -2. The -1 is what leaves the second frame's point cells empty in trial.points.csv.
    builder.m_data.clear();
    for (const float f : {1.0f, 2.0f, 3.0f, 0.0f, 1.5f, /**/ 4.0f, 5.0f, 6.0f, -1.0f, -2.0f})
        CC3dBuilder::PutFloat(builder.m_data, f);
    return builder.Build();
}

TEST(CsvCli, ExportsRecordingsAndC3dFilesWhereAsked)
{
    CScratchDir dir;
    // The arguments match walk.csv below: 10 rows, 0.004 s apart.
    dir.Write("walk.wdq", Recording(0.004, 10));
    dir.Write("trial.c3d", Trial());
    // With -o every target goes into out, relative to the current folder given as the second
    // argument.
    CliRun run = RunCli("--csv walk.wdq trial.c3d -o out", dir.Path("."));
    EXPECT_EQ(run.nExit, 0) << run.strErr;
    EXPECT_EQ(run.strErr, "");
    const std::string strOut = dir.Path("out") + "/";
    // One C3D source yields three files: channels, points and events. The summary still counts it
    // as one exported file.
    EXPECT_EQ(run.strOut, "Exported: " + dir.Path("walk.wdq") + " -> " + strOut + "walk.csv\n" +
                              "Exported: " + dir.Path("trial.c3d") + " -> " + strOut + "trial.csv, " +
                              strOut + "trial.points.csv, " + strOut + "trial.events.csv\n" +
                              "2 files: 2 exported, 0 up to date, 0 failed\n");
    // Only the sources and the six targets are left, so no temporary file survives a run.
    EXPECT_EQ(Tree(dir), (std::set<std::string>{"walk.wdq", "trial.c3d", "out/walk.csv", "out/trial.csv",
                                                "out/trial.points.csv", "out/trial.events.csv"}));
    // Words (k x 2654435761) >> 9 of one channel, m = 1 and b = 0: the counts, two frames of 5.
    EXPECT_EQ(Read(strOut + "walk.csv"),
              "time,CH001\ns,V\n0,0\n0.004,1775\n0.008,3550\n0.012,5325\n0.016,7100\n"
              "0.02,-7508\n0.024,-5733\n0.028,-3958\n0.032,-2183\n0.036,-408\n");
    // The channel's units, N, fill the second header row, and the times step by 1/100 s.
    EXPECT_EQ(Read(strOut + "trial.csv"), "time,CH001\ns,N\n0,1.5\n0.01,-2\n");
    // The invalid point gives empty cells, not zeros.
    EXPECT_EQ(Read(strOut + "trial.points.csv"), "time,LASI.X,LASI.Y,LASI.Z\ns,mm,mm,mm\n0,1,2,3\n0.01,,,\n");
    EXPECT_EQ(Read(strOut + "trial.events.csv"), "time,label,description\n0.01,RHS,heel\n");

    // Without -o the targets are written beside the source. --json prints one object per file,
    // listing every file it wrote.
    run = RunCli("--csv --json trial.c3d", dir.Path("."));
    EXPECT_EQ(run.nExit, 0);
    const std::string strTrial = dir.Path("trial");
    EXPECT_EQ(run.strOut, "{\"source\":\"" + strTrial + ".c3d\",\"target\":\"" + strTrial +
                              ".csv\",\"result\":\"Exported\",\"files\":[\"" + strTrial + ".csv\",\"" +
                              strTrial + ".points.csv\",\"" + strTrial +
                              ".events.csv\"],\"messages\":[],\"warnings\":[]}\n");

    // The targets from the previous run are not older than the source, so --newer writes nothing.
    // As in the single-file runs below, no summary line follows.
    run = RunCli("--csv --newer trial.c3d", dir.Path("."));
    EXPECT_EQ(run.nExit, 0);
    EXPECT_EQ(run.strOut, "Up to date: " + strTrial + ".c3d -> " + strTrial + ".csv\n");
}

TEST(CsvCli, FailuresNameTheFileAndTheReason)
{
    CScratchDir dir;
    dir.Write("good.wdq", Recording());
    // 700 bytes of 1 give no valid C3D header, and the error names the missing key.
    dir.Write("bad.c3d", std::vector<std::uint8_t>(700, 1));
    const CliRun run = RunCli("--csv good.wdq bad.c3d", dir.Path("."));
    // One failed file makes the exit status 1, even though good.wdq was still exported.
    EXPECT_EQ(run.nExit, 1);
    const std::string strBad = dir.Path("bad.c3d");
    EXPECT_EQ(run.strOut, "Exported: " + dir.Path("good.wdq") + " -> " + dir.Path("good.csv") + "\n" +
                              "Could not open source file: " + strBad + " -> " + dir.Path("bad.csv") + "\n" +
                              "2 files: 1 exported, 0 up to date, 1 failed\n");
    // The failed file gets two error lines: the reader's reason, then the open failure.
    EXPECT_EQ(run.strErr, strBad + ": Could not read file " + strBad +
                              ": The file is not a C3D file: its first block lacks the key 0x50\n" + strBad +
                              ": Could not open file " + strBad + "\n");
    // No bad.csv is created for the file that failed.
    EXPECT_EQ(Tree(dir), (std::set<std::string>{"good.wdq", "bad.c3d", "good.csv"}));

    // Asking for --csv and --info together exits with 2, apart from the 1 that a failed file
    // gives.
    EXPECT_EQ(RunCli("--csv --info good.wdq", dir.Path(".")).nExit, 2);
}

// A search finds C3D files too, but not those converted from a recording it also found:
// the recording gives the same name.
TEST(CsvCli, ASearchFindsC3dFilesButExportsARecordingRatherThanItsConversion)
{
    CScratchDir dir;
    fs::create_directories(dir.m_path / "s" / "sub");
    dir.Write("s/trial.wdq", Recording());
    dir.Write("s/trial.c3d", Trial());
    dir.Write("s/other.c3d", Trial());
    dir.Write("s/sub/x.C3D", Trial());
    dir.Write("s/notes.txt", {});
    // -q drops the per-file lines and leaves only the summary.
    const CliRun run = RunCli("--csv -q -r s -o out", dir.Path("."));
    EXPECT_EQ(run.nExit, 0) << run.strErr;
    // trial.wdq, other.c3d and sub/x.C3D are exported. trial.c3d would share trial.wdq's target,
    // notes.txt has another extension, and the upper-case .C3D is still found.
    EXPECT_EQ(run.strOut, "3 files: 3 exported, 0 up to date, 0 failed\n");
    EXPECT_EQ(Tree(dir), (std::set<std::string>{
                             "s/trial.wdq", "s/trial.c3d", "s/other.c3d", "s/sub/x.C3D", "s/notes.txt",
                             "out/trial.csv", "out/other.csv", "out/other.points.csv", "out/other.events.csv",
                             "out/sub/x.csv", "out/sub/x.points.csv", "out/sub/x.events.csv"}));
    // Units V and a row at time 0 show that out/trial.csv came from the recording, not from the
    // C3D file, whose channel is in N.
    EXPECT_EQ(Read(dir.Path("out/trial.csv")).substr(0, 17), "time,CH001\ns,V\n0,");
}

// Recordings of one name in one folder: the CSV file belongs to the first by name, as the
// C3D file does, in one run or one by one; kept extensions give each its own.
TEST(CsvCli, RecordingsThatShareANameDoNotReplaceEachOthersExport)
{
    CScratchDir dir;
    // The third arguments differ, so the two exports differ too, which the check on SAMPLE.WDQ.csv
    // relies on.
    dir.Write("SAMPLE.WDH", Recording(0.001, 40, 1));
    dir.Write("SAMPLE.WDQ", Recording(0.001, 40, 2));
    CliRun run = RunCli("--csv SAMPLE.WDH", dir.Path("."));
    ASSERT_EQ(run.nExit, 0) << run.strErr;
    const std::string strOwners = Read(dir.Path("SAMPLE.csv"));

    // SAMPLE.csv already belongs to SAMPLE.WDH, so this export fails with status 1 and leaves that
    // file's contents unchanged.
    run = RunCli("--csv SAMPLE.WDQ", dir.Path("."));
    EXPECT_EQ(run.nExit, 1);
    EXPECT_EQ(run.strOut, "Could not export to CSV file: " + dir.Path("SAMPLE.WDQ") + " -> " +
                              dir.Path("SAMPLE.csv") + "\n");
    EXPECT_NE(run.strErr.find("The target file belongs to " + dir.Path("SAMPLE.WDH")), std::string::npos)
        << run.strErr;
    EXPECT_EQ(Read(dir.Path("SAMPLE.csv")), strOwners);

    // With --keep-extension the targets are SAMPLE.WDH.csv and SAMPLE.WDQ.csv, and the older
    // SAMPLE.csv is left as it was.
    run = RunCli("--csv --keep-extension -r .", dir.Path("."));
    EXPECT_EQ(run.nExit, 0) << run.strErr;
    EXPECT_EQ(Read(dir.Path("SAMPLE.WDH.csv")), strOwners);
    EXPECT_NE(Read(dir.Path("SAMPLE.WDQ.csv")), strOwners);
    EXPECT_EQ(Read(dir.Path("SAMPLE.csv")), strOwners);
}

TEST(CsvCli, InfoDescribesAC3dFile)
{
    CScratchDir dir;
    dir.Write("trial.c3d", Trial());
    CliRun run = RunCli("--info trial.c3d", dir.Path("."));
    EXPECT_EQ(run.nExit, 0);
    EXPECT_EQ(run.strErr, "");
    // Each line is sought as a substring, so neither the order of the lines nor any other output
    // is checked.
    for (const char* pszLine :
         {"  processor:         Intel (84)\n",
          "  storage:           floats (scale factor -1), data from block 3\n",
          "  frames:            2, the first numbered 1\n", "  frame rate:        100 per second\n",
          "  analog rate:       100 per second, 1 samples per frame\n",
          "  points:            1, in mm, POINT:SCALE -1\n    LASI\n",
          "  analog channels:   1, GEN_SCALE 1, BITS 0, signed\n"
          "    CH001  scale 1  offset 0  units N  Channel 1\n",
          "  events:            1\n    at 0.01 s  Left  RHS  heel\n", "    EVENT  (4)  EVENT parameters\n",
          "      TIMES  float 2x1 = 0, 0.01\n"})
        EXPECT_NE(run.strOut.find(pszLine), std::string::npos) << pszLine << "in\n" << run.strOut;

    run = RunCli("--info --json trial.c3d", dir.Path("."));
    EXPECT_EQ(run.nExit, 0);
    // Like the text lines, each JSON fragment is sought on its own. The LABELS parameter is a char
    // array of 5 by 1 that holds CH001.
    for (const char* pszField :
         {"\"result\":\"Read\",\"processor\":\"Intel\",\"processor_type\":84,\"storage\":\"float\"",
          "\"frames\":2,", "\"frame_rate\":100,",
          "\"point_list\":[{\"label\":\"LASI\",\"description\":\"\"}]",
          "\"channel_list\":[{\"label\":\"CH001\",\"description\":\"Channel 1\",\"units\":\"N\",\"scale\":1,"
          "\"offset\":0}]",
          "\"events\":[{\"time\":0.01,\"label\":\"RHS\",\"description\":\"heel\",\"context\":\"Left\"}]",
          "{\"name\":\"LABELS\",\"description\":\"\",\"locked\":0,\"type\":\"char\",\"dimensions\":[5,1],"
          "\"values\":[\"CH001\"]}",
          "\"warnings\":[]}\n"})
        EXPECT_NE(run.strOut.find(pszField), std::string::npos) << pszField << " in " << run.strOut;

    const std::vector<std::uint8_t> trial = Trial();
    // 600 bytes end before block 3, where the info output places the data. With C3D blocks of 512
    // bytes numbered from 1, that block starts at byte 1024, so reading fails and the status is 1.
    dir.Write("cut.c3d", std::vector<std::uint8_t>(trial.begin(), trial.begin() + 600));
    run = RunCli("--info cut.c3d", dir.Path("."));
    EXPECT_EQ(run.nExit, 1);
    EXPECT_EQ(run.strOut, "Could not open source file: " + dir.Path("cut.c3d") + "\n");
    EXPECT_NE(run.strErr.find("Could not read file " + dir.Path("cut.c3d") + ": "), std::string::npos);
}

} // namespace
} // namespace tarvek::test

#endif
