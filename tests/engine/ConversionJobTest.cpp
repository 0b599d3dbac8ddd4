/*
 * Checks what each call of CConversionJob::OnOpenDocument leaves behind: the record appended to
 * the host's list, the message boxes and warnings, the counts of view refreshes, exits and wait
 * cursors, and the files on disk. Recordings are built in memory with CWdqBuilder and written
 * either to a scratch folder or into a CMemFileSystem whose letter-case rule a subclass fixes. One
 * host subclass answers progress calls so that a conversion can be abandoned at a chosen byte
 * count. Target claims and target owners carry over between calls only when a test hands them to
 * the job; a job without them behaves as though each file were in a run of its own.
 */
#include "engine/CCod.h"
#include "engine/CConversionJob.h"
#include "engine/CMemFileSystem.h"
#include "tests/support/CRecordingHost.h"
#include "tests/support/CScratchDir.h"
#include "tests/support/CWdqBuilder.h"

#include <gtest/gtest.h>

namespace tarvek::test {
namespace {

using Texts = std::vector<std::string>;

// Two channels of 100 instants each, every word 0x0010; the cut-short test relies on these counts
// for its 100-samples-per-channel warning.
std::vector<std::uint8_t> GoodRecording()
{
    CWdqBuilder builder;
    builder.m_nHeaderSize = 2000;
    builder.m_nChannelByte = 2;
    builder.m_words.assign(2 * 100, 0x0010);
    return builder.Build();
}

// The negative sampling interval makes the job show "Error in Sampling Rate" and refuse the
// source; the two words of data never matter.
std::vector<std::uint8_t> BadHeader()
{
    CWdqBuilder builder;
    builder.m_nHeaderSize = 2000;
    builder.m_nChannelByte = 2;
    builder.m_fInterval = -1;
    builder.m_words.assign(2, 0);
    return builder.Build();
}

class ConversionJob : public ::testing::Test {
protected:
    // Batch mode is the default here, so a success returns true and refreshes the views instead of
    // ending the run; single tests switch it off before the first call.
    ConversionJob() { m_host.m_records.m_bBatchMode = true; }

    // back() needs at least one record, so this is only called after OnOpenDocument has run.
    const ConversionRecord& LastRecord() const { return m_host.m_records.m_records.back(); }

