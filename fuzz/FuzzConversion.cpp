// libFuzzer target: any bytes, taken as a WDQ file, go through the whole conversion job in
// memory. A run that succeeds must give a C3D file that an independent reader accepts and
// that agrees with the source; every run is then repeated with one operation of the file
// layer failing, and must fail cleanly. The library's own reader must read the same file
// alike. Anything else aborts, and libFuzzer keeps the input.

#include "c3d/CC3dReader.h"
#include "engine/CConversionJob.h"
#include "engine/CMemFileSystem.h"
#include "tests/support/CC3dReader.h"
#include "tests/support/CFaultFileSystem.h"
#include "tests/support/CRecordingHost.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace tarvek;
using namespace tarvek::test;

namespace {

using Bytes = std::vector<std::uint8_t>;
using EOp = CFaultFileSystem::EOp;

const std::string kSource = "/data/trial.wdq";
const std::string kTarget = "/data/trial.c3d";
const Bytes kOldTarget = {'o', 'l', 'd'};

// Aborts so that libFuzzer reports a crash and keeps the input. The text on stderr names the
// property that did not hold.
void Require(bool bHolds, const std::string& strWhat)
{
    if (bHolds)
        return;
    std::fprintf(stderr, "broken: %s\n", strWhat.c_str());
    std::abort();
}

// Runs one whole conversion in its constructor. m_faults is declared after m_memory so that the
// memory it wraps is built first. The job exists only inside the constructor, so a finished SRun
// holds just the host's records, the files and the returned result.
struct SRun {
    CRecordingHost m_host;
    CMemFileSystem m_memory;
    CFaultFileSystem m_faults{m_memory};
    bool m_bResult = false;

    SRun(const Bytes& source, bool bBatchMode, bool bCalibrated, EOp eFailOp, int nFailAt)
    {
        // The old target is placed before the run so that CheckCommon can tell whether a failed
        // conversion left it untouched.
        m_memory.AddFile(kSource, source);
        m_memory.AddFile(kTarget, kOldTarget);
        m_host.m_records.m_bBatchMode = bBatchMode;
        // The clean run passes EOp::Count, one past the last operation, with 0. The faulty run
        // passes a real operation and a 1-based occurrence.
        m_faults.FailAt(eFailOp, nFailAt);
        CConversionJob job(m_host, m_faults);
        // Set before OnOpenDocument, because the whole conversion runs inside that call.
        job.m_bCalibrated = bCalibrated;
        m_bResult = job.OnOpenDocument(kSource);
    }

