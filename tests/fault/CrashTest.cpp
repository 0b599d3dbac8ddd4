// The power cut at every moment of a conversion, as storage software is tested: the memory
// file system keeps what was flushed apart from what was only written, the conversion stops
// dead after each of its file operations, and the crash then forgets what had not reached
// the storage. Whatever the moment, the target must be the old file, no file, or the whole
// new one; and the up-to-date check of --newer must tell a target that is not whole.

#include "engine/CConversionJob.h"
#include "engine/CMemFileSystem.h"
#include "engine/UpToDate.h"
#include "tests/support/CRecordingHost.h"
#include "tests/support/CWdqBuilder.h"

#include <gtest/gtest.h>

#include <functional>

namespace tarvek::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The conversion of kSource writes kTarget, as Reference reads the result from there.
const std::string kSource = "/data/trial.wdq";
const std::string kTarget = "/data/trial.c3d";
// 3000 bytes of a single value, compared byte for byte after each crash, so a match can only be
// this untouched old target.
const Bytes kOldTarget(3000, 0x55);

// Thrown where the power goes; nothing of the conversion runs after it.
struct CCrash {};

// Passes every operation on to the memory file system, and after the nth one stops: that
// one and every later call of the conversion fail, as nothing runs once the power is gone.
class CCrashingFileSystem : public CFileSystem {
public:
    // nCrashAfter counts operations from 1; the count never equals 0, so 0 converts without a
    // crash.
    CCrashingFileSystem(CMemFileSystem& inner, int nCrashAfter) : m_inner(inner), m_nCrashAfter(nCrashAfter)
    {
    }

    int Operations() const { return m_nOperations; }
    bool HasCrashed() const { return m_bDown; }

    // Runs one operation of the inner file system and counts it only once it has returned, so the
    // nth operation takes effect in memory before the crash is thrown to the caller; once down,
    // every later call throws before reaching memory.
    template <class F> auto Do(F operation)
    {
        if (m_bDown)
            throw CCrash();
        // A void operation gives no value to keep, so it needs its own branch.
        if constexpr (std::is_void_v<decltype(operation())>) {
            operation();
            Count();
        } else {
            auto result = operation();
            Count();
            return result;
        }
    }

    bool Exists(const std::string& strPath) override
    {
        return Do([&] { return m_inner.Exists(strPath); });
    }
    bool GetFileStatus(const std::string& strPath, CFileStatus& status) override
    {
        return Do([&] { return m_inner.GetFileStatus(strPath, status); });
    }
    bool ListFolder(const std::string& strFolder, std::vector<CFolderEntry>& entries,
                    std::string& strError) override
    {
        return Do([&] { return m_inner.ListFolder(strFolder, entries, strError); });
    }
    bool MakeFolders(const std::string& strFolder, std::string& strError) override
    {
        return Do([&] { return m_inner.MakeFolders(strFolder, strError); });
    }
    std::unique_ptr<CFile> OpenRead(const std::string& strPath) override
    {
        return Wrap(Do([&] { return m_inner.OpenRead(strPath); }));
    }
    bool IsSameFile(const std::string& strFirst, const std::string& strSecond) override
    {
        return Do([&] { return m_inner.IsSameFile(strFirst, strSecond); });
    }
    std::unique_ptr<CFile> CreateTemp(const std::string& strTarget, std::string& strTempPath) override
    {
        return Wrap(Do([&] { return m_inner.CreateTemp(strTarget, strTempPath); }));
    }
    void Replace(const std::string& strTempPath, const std::string& strTarget) override
    {
        Do([&] { m_inner.Replace(strTempPath, strTarget); });
    }
    void SyncFolder(const std::string& strFolder) override
    {
        Do([&] { m_inner.SyncFolder(strFolder); });
    }
    // Remove is noexcept, so a throw here would end the program; after the crash it does nothing
    // instead, and it is never counted.
    void Remove(const std::string& strPath) noexcept override
    {
        if (!m_bDown)
            m_inner.Remove(strPath);
    }
    bool IgnoresCase(const std::string& strFolder) override
    {
        return Do([&] { return m_inner.IgnoresCase(strFolder); });
    }

private:
    // Routes each file operation through its owner's Do, so reads, writes, syncs and closes share
    // one count with the folder operations; the owner is held by reference and must outlive the
    // file.
    class CCrashingFile : public CFile {
    public:
        CCrashingFile(CCrashingFileSystem& owner, std::unique_ptr<CFile> inner)
            : m_owner(owner), m_inner(std::move(inner))
        {
        }
        void Seek(std::uint64_t nPosition) override
        {
            m_owner.Do([&] { m_inner->Seek(nPosition); });
        }
        std::size_t Read(void* pBuffer, std::size_t nBytes) override
        {
            return m_owner.Do([&] { return m_inner->Read(pBuffer, nBytes); });
        }
        void Write(const void* pBuffer, std::size_t nBytes) override
        {
            m_owner.Do([&] { m_inner->Write(pBuffer, nBytes); });
        }
        // Neither counted nor stopped by the crash, like Reserve below.
        std::uint64_t GetPosition() const override { return m_inner->GetPosition(); }
        std::uint64_t GetLength() override
        {
            return m_owner.Do([&] { return m_inner->GetLength(); });
        }
        void Reserve(std::uint64_t nBytes) override { m_inner->Reserve(nBytes); }
        void Sync() override
        {
            m_owner.Do([&] { m_inner->Sync(); });
        }
        void Close() override
        {
            m_owner.Do([&] { m_inner->Close(); });
        }