    CScratchDir m_dir;
    CRecordingHost m_host;
    // Declared after m_host because members are built in declaration order, so the host exists
    // before the job is constructed from it.
    CConversionJob m_job{m_host};
};

TEST_F(ConversionJob, ConvertsInBatchModeAndRefreshesTheViews)
{
    const std::string strSource = m_dir.Write("trial.01.wdq", GoodRecording());
    EXPECT_TRUE(m_job.OnOpenDocument(strSource));
    EXPECT_EQ(LastRecord().m_strSource, strSource);
    EXPECT_EQ(LastRecord().m_strTarget, m_dir.Path("trial.01.c3d"));
    EXPECT_EQ(LastRecord().m_strResult, "Converted");
    EXPECT_TRUE(m_host.m_messages.empty());
    EXPECT_EQ(m_host.m_nUpdates, 1);
    EXPECT_EQ(m_host.m_nExitInstance, 0);
    // Exactly one wait cursor is shown and its depth is back to zero afterwards, so every begin is
    // matched by an end.
    EXPECT_EQ(m_host.m_nWaitCursors, 1);
    EXPECT_EQ(m_host.m_nWaitDepth, 0);
}

TEST_F(ConversionJob, OutsideBatchModeASuccessEndsTheRun)
{
    m_host.m_records.m_bBatchMode = false;
    // Outside batch mode a success returns false and asks the host to exit once, with no refresh,
    // yet the target is still written.
    EXPECT_FALSE(m_job.OnOpenDocument(m_dir.Write("trial.wdq", GoodRecording())));
    EXPECT_EQ(LastRecord().m_strResult, "Converted");
    EXPECT_EQ(m_host.m_nExitInstance, 1);
    EXPECT_EQ(m_host.m_nUpdates, 0);
    EXPECT_FALSE(CScratchDir::Read(m_dir.Path("trial.c3d")).empty());
}

TEST_F(ConversionJob, FailuresRecordAndReportInOrder)
{
    // The missing file fails before any target is named, so its record's target stays empty, while
    // the folder and the bad header each get their .c3d target.
    const std::string strMissing = m_dir.Path("missing.wdq");
    const std::string strFolder = m_dir.Path("folder.wdq");
    std::filesystem::create_directory(strFolder);
    const std::string strBad = m_dir.Write("bad.wdq", BadHeader());
    struct Case {
        std::string strSource;
        std::string strTarget;
        std::string strResult;
        Texts messages;
    };
    const Case cases[] = {
        {strMissing, "", "The file could not be found", {"The selected file could not be found"}},
        {strFolder,
         m_dir.Path("folder.c3d"),
         "Could not open source file",
         {"Could not open file " + strFolder}},
        {strBad,
         m_dir.Path("bad.c3d"),
         "Could not open source file",
         {"Error in Sampling Rate", "Could not open file " + strBad}},
    };
    for (const Case& c : cases) {
        // Only the messages are cleared, so each case compares just its own texts, while the
        // records pile up to the three counted after the loop.
        m_host.m_messages.clear();
        EXPECT_FALSE(m_job.OnOpenDocument(c.strSource));
        EXPECT_EQ(LastRecord().m_strSource, c.strSource);
        EXPECT_EQ(LastRecord().m_strTarget, c.strTarget);
        EXPECT_EQ(LastRecord().m_strResult, c.strResult);
        EXPECT_EQ(m_host.MessageTexts(), c.messages);
        // Every failure ends with a warning icon, whatever the reason.
        EXPECT_EQ(m_host.m_messages.back().second, EMessageIcon::Warning);
    }
    EXPECT_EQ(m_host.m_records.m_records.size(), 3u);
    EXPECT_EQ(m_host.m_nUpdates, 0) << "a batch of failures refreshes nothing";
    EXPECT_EQ(m_host.m_nWaitDepth, 0);
    // The two entries are folder.wdq and bad.wdq; the missing source was never written, so neither
    // a .c3d nor a temporary file is left.
    EXPECT_EQ(m_dir.List().size(), 2u) << "no target and no temporary file";
}

TEST_F(ConversionJob, BatchKeepsTheOrderOfHandling)
{
    const std::string strBad = m_dir.Write("a.wdq", BadHeader());
    const std::string strGood = m_dir.Write("b.wdq", GoodRecording());
    // A failure does not stop a batch; the good file after it still converts, and only that
    // success refreshes the views.
    EXPECT_FALSE(m_job.OnOpenDocument(strBad));
    EXPECT_TRUE(m_job.OnOpenDocument(strGood));
    ASSERT_EQ(m_host.m_records.m_records.size(), 2u);
    EXPECT_EQ(m_host.m_records.m_records[0].m_strSource, strBad);
    EXPECT_EQ(m_host.m_records.m_records[1].m_strSource, strGood);
    EXPECT_EQ(m_host.m_nUpdates, 1);
}

TEST_F(ConversionJob, ReplacesAWritableTargetAndConvertsAgain)
{
    const std::string strSource = m_dir.Write("trial.wdq", GoodRecording());
    m_dir.Write("trial.c3d", {1, 2, 3});
    EXPECT_TRUE(m_job.OnOpenDocument(strSource));
    const std::vector<std::uint8_t> first = CScratchDir::Read(m_dir.Path("trial.c3d"));
    // Larger than 1536 bytes, so the three stale bytes are gone, not merely added to.
    EXPECT_GT(first.size(), 1536u);
    EXPECT_TRUE(m_job.OnOpenDocument(strSource));
    // Converting the same source again gives byte-identical output and still appends a second
    // record.
    EXPECT_EQ(CScratchDir::Read(m_dir.Path("trial.c3d")), first);
    EXPECT_EQ(m_host.m_records.m_records.size(), 2u);
    EXPECT_EQ(m_dir.List().size(), 2u);
}

TEST_F(ConversionJob, ASourceThatWouldBeItsOwnTargetIsRefusedUntouched)
{
    const std::vector<std::uint8_t> bytes = GoodRecording();
    // Named .c3d, this source maps to itself as its target, and the job must refuse without
    // touching its bytes.
    const std::string strSource = m_dir.Write("trial.c3d", bytes);
    EXPECT_FALSE(m_job.OnOpenDocument(strSource));
    EXPECT_EQ(LastRecord().m_strTarget, strSource);
    EXPECT_EQ(LastRecord().m_strResult, "Could not convert to c3d file");
    EXPECT_EQ(m_host.MessageTexts(),
              (Texts{"The target file is the source file", "Could not convert to c3d file"}));
    EXPECT_EQ(CScratchDir::Read(strSource), bytes);

    // A second name for the target's file is refused too.
    std::filesystem::create_hard_link(strSource, m_dir.Path("link.wdq"));
    std::filesystem::rename(strSource, m_dir.Path("link.c3d"));
    EXPECT_FALSE(m_job.OnOpenDocument(m_dir.Path("link.wdq")));
    EXPECT_EQ(LastRecord().m_strResult, "Could not convert to c3d file");
    EXPECT_EQ(CScratchDir::Read(m_dir.Path("link.c3d")), bytes);
}

TEST_F(ConversionJob, ATargetThatCannotBeCreatedIsReported)
{
    const std::string strSource = m_dir.Write("trial.wdq", GoodRecording());
    // A folder sits where the target should go; it must survive as a folder, and no temporary file
    // may remain beside it.
    std::filesystem::create_directory(m_dir.Path("trial.c3d"));
    EXPECT_FALSE(m_job.OnOpenDocument(strSource));
    EXPECT_EQ(LastRecord().m_strResult, "Could not convert to c3d file");
    EXPECT_EQ(m_host.MessageTexts(),
              (Texts{"Could not open file to write", "Could not convert to c3d file"}));
    EXPECT_TRUE(std::filesystem::is_directory(m_dir.Path("trial.c3d")));
    EXPECT_EQ(m_dir.List().size(), 2u);
}

TEST_F(ConversionJob, ARecordingCutShortConvertsWithAWarning)
{
    std::vector<std::uint8_t> bytes = GoodRecording();
    // Cutting 2 channels × 2 bytes × 60 instants leaves 40 of the 100 instants, and the stray
    // extra byte breaks the 40th, which gives the 39 in the warning.
    bytes.resize(bytes.size() - 2 * 2 * 60 - 1);
    const std::string strSource = m_dir.Write("trial.wdq", bytes);
    EXPECT_TRUE(m_job.OnOpenDocument(strSource));
    EXPECT_EQ(LastRecord().m_strResult, "Converted");
    // A cut recording still converts; its notices go to m_warnings rather than into message boxes.
    EXPECT_TRUE(m_host.m_messages.empty());
    EXPECT_EQ(
        m_host.m_warnings,
        (Texts{"The file holds 39 of the 100 samples per channel that its header gives",
               "The last 19 instants of each channel (0.019 s) are not kept in this layout; convert with "
               "calibrated values to keep them"}));
}

// Abandons the conversion once nDoneAt bytes of samples are written.
class CCancellingHost : public CRecordingHost {
public:
    // Every call is recorded; returning false abandons the job once nDone reaches m_nCancelAt,
    // which with the all-ones default never happens in practice.
    bool OnProgress(std::uint64_t nDone, std::uint64_t nTotal) override
    {
        m_progress.push_back({nDone, nTotal});
        return nDone < m_nCancelAt;
    }
    std::uint64_t m_nCancelAt = ~std::uint64_t{0};
    std::vector<std::pair<std::uint64_t, std::uint64_t>> m_progress;
};

TEST(ConversionJobProgress, ReportsEveryChunkAndAbandonsWithoutATrace)
{
    CScratchDir dir;
    CWdqBuilder builder;
    builder.m_nHeaderSize = 2000;
    builder.m_nChannelByte = 2;
    builder.m_fInterval = 1.0 / 1000;
    // 600000 words of 2 bytes give the 1,200,000 bytes checked as nTotal; progress runs from 0 to
    // that total over at least three calls.
    builder.m_words.assign(2 * 300000, 0x0010); // 1.2 MB of samples: two chunks or more
    const std::string strSource = dir.Write("trial.wdq", builder.Build());

    CCancellingHost host;
    host.m_records.m_bBatchMode = true;
    CConversionJob job(host);
    EXPECT_TRUE(job.OnOpenDocument(strSource));
    ASSERT_GE(host.m_progress.size(), 3u);
    const std::uint64_t nTotal = host.m_progress.front().second;
    EXPECT_EQ(nTotal, 2u * 2 * 300000);
    EXPECT_EQ(host.m_progress.front().first, 0u);
    EXPECT_EQ(host.m_progress.back().first, nTotal);
    const std::vector<std::uint8_t> converted = CScratchDir::Read(dir.Path("trial.c3d"));

    // Abandoned in the middle, before the first chunk, and after the last.
    for (const std::uint64_t nAt : {std::uint64_t{1} << 20, std::uint64_t{0}, nTotal}) {
        host.m_records.m_records.clear();
        host.m_progress.clear();
        host.m_nCancelAt = nAt;
        EXPECT_FALSE(job.OnOpenDocument(strSource));
        // An abandoned conversion is neither recorded nor reported, and the target from the first
        // conversion stays byte for byte.
        EXPECT_TRUE(host.m_records.m_records.empty()) << nAt;
        EXPECT_TRUE(host.m_messages.empty()) << nAt;
        EXPECT_EQ(host.m_nWaitDepth, 0);
        EXPECT_EQ(CScratchDir::Read(dir.Path("trial.c3d")), converted) << "the old target stays";
        EXPECT_EQ(dir.List().size(), 2u) << "no temporary file is left";
    }
}

// A disk whose folders ignore letter case, as a Windows share does.
class CCaseBlindFileSystem : public CMemFileSystem {
public:
    // Answers for every path, so names that differ only in letter case are one file here.
    bool IgnoresCase(const std::string&) override { return true; }
};

// And one whose folders tell case apart, as most POSIX disks do (Windows's own default
// is to ignore it).
class CCaseExactFileSystem : public CMemFileSystem {
public:
    bool IgnoresCase(const std::string&) override { return false; }
};

// Two folders' recordings of one name written into one folder.
TEST(ConversionJobClaims, ASecondSourceOfOneTargetIsRefusedBeforeItIsRead)
{
    struct Case {
        bool bIgnoresCase;
        const char* pszSecond;
        const char* pszSecondTarget;
        bool bRefused;
    };
    // A case-exact disk keeps /out/TRIAL.c3d apart from /out/trial.c3d, while a case-blind one
    // does not; handing the same source over again is never a conflict.
    const Case cases[] = {
        {false, "/b/trial.WDH", "/out/trial.c3d", true},
        {false, "/a/trial.wdq", "/out/trial.c3d", false}, // the same source again
        {false, "/b/TRIAL.wdh", "/out/TRIAL.c3d", false},
        {true, "/b/TRIAL.wdh", "/out/TRIAL.c3d", true},
        {true, "/b/other.wdh", "/out/other.c3d", false},
    };
    for (const Case& c : cases) {
        CCaseExactFileSystem plain;
        CCaseBlindFileSystem blind;
        // Both file systems are rebuilt for each case, so every case starts with an empty disk.
        CMemFileSystem& fileSystem = c.bIgnoresCase ? static_cast<CMemFileSystem&>(blind) : plain;
        fileSystem.AddFile("/a/trial.wdq", GoodRecording());
        fileSystem.AddFile(c.pszSecond, GoodRecording());
        CRecordingHost host;
        host.m_records.m_bBatchMode = true;
        CTargetClaims claims(fileSystem);
        CConversionJob job(host, fileSystem);
        // The claims live outside the job, so the second call sees the target claimed by the
        // first.
        job.m_pClaims = &claims;
        EXPECT_TRUE(job.OnOpenDocument("/a/trial.wdq", "/out/trial.c3d"));
        const auto first = fileSystem.GetFile("/out/trial.c3d");
        ASSERT_TRUE(first);
        const std::vector<std::uint8_t> firstBytes = *first;
        EXPECT_EQ(job.OnOpenDocument(c.pszSecond, c.pszSecondTarget), !c.bRefused) << c.pszSecond;
        EXPECT_EQ(host.m_records.m_records.back().m_strTarget, c.pszSecondTarget);
        if (c.bRefused) {
            EXPECT_EQ(host.m_records.m_records.back().m_strResult, "Could not convert to c3d file");
            EXPECT_EQ(host.MessageTexts(),
                      (Texts{"The target file was already written from another source: /a/trial.wdq",
                             "Could not convert to c3d file"}));
            // The refused second source leaves the first source's target exactly as it was.
            EXPECT_EQ(*fileSystem.GetFile("/out/trial.c3d"), firstBytes);
        } else {
            EXPECT_TRUE(host.m_messages.empty()) << c.pszSecond;
        }
        // A new run forgets the claims.
        claims.Clear();
        // After Clear, even a source that was refused before converts to that same target.
        EXPECT_TRUE(job.OnOpenDocument(c.pszSecond, c.pszSecondTarget)) << c.pszSecond;
    }
}

// A recording of 40 + n instants: each converts to a target of its own length.
std::vector<std::uint8_t> RecordingOfLength(std::size_t n)
{
    CWdqBuilder builder;
    builder.m_nHeaderSize = 2000;
    builder.m_words.assign(40 + n * 20, static_cast<std::uint16_t>(n << 2));
    return builder.Build();
}

// Recordings of one session that share a name: the first by name keeps the target, in
// any order and any run; with the extensions kept each gets its own.
TEST(ConversionJobOwners, TheFirstRecordingOfANameByteForByteOwnsItsTarget)
{
    // In byte order SAMPLE.WDH comes first ('D' before 'H' at the second letter, 'H' before 'Q' at
    // the third), and it is index 2, the longest recording.
    const std::vector<std::string> names = {"SAMPLE.WDQ", "SAMPLE.WHC", "SAMPLE.WDH"};
    const std::vector<std::vector<std::string>> orders = {{"SAMPLE.WDQ", "SAMPLE.WDH", "SAMPLE.WHC"},
                                                          {"SAMPLE.WHC", "SAMPLE.WDQ", "SAMPLE.WDH"}};
    for (const ETargetNaming eNaming : {ETargetNaming::ReplaceExtension, ETargetNaming::KeepExtension}) {
        for (const std::vector<std::string>& order : orders) {
            CCaseExactFileSystem fileSystem;
            for (std::size_t i = 0; i < names.size(); ++i)
                fileSystem.AddFile("/s/" + names[i], RecordingOfLength(i));
            // Neither the text file nor the folder SAMPLE.WAA is a recording, even though "WAA"
            // would sort first, so they own nothing.
            fileSystem.AddFile("/s/notes.txt", {});
            fileSystem.AddSpecial("/s/SAMPLE.WAA", CMemFileSystem::EKind::Directory);
            // Each file in a run of its own, as a later session would, and all in one run.
            for (const bool bOneRun : {false, true}) {
                CTargetOwners owners(fileSystem, eNaming, true);
                CTargetClaims claims(fileSystem);
                for (const std::string& strName : order) {
                    CRecordingHost host;
                    host.m_records.m_bBatchMode = true;
                    CConversionJob job(host, fileSystem);
                    job.m_eNaming = eNaming;
                    // In the separate-runs pass the job gets neither owners nor claims, yet the
                    // expected owner is the same, so ownership comes from the folder's contents
                    // and not from what has been converted so far.
                    if (bOneRun) {
                        job.m_pOwners = &owners;
                        job.m_pClaims = &claims;
                    }
                    // With kept extensions each name gets its own target such as
                    // /s/SAMPLE.WDQ.c3d; with replaced extensions all three share /s/SAMPLE.c3d,
                    // and only SAMPLE.WDH may write it.
                    const bool bOwner = eNaming == ETargetNaming::KeepExtension || strName == "SAMPLE.WDH";
                    const std::string strTarget =
                        eNaming == ETargetNaming::KeepExtension ? "/s/" + strName + ".c3d" : "/s/SAMPLE.c3d";
                    EXPECT_EQ(job.OnOpenDocument("/s/" + strName), bOwner) << strName;
                    EXPECT_EQ(host.m_records.m_records.back().m_strTarget, strTarget);
                    if (!bOwner) {
                        EXPECT_EQ(host.m_records.m_records.back().m_strResult, kResultCouldNotConvert);
                        EXPECT_EQ(
                            host.MessageTexts(),
                            (Texts{"The target file belongs to /s/SAMPLE.WDH, the first recording of this "
                                   "name in its folder; to convert each of them, keep the extensions in "
                                   "the target names (tarvek-cli --keep-extension, or Options > Keep "
                                   "Extensions in the window)",
                                   kResultCouldNotConvert}));
                    }
                }
                // SAMPLE.WDH's, however often the others were asked for.
                for (std::size_t i = 0; i < names.size(); ++i) {
                    // The expected bytes come from converting a copy on another disk: recording i
                    // when extensions are kept, otherwise recording 2, which is SAMPLE.WDH's.
                    const std::string strTarget =
                        eNaming == ETargetNaming::KeepExtension ? "/s/" + names[i] + ".c3d" : "/s/SAMPLE.c3d";
                    CMemFileSystem reference;
                    reference.AddFile("/r/x.wdq",
                                      RecordingOfLength(eNaming == ETargetNaming::KeepExtension ? i : 2));
                    CRecordingHost host;
                    // The return value is ignored; only the bytes left at /r/x.c3d serve as the
                    // reference.
                    CConversionJob(host, reference).OnOpenDocument("/r/x.wdq");
                    ASSERT_TRUE(fileSystem.GetFile(strTarget)) << strTarget;
                    EXPECT_EQ(*fileSystem.GetFile(strTarget), *reference.GetFile("/r/x.c3d")) << strTarget;
                }
            }
        }
    }
}

TEST(ConversionJobOwners, WhoSharesATarget)
{
    struct Case {
        const char* pszWhat;
        bool bIgnoresCase;
        std::vector<std::string> others;
        const char* pszSource;
        const char* pszOwner; // empty: the source's own
        // Members after pszOwner fall back to their defaults in cases that leave them out.
        bool bOnDisk = true;  // false: on the disk in another letter case, among the others
    };
    // A non-recording name yields to a recording of the same name in the same folder; 'W' sorts
    // before 'w', so trial.WHC comes before trial.wdq; a case-blind disk puts TRIAL.wdh first.
    const Case cases[] = {
        {"alone", false, {}, "/s/trial.wdq", ""},
        {"alone, not a recording's name", false, {}, "/s/trial.dat", ""},
        {"beside a recording of its name", false, {"/s/trial.wdq"}, "/s/trial.dat", "/s/trial.wdq"},
        {"beside other files of its name", false, {"/s/trial.txt", "/s/trial.c3d"}, "/s/trial.wdq", ""},
        {"beside another folder's recording", false, {"/t/trial.wdh"}, "/s/trial.wdq", ""},
        {"first in byte order: capitals first", false, {"/s/trial.wdq"}, "/s/trial.WHC", ""},
        {"letter case told apart", false, {"/s/TRIAL.wdh"}, "/s/trial.wdq", ""},
        {"letter case ignored", true, {"/s/TRIAL.wdh"}, "/s/trial.wdq", "/s/TRIAL.wdh"},
        {"named in another case than the disk's",
         true,
         {"/s/TRIAL.WDH", "/s/trial.wdq"},
         "/s/trial.wdh",
         "",
         false},
    };
    for (const Case& c : cases) {
        CCaseExactFileSystem plain;
        CCaseBlindFileSystem blind;
        CMemFileSystem& fileSystem = c.bIgnoresCase ? static_cast<CMemFileSystem&>(blind) : plain;
        for (const std::string& strOther : c.others)
            fileSystem.AddFile(strOther, GoodRecording());
        // In the last case the source exists only as /s/TRIAL.WDH, so the source named in other
        // letters must be taken as that first file and own its target.
        if (c.bOnDisk)
            fileSystem.AddFile(c.pszSource, GoodRecording());
        CTargetOwners owners(fileSystem, ETargetNaming::ReplaceExtension, false);
        // An empty expected owner means FindOwner returns nothing other than the source itself.
        EXPECT_EQ(owners.FindOwner(c.pszSource, MakeTargetPath(c.pszSource)), c.pszOwner) << c.pszWhat;
    }
}

} // namespace
} // namespace tarvek::test