    // at(0) throws if no record exists, so CheckCommon requires exactly one record before any call
    // of Result.
    const std::string& Result() const { return m_host.m_records.m_records.at(0).m_strResult; }
};

// Little-endian: bytes 0x34, 0x12 at n give 0x1234. The caller must keep n + 1 inside the vector.
std::uint16_t U16(const Bytes& bytes, std::size_t n)
{
    return static_cast<std::uint16_t>(bytes[n] | (bytes[n + 1] << 8));
}

// What every conversion leaves, whatever its outcome. A folder that could not be flushed
// after the rename holds the new target.
void CheckCommon(const SRun& run, const Bytes& source, bool bReplaced = false)
{
    const auto& records = run.m_host.m_records.m_records;
    // Every later use of Result reads record 0, which this check guarantees.
    Require(records.size() == 1, "one record per conversion");
    Require(records[0].m_strSource == kSource && records[0].m_strTarget == kTarget, "record paths");
    Require(run.m_host.m_nWaitDepth == 0, "wait cursor ended");
    Require(*run.m_memory.GetFile(kSource) == source, "source unchanged");
    // The expected list puts the target before the source, so any temporary file left by the job
    // breaks the equality.
    Require(run.m_memory.List() == std::vector<std::string>{kTarget, kSource}, "no other file left");
    if (run.Result() != kResultConverted) {
        Require(!run.m_bResult, "a failure returns false");
        // bReplaced lets a sync failure after the rename keep the new target instead of
        // kOldTarget.
        Require(bReplaced || *run.m_memory.GetFile(kTarget) == kOldTarget, "a failure leaves the old target");
        Require(!run.m_host.m_messages.empty(), "a failure is told");
    }
}

std::int16_t Decode(std::uint16_t nWord)
{
    // Takes the word as signed and shifts right by two, dropping the low two bits: 148 (37 << 2)
    // gives 37, and 0xFFFC gives -4 >> 2 = -1.
    return static_cast<std::int16_t>(static_cast<std::int16_t>(nWord) >> 2);
}

// Bytes past the end of the source read as zero, as the converter reads them.
std::uint64_t SourceBits(const Bytes& source, std::size_t nOffset, std::size_t nBytes)
{
    // Little-endian assembly of up to eight bytes; with nBytes 2 and bytes 0x02, 0x00 the result
    // is 2.
    std::uint64_t nBits = 0;
    for (std::size_t i = 0; i < nBytes; ++i)
        if (nOffset + i < source.size())
            nBits |= static_cast<std::uint64_t>(source[nOffset + i]) << (8 * i);
    return nBits;
}

double SourceDouble(const Bytes& source, std::size_t nOffset)
{
    const std::uint64_t nBits = SourceBits(source, nOffset, 8);
    // memcpy reinterprets the eight bytes as a double without breaking aliasing rules.
    double f;
    std::memcpy(&f, &nBits, sizeof f);
    return f;
}

// m x counts + b rounded to the nearest float; beyond the float range, infinities.
float Calibrated(const Bytes& source, int nChannel, std::uint16_t nWord, bool bHiRes)
{
    // Each channel has a 36-byte block starting at offset 110. Scale is at +8 and offset at +16,
    // so channel 1's scale is read at 154.
    const double fScale = SourceDouble(source, 110 + 36 * static_cast<std::size_t>(nChannel) + 8);
    const double fOffset = SourceDouble(source, 110 + 36 * static_cast<std::size_t>(nChannel) + 16);
    // In high resolution the full signed word is divided by 4 and keeps quarter counts: 0xFFFE
    // gives -0.5. Otherwise Decode truncates toward minus infinity: 0xFFFE gives -1.
    const double fCounts = bHiRes ? static_cast<std::int16_t>(nWord) / 4.0 : Decode(nWord);
    const double fValue = fScale * fCounts + fOffset;
    // Finite values beyond the largest float are sent to infinity explicitly, because casting an
    // out-of-range double to float is undefined in C++. NaN and infinities pass through the cast
    // unchanged.
    if (std::isfinite(fValue) && std::fabs(fValue) > 3.4028234663852886e38)
        return fValue > 0 ? HUGE_VALF : -HUGE_VALF;
    return static_cast<float>(fValue);
}

bool SameFloat(float fFirst, float fSecond)
{
    // NaN never equals itself, so two NaNs count as the same. +0 and -0 also match here, unlike
    // the memcmp checks used elsewhere.
    return fFirst == fSecond || (std::isnan(fFirst) && std::isnan(fSecond));
}

// The calibrated layout: identity calibration in the parameters, m x counts + b in the
// frames for the nRecorded values of the recording and NaN after them, and events inside.
void CheckCalibrated(const tarvek::test::CC3dReader& c3d, const Bytes& source, int nChannels,
                     std::size_t nValues, std::size_t nRecorded)
{
    // Header size comes from the 16-bit word at offset 6; sample words start right after it.
    const std::uint16_t nHeaderSize = U16(source, 6);
    Require(c3d.Float("POINT", "SCALE") == -1.0f && c3d.Float("ANALOG", "GEN_SCALE") == 1.0f,
            "float storage told by the parameters");
    // Bit 1 of the word at offset 100 selects high resolution. SourceBits reads a short file as
    // zero, which means 14 bits.
    const bool bHiRes = (SourceBits(source, 100, 2) & 2) != 0;
    Require(c3d.Int16("ANALOG", "BITS") == (bHiRes ? 16 : 14), "BITS");
    for (int c = 0; c < nChannels; ++c)
        Require(c3d.Float("ANALOG", "SCALE", static_cast<std::size_t>(c)) == 1.0f &&
                    c3d.Int16("ANALOG", "OFFSET", static_cast<std::size_t>(c)) == 0,
                "identity calibration");
    // Values interleave channel by channel, so value k belongs to channel k % nChannels and comes
    // from the word at nHeaderSize + 2k.
    for (std::size_t k = 0; k < nRecorded; ++k)
        if (!SameFloat(c3d.FloatValue(0, k),
                       Calibrated(source, static_cast<int>(k % static_cast<std::size_t>(nChannels)),
                                  U16(source, nHeaderSize + 2 * k), bHiRes)))
            Require(false, "value " + std::to_string(k) + " as calibrated");
    for (std::size_t k = nRecorded; k < nValues; ++k)
        Require(std::isnan(c3d.FloatValue(0, k)), "NaN after the recording's last instant");
    // Fewer than four groups means no EVENT group. CheckConverted has already required that a
    // fourth group be EVENT.
    if (c3d.m_groups.size() < 4)
        return;
    const std::size_t nEvents = static_cast<std::size_t>(c3d.Int16("EVENT", "USED"));
    // The upper bound of 255 matches TIMES' second dimension, which is held in one byte.
    Require(nEvents >= 1 && nEvents <= 255, "EVENT USED");
    Require(c3d.Strings("EVENT", "LABELS").size() == nEvents &&
                c3d.Find("EVENT", "TIMES")->m_dims ==
                    std::vector<std::uint8_t>{2, static_cast<std::uint8_t>(nEvents)},
            "one label and one time per event");
    // Duration in seconds is frames times samples per frame over the analog rate: 10 frames × 5 /
    // 500 gives 0.1 s.
    const double fLength =
        static_cast<double>(c3d.Word(5)) * c3d.Word(10) / static_cast<double>(c3d.Float("ANALOG", "RATE"));
    for (std::size_t i = 0; i < nEvents; ++i) {
        // Each event's time is a pair: 60 × the first value plus the second, so (1, 2.5) is 62.5
        // s. The 1e-6 slack absorbs float rounding at the end.
        const double fTime =
            60.0 * c3d.Float("EVENT", "TIMES", 2 * i) + c3d.Float("EVENT", "TIMES", 2 * i + 1);
        Require(fTime >= 0 && fTime < fLength * (1 + 1e-6), "events inside the frames");
    }
}

void CheckConverted(const SRun& run, const Bytes& source, bool bCalibrated)
{
    Require(run.m_host.m_messages.empty(), "no message box for a conversion");
    // In batch mode the open must report success; interactively it must report false.
    Require(run.m_bResult == run.m_host.m_records.m_bBatchMode, "result follows the batch mode");
    // Exactly one of UpdateAllViews and ExitInstance follows a conversion.
    Require(run.m_host.m_nUpdates + run.m_host.m_nExitInstance == 1, "views refreshed or run ended");

    const test::CC3dReader c3d(*run.m_memory.GetFile(kTarget));
    Require(c3d.m_strError.empty(), "readable target: " + c3d.m_strError);
    const bool bEvents = c3d.m_groups.size() == 4;
    if (bEvents)
        Require(bCalibrated && c3d.m_groups.back() == "EVENT", "events only in the calibrated layout");
    else
        Require(c3d.m_groups == std::vector<std::string>{"ANALOG", "POINT", "EMG"}, "the three groups");
    // 14 parameters, or 15 in the calibrated layout, plus seven when the EVENT group is present.
    Require(c3d.m_params.size() == (bCalibrated ? 15u : 14u) + (bEvents ? 7u : 0u),
            "thirteen parameters, the layout's own, and Data_Start");

    const std::uint16_t nHeaderSize = U16(source, 6);
    // With a 1156-byte header only the low five bits of byte 0 count: 0x23 gives 3 channels there,
    // and 35 otherwise.
    const int nChannels = nHeaderSize == 1156 ? (source[0] & 0x1F) : source[0];
    const int nPerFrame = c3d.Word(10);
    const std::uint16_t nFrames = c3d.Word(5);
    // A header scale of -1 marks float storage in the calibrated layout; 1 marks integers.
    Require(c3d.Word(2) == 0 && c3d.Word(4) == 1 && c3d.HeaderFloat(7) == (bCalibrated ? -1.0f : 1.0f),
            "fixed header words");
    Require(nPerFrame >= 1 && nPerFrame <= 32767, "samples per frame in range");
    // Word(3) is 16-bit while the product is an int, so a wrap such as 64 × 1024 = 65536 stored as
    // 0 fails here.
    Require(c3d.Word(3) == nChannels * nPerFrame, "values per frame without wrap");
    Require(c3d.Int16("ANALOG", "USED") == nChannels, "ANALOG USED");
    Require(static_cast<int>(c3d.Strings("ANALOG", "LABELS").size()) == nChannels, "one label per channel");
    Require(c3d.Find("ANALOG", "DESCRIPTIONS")->m_dims.at(0) <= 255, "descriptions width");
    Require(c3d.Find("POINT", "Data_Start") && c3d.Int16("POINT", "Data_Start") == c3d.Word(9),
            "Data_Start gives the data start block");

    // The frame rate lets a reader recover the samples per frame by truncation.
    const float fFrameRate = c3d.HeaderFloat(11);
    const float fRate = c3d.Float("ANALOG", "RATE");
    Require(std::isfinite(fFrameRate) && fFrameRate > 0 && c3d.Float("POINT", "RATE") == fFrameRate,
            "frame rate in the header and POINT RATE");
    Require(std::isfinite(fRate) && fRate > 0 && fRate < 1638400.0f, "sample rate");
    const double fQuotient = static_cast<double>(fRate) / static_cast<double>(fFrameRate);
    // Truncating the quotient must give the samples per frame exactly. With 1000 and 100 this is
    // 10, and a quotient just below an integer would lose one.
    Require(static_cast<int>(fQuotient) == nPerFrame, "ANALOG RATE / POINT RATE gives samples per frame");

    // The recording's instants: as many as the header gives and the file holds whole.
    const auto nChannelCount = static_cast<std::uint64_t>(nChannels);
    // Whole instants after the header, each 2 bytes per channel. 1003 data bytes with 2 channels
    // hold 250 instants.
    const std::uint64_t nHeld =
        source.size() > nHeaderSize ? (source.size() - nHeaderSize) / (2 * nChannelCount) : 0;
    // The 32-bit value at offset 8 is a byte count: 8000 bytes over 2 channels gives 2000
    // instants, then capped by what the file holds.
    const std::uint64_t nInstants =
        std::min<std::uint64_t>(SourceBits(source, 8, 4) / nChannelCount / 2, nHeld);
    // The data section is the source's words, decoded or calibrated: in the default layout
    // cut to whole frames, in the calibrated one every instant, the last frame filled.
    const std::size_t nValues = static_cast<std::size_t>(c3d.Word(3)) * nFrames;
    const auto nPerFrameInstants = static_cast<std::uint64_t>(nPerFrame);
    // With 10 per frame, 1505 instants give 150 frames in the default layout and 151 in the
    // calibrated one.
    Require(nFrames == (bCalibrated ? (nInstants + nPerFrameInstants - 1) / nPerFrameInstants
                                    : nInstants / nPerFrameInstants),
            "frames of the recording's instants");
    // Values backed by source words; the rest of a calibrated last frame is expected to be NaN.
    const std::size_t nRecorded =
        std::min<std::size_t>(nValues, static_cast<std::size_t>(nInstants) * nChannels);
    Require(nHeaderSize + 2 * nRecorded <= source.size(), "frames only from samples the file holds");
    if (!bCalibrated) {
        // In the default layout every value, up to the cut to whole frames, must equal its decoded
        // source word.
        for (std::size_t k = 0; k < nValues; ++k)
            if (c3d.Value(0, k) != Decode(U16(source, nHeaderSize + 2 * k)))
                Require(false, "sample " + std::to_string(k) + " as decoded");
    } else {
        CheckCalibrated(c3d, source, nChannels, nValues, nRecorded);
    }

    // The library's reader, which the channel pane shows, sees the same channels and
    // samples, calibrated by the parameters the independent reader found.
    CMemFileSystem memory;
    // The target is copied into a separate file system so that the library reads only the produced
    // bytes.
    memory.AddFile(kTarget, *run.m_memory.GetFile(kTarget));
    const std::unique_ptr<CFile> pTarget = memory.OpenRead(kTarget);
    tarvek::CC3dReader library(*pTarget);
    Require(library.Open().empty(), "the library reads the target");
    Require(library.GetWarnings().empty(), "the library finds no fault in the target");
    Require(static_cast<int>(library.GetChannels().size()) == nChannels, "the library's channels");
    Require(library.GetInstants() == static_cast<std::uint64_t>(nFrames) * nPerFrame,
            "the library's samples");
    // Expected library values are (stored - OFFSET) × SCALE, with both taken from the independent
    // reader per channel.
    std::vector<float> offsets, scales;
    for (std::size_t c = 0; c < static_cast<std::size_t>(nChannels); ++c) {
        offsets.push_back(c3d.Int16("ANALOG", "OFFSET", c));
        scales.push_back(c3d.Float("ANALOG", "SCALE", c));
    }
    std::size_t k = 0;
    // k runs across callback calls, so each chunk continues the value index where the previous one
    // ended.
    const std::string strError = library.ReadAll([&](const CC3dFrames& frames) {
        const float* pValues = frames.m_values.data();
        for (std::size_t i = 0; i < frames.GetInstants() * static_cast<std::size_t>(nChannels); ++i, ++k) {
            const std::size_t c = k % static_cast<std::size_t>(nChannels);
            const float fStored = bCalibrated ? c3d.FloatValue(0, k) : static_cast<float>(c3d.Value(0, k));
            const float fExpected = (fStored - offsets[c]) * scales[c];
            // Stored values are compared by bits, so the sign of zero must match too; calibrated
            // values only need to agree on being NaN.
            if (std::memcmp(&frames.m_stored[i], &fStored, sizeof fStored) != 0)
                Require(false, "value " + std::to_string(k) + " as stored, by the library");
            if (std::memcmp(&pValues[i], &fExpected, sizeof fExpected) != 0 &&
                !(std::isnan(pValues[i]) && std::isnan(fExpected)))
                Require(false, "value " + std::to_string(k) + " calibrated by the library");
        }
        return true;
    });
    // k equal to nValues shows that the callback saw each value exactly once.
    Require(strError.empty() && k == nValues, "the library reads every value");
}

void CheckFault(const SRun& run, const SRun& clean, EOp eOp)
{
    // Expected: the tail of messages is fixed by the failed operation, and everything before it
    // must repeat the clean run's messages.
    const std::vector<std::string> messages = run.m_host.MessageTexts();
    const std::vector<std::string> cleanMessages = clean.m_host.MessageTexts();
    std::vector<std::string> tail;
    switch (eOp) {
    case EOp::Open:
        Require(run.Result() == kResultCouldNotOpen, "open failure record");
        tail = {"Could not open file " + kSource};
        break;
    // A read failure gives its own message with the fault's reason, followed by the same open
    // message as an open failure.
    case EOp::Read:
        Require(run.Result() == kResultCouldNotOpen, "read failure record");
        tail = {"Could not read file " + kSource + ": " + CFaultFileSystem::kReadReason,
                "Could not open file " + kSource};
        break;
    case EOp::CreateTemp:
        Require(run.Result() == kResultCouldNotConvert, "create failure record");
        tail = {"Could not open file to write", kResultCouldNotConvert};
        break;
    // Every other operation fails while writing the target. The reason shown is Write's,
    // Replace's, or otherwise the sync reason.
    default:
        Require(run.Result() == kResultCouldNotConvert, "write failure record");
        tail = {"Could not write file " + kTarget + ": " +
                    (eOp == EOp::Write     ? CFaultFileSystem::kWriteReason
                     : eOp == EOp::Replace ? CFaultFileSystem::kReplaceReason
                                           : CFaultFileSystem::kSyncReason),
                kResultCouldNotConvert};
        break;
    }
    Require(messages.size() >= tail.size(), "failure messages");
    // Messages that came before the failure messages.
    const std::size_t nBefore = messages.size() - tail.size();
    Require(std::vector<std::string>(messages.begin() + static_cast<std::ptrdiff_t>(nBefore),
                                     messages.end()) == tail,
            "failure messages in order");
    Require(nBefore <= cleanMessages.size() &&
                std::equal(messages.begin(), messages.begin() + static_cast<std::ptrdiff_t>(nBefore),
                           cleanMessages.begin()),
            "messages before the fault as without it");
}

std::uint64_t Hash(const std::uint8_t* pData, std::size_t nSize)
{
    // 64-bit FNV-1a. It derives every choice from the input, so a kept input replays the same
    // runs.
    std::uint64_t h = 14695981039346656037ull;
    for (std::size_t i = 0; i < nSize; ++i)
        h = (h ^ pData[i]) * 1099511628211ull;
    return h;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    const Bytes source(pData, pData + nSize);
    const std::uint64_t nHash = Hash(pData, nSize);

    // Bit 0 picks batch mode for the clean run, bit 1 the layout, and the bits above pick the
    // fault.
    const bool bCalibrated = (nHash & 2) != 0;
    const SRun clean(source, (nHash & 1) != 0, bCalibrated, EOp::Count, 0);
    CheckCommon(clean, source);
    if (clean.Result() == kResultConverted)
        CheckConverted(clean, source, bCalibrated);
    else
        Require(clean.Result() == kResultCouldNotOpen || clean.Result() == kResultCouldNotConvert,
                "a known result");

    // Fail one of the operations the clean run made, chosen by the input.
    int nTotal = 0;
    // The clean run counted each operation it made; nTotal is their sum.
    for (int i = 0; i < static_cast<int>(EOp::Count); ++i)
        nTotal += clean.m_faults.Count(static_cast<EOp>(i));
    // Walks the operations, subtracting counts. With Open 1 and Read 3, nPick 2 skips Open to
    // leave 1, and stops at Read, whose second occurrence (nPick + 1) fails.
    int nPick = static_cast<int>((nHash >> 2) % static_cast<std::uint64_t>(nTotal));
    int nOp = 0;
    while (nPick >= clean.m_faults.Count(static_cast<EOp>(nOp)))
        nPick -= clean.m_faults.Count(static_cast<EOp>(nOp++));
    const auto eOp = static_cast<EOp>(nOp);
    // The faulty run is always in batch mode, whatever the clean run used.
    const SRun faulty(source, true, bCalibrated, eOp, nPick + 1);
    // If the chosen occurrence was never reached, the two runs did not make the same operations.
    Require(faulty.m_faults.HasFailed(), "the fault was reached");
    // Only a folder sync failure may come after the rename, so only it may leave the new target.
    CheckCommon(faulty, source, eOp == EOp::SyncFolder);
    CheckFault(faulty, clean, eOp);
    return 0;
}