    private:
        CCrashingFileSystem& m_owner;
        std::unique_ptr<CFile> m_inner;
    };

    // With m_nCrashAfter 3, the third counted call raises the flag and throws, and a fourth call
    // throws in Do without touching memory.
    void Count()
    {
        if (++m_nOperations == m_nCrashAfter) {
            m_bDown = true;
            throw CCrash();
        }
    }

    // A failed open stays null, so the conversion sees that failure just as the inner file system
    // gave it.
    std::unique_ptr<CFile> Wrap(std::unique_ptr<CFile> file)
    {
        return file ? std::make_unique<CCrashingFile>(*this, std::move(file)) : nullptr;
    }

    CMemFileSystem& m_inner;
    // The operation at which the power goes, counted from 1.
    int m_nCrashAfter;
    int m_nOperations = 0;
    // Set by Count when the crash happens; from then on Do throws at once and Remove is skipped.
    bool m_bDown = false;
};

// 3 channels of 5000 samples: the data section takes more than one write.
Bytes Recording()
{
    CWdqBuilder builder;
    builder.m_nHeaderSize = 2000;
    builder.m_nChannelByte = 3;
    builder.m_calibration = {{0.5, 2}, {2, 0}, {1, -1}};
    builder.SetAnnotations({"Left Quad", "Right Quad", "Switch"});
    builder.m_words.resize(3 * 5000);
    // Casting k * 40503 to 16 bits keeps only its low bits, giving samples that vary from word to
    // word.
    for (std::size_t k = 0; k < builder.m_words.size(); ++k)
        builder.m_words[k] = static_cast<std::uint16_t>(k * 40503u);
    const std::int32_t nComment = builder.AddComment("heel strike");
    builder.AddEventLongs({1200, 7, nComment});
    return builder.Build();
}

// Converts with the power cut after the nth operation (never with 0, nor past the last),
// and returns how many operations the conversion made; bConverted tells whether it said so.
int Convert(CMemFileSystem& memory, bool bCalibrated, int nCrashAfter, bool* pConverted = nullptr)
{
    // Declared before the job, the file system outlives it and every file it wrapped.
    CCrashingFileSystem fileSystem(memory, nCrashAfter);
    CRecordingHost host;
    host.m_records.m_bBatchMode = true;
    CConversionJob job(host, fileSystem);
    job.m_bCalibrated = bCalibrated;
    // Only CCrash is caught; any other exception leaves the test.
    try {
        job.OnOpenDocument(kSource);
    } catch (const CCrash&) {
    }
    // A run counts as converted only if its last record says so.
    if (pConverted)
        *pConverted = !host.m_records.m_records.empty() &&
                      host.m_records.m_records.back().m_strResult == kResultConverted;
    return fileSystem.Operations();
}

// Converts with no crash; the target must then exist, as it is dereferenced.
Bytes Reference(bool bCalibrated)
{
    CMemFileSystem memory;
    memory.AddFile(kSource, Recording());
    Convert(memory, bCalibrated, 0);
    return *memory.GetFile(kTarget);
}

// One way the crash treats what was not flushed: whether new names survive, and whether unflushed
// bytes are lost or cut short.
struct SCrashMode {
    bool m_bKeepNames;
    CMemFileSystem::ELoss m_eLoss;
};

TEST(Crash, AtEveryOperationTheTargetIsOldAbsentOrWholeAndNewerTellsWhichIsWhich)
{
    const SCrashMode modes[] = {
        {false, CMemFileSystem::ELoss::Lost},
        {true, CMemFileSystem::ELoss::Lost},
        {false, CMemFileSystem::ELoss::CutShort},
        {true, CMemFileSystem::ELoss::CutShort},
    };
    // Every run: 2 layouts × 2 starting states × 4 crash modes × (nOperations + 1) cut points.
    for (const bool bCalibrated : {false, true}) {
        const Bytes reference = Reference(bCalibrated);
        CMemFileSystem counting;
        counting.AddFile(kSource, Recording());
        const int nOperations = Convert(counting, bCalibrated, 0);
        // More than ten operations, so the cut falls at many different points of the conversion.
        ASSERT_GT(nOperations, 10);
        for (const bool bOldTarget : {false, true}) {
            for (const SCrashMode& mode : modes) {
                // After the last operation: the conversion is over when the power goes.
                for (int n = 1; n <= nOperations + 1; ++n) {
                    SCOPED_TRACE(testing::Message()
                                 << (bCalibrated ? "calibrated" : "default")
                                 << (bOldTarget ? ", old target" : "") << ", names "
                                 << (mode.m_bKeepNames ? "kept" : "lost") << ", bytes "
                                 << (mode.m_eLoss == CMemFileSystem::ELoss::Lost ? "lost" : "cut short")
                                 << ", power cut after operation " << n << " of " << nOperations);
                    CMemFileSystem memory;
                    memory.AddFile(kSource, Recording());
                    // The old target is newer than the recording: only its length tells it.
                    if (bOldTarget)
                        memory.AddFile(kTarget, kOldTarget);
                    bool bConverted = false;
                    Convert(memory, bCalibrated, n, &bConverted);
                    // A cut after the very last operation still throws before the result is
                    // recorded: with 20 operations, n = 20 gives no success and only n = 21
                    // converts.
                    ASSERT_EQ(bConverted, n > nOperations);
                    memory.Crash(mode.m_bKeepNames, mode.m_eLoss);

                    // A target that survived must be the new one whole, or else exactly the old
                    // one, never a mixture or a cut-short new file.
                    const std::shared_ptr<Bytes> pTarget = memory.GetFile(kTarget);
                    const bool bWhole = pTarget && *pTarget == reference;
                    ASSERT_TRUE(bWhole || !bConverted) << "converted, but lost in the crash";
                    if (pTarget && !bWhole) {
                        ASSERT_TRUE(bOldTarget) << "a target that is neither old nor whole";
                        ASSERT_EQ(*pTarget, kOldTarget) << "a target that is neither old nor whole";
                    }
                    // The check must say up to date exactly when the target is whole, so it
                    // rejects the old target even though that is newer than the recording.
                    ASSERT_EQ(IsUpToDate(memory, kSource, kTarget, bCalibrated), bWhole);
                    // A later run without a crash must produce the whole target from whatever
                    // state the cut left.
                    if (!bWhole) {
                        Convert(memory, bCalibrated, 0);
                        ASSERT_EQ(*memory.GetFile(kTarget), reference);
                    }
                }
            }
        }
    }
}

// What the up-to-date check makes of targets, by their time and length.
TEST(Crash, UpToDateNeedsATargetNotOlderThanItsSourceAndOfTheRightLength)
{
    for (const bool bCalibrated : {false, true}) {
        const Bytes reference = Reference(bCalibrated);
        // The output of the other bCalibrated setting: whole, but of the wrong layout for this
        // check.
        const Bytes other = Reference(!bCalibrated);
        // cut is two bytes short and longer one byte over, so the check must compare the exact
        // length.
        Bytes cut = reference;
        cut.resize(cut.size() - 2);
        Bytes longer = reference;
        longer.push_back(0);
        struct Case {
            const char* m_pszWhat;
            std::function<void(CMemFileSystem&)> m_make;
            bool m_bUpToDate;
        };
        const Case cases[] = {
            {"none", [](CMemFileSystem&) {}, false},
            {"whole", [&](CMemFileSystem& m) { m.AddFile(kTarget, reference); }, true},
            {"cut short", [&](CMemFileSystem& m) { m.AddFile(kTarget, cut); }, false},
            {"empty", [&](CMemFileSystem& m) { m.AddFile(kTarget, {}); }, false},
            {"too long", [&](CMemFileSystem& m) { m.AddFile(kTarget, longer); }, false},
            {"the other layout", [&](CMemFileSystem& m) { m.AddFile(kTarget, other); }, false},
            {"a folder", [](CMemFileSystem& m) { m.AddSpecial(kTarget, CMemFileSystem::EKind::Directory); },
             false},
            {"whole but older than the recording",
             [&](CMemFileSystem& m) {
                 // Adding the recording again after the target leaves the target the older of the
                 // two, as the case's name says.
                 m.AddFile(kTarget, reference);
                 m.AddFile(kSource, Recording());
             },
             false},
        };
        for (const Case& c : cases) {
            // Each case starts from a fresh memory file system holding only the recording.
            CMemFileSystem memory;
            memory.AddFile(kSource, Recording());
            c.m_make(memory);
            EXPECT_EQ(IsUpToDate(memory, kSource, kTarget, bCalibrated), c.m_bUpToDate)
                << c.m_pszWhat << (bCalibrated ? ", calibrated" : "");
        }
        CMemFileSystem memory;
        memory.AddFile(kTarget, reference);
        // With no recording, a whole target alone is not up to date.
        EXPECT_FALSE(IsUpToDate(memory, kSource, kTarget, bCalibrated)) << "no recording";
        memory.AddFile(kSource, {1, 2, 3});
        // The target is added again after the recording so that it is the newer one, leaving the
        // three-byte recording as the only reason to fail.
        memory.AddFile(kTarget, reference);
        EXPECT_FALSE(IsUpToDate(memory, kSource, kTarget, bCalibrated)) << "a damaged recording";
    }
}

} // namespace
} // namespace tarvek::test
