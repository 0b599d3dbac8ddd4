#include "engine/CCod.h"
#include "engine/PathParts.h"

#include <cmath>
#include <cstdlib>
#include <new>

namespace tarvek {

namespace {

// Above this many samples per channel the frame size follows the sample count alone.
constexpr std::uint32_t kLargeRecording = 0x50000;
constexpr std::uint32_t kMaxFrames = 65535;

// Takes bytes and keeps only how far they went: the length of a file without its bytes.
class CMeasuringFile : public CFile {
public:
    void Seek(std::uint64_t nPosition) override { m_nPosition = nPosition; }
    std::size_t Read(void*, std::size_t) override { return 0; }
    void Write(const void*, std::size_t nBytes) override
    {
        m_nPosition += nBytes;
        m_nLength = m_nPosition > m_nLength ? m_nPosition : m_nLength;
    }
    std::uint64_t GetPosition() const override { return m_nPosition; }
    std::uint64_t GetLength() override { return m_nLength; }
    void Sync() override {}
    void Close() override {}

private:
    std::uint64_t m_nPosition = 0;
    std::uint64_t m_nLength = 0;
};

std::int64_t LargeRecordingSamplesPerFrame(std::uint32_t nSamples)
{
    return static_cast<std::int64_t>(nSamples / 32000 + 1);
}

} // namespace

CCod::CCod(CMessageSink& sink, CFileSystem& fileSystem) : m_sink(sink), m_fileSystem(fileSystem) {}

bool CCod::Fail(const char* pszMessage, EMessageIcon eIcon)
{
    m_sink.ShowMessage(pszMessage, eIcon);
    return false;
}

bool CCod::Open()
{
    m_srcFile = m_fileSystem.OpenRead(m_strSourcePath);
    if (!m_srcFile)
        return false;
    // The source stays open on success: WriteC3D streams its samples.
    const bool bRead = ReadSource();
    if (!bRead)
        m_srcFile.reset();
    return bRead;
}

bool CCod::ReadSource()
{
    ReadHeaderSize();
    bool bHeader;
    if (!m_bExtendedHeader)
        bHeader = ReadLegacyHeader();
    else if (m_nHeaderSize > 5296)
        bHeader = ReadLargeHeader();
    else
        bHeader = ReadStandardHeader();
    if (!bHeader || !CheckSampleRate() || !ReadFormatFlags())
        return false;
    ReadAnnotations();
    FitSamplesToFile();
    if (!ChooseSamplesPerFrame())
        return false;

    m_nNextParam = 0;
    ChooseFrameRate();
    ReadChannelEntries();
    ReadEvents();
    CreateGroups();
    m_params.clear();
    m_params.resize(10);
    BuildParameters();
    if (m_bCalibrated)
        ApplyCalibratedLayout();
    if (!AllocateSampleBuffer()) {
        FreeAll();
        return false;
    }
    if (!m_bCalibrated) {
        ApplyCalibration();
        WarnOfWhatTheLayoutDrops();
    }
    return true;
}

bool CCod::CheckSampleRate()
{
    // Beyond these, samples per frame cannot be formed in 16 bits. A positive rate too
    // small for a float is zero once stored, and would give the target a rate of zero.
    if (m_fSampleRate <= 0.0f || std::isinf(m_fSampleRate) || m_fSampleRate >= 1638400.0f)
        return Fail(kMsgSamplingRate, EMessageIcon::Error);
    return true;
}

bool CCod::ChooseSamplesPerFrame()
{
    if (!ChooseDefaultSamplesPerFrame())
        return false;
    if (m_bCalibrated)
        ChooseWholeFrames();
    return true;
}

bool CCod::ChooseDefaultSamplesPerFrame()
{
    const std::uint32_t n = m_nSamples;
    std::int64_t nPerFrame;
    if (n > kLargeRecording) {
        nPerFrame = LargeRecordingSamplesPerFrame(n);
    } else {
        // The rate is finite, positive and below 1638400 here, so the product fits.
        auto nValue = static_cast<std::int16_t>(
            static_cast<std::int32_t>(std::floor(static_cast<double>(m_fSampleRate) * 0.02)));
        if (nValue <= 0)
            nValue = 1;
        while (nValue > 10 && nValue % 10 != 0)
            --nValue;
        nPerFrame = nValue;
        // The header's frame count is 16 bits wide.
        if (n / static_cast<std::uint32_t>(nPerFrame) > kMaxFrames)
            nPerFrame = LargeRecordingSamplesPerFrame(n);
    }
    if (nPerFrame > 32767 || m_nChannels * nPerFrame > 65535)
        return Fail(kMsgTooLarge, EMessageIcon::Error);
    m_nSamplesPerFrame = static_cast<std::int16_t>(nPerFrame);
    return true;
}

// Readers take every value of every frame, so the calibrated layout ends on a whole frame
// too: the frame size nearest the default's that divides the recording, within half and
// twice the default's so that the frame rate stays near the usual one, and within the
// header's counts (frames too: a count past 65535 lives in parameters that readers take in
// different ways). Where none does, the last frame is filled with NaN, which is no measured
// value and which every reader reads as what it is.
void CCod::ChooseWholeFrames()
{
    const std::uint32_t n = m_nSamples;
    const std::int64_t nDefault = m_nSamplesPerFrame;
    if (n % static_cast<std::uint32_t>(nDefault) == 0)
        return;
    std::int64_t nBest = 0;
    for (std::int64_t nSize = (nDefault + 1) / 2; nSize <= 2 * nDefault; ++nSize) {
        if (n % static_cast<std::uint32_t>(nSize) != 0 || nSize > 32767 || m_nChannels * nSize > 65535 ||
            n / static_cast<std::uint32_t>(nSize) > kMaxFrames)
            continue;
        // The nearest; of two as near, the smaller, whose frame rate is the higher.
        if (nBest == 0 || std::abs(nSize - nDefault) < std::abs(nBest - nDefault))
            nBest = nSize;
    }
    if (nBest != 0) {
        m_nSamplesPerFrame = static_cast<std::int16_t>(nBest);
        return;
    }
    // The last frame, in part, must still be counted in 16 bits. The length rule's frame
    // size gives fewer than 32000 frames, and fits wherever the default's did.
    const std::uint64_t nFrames =
        (n + static_cast<std::uint64_t>(nDefault) - 1) / static_cast<std::uint64_t>(nDefault);
    if (nFrames > kMaxFrames)
        m_nSamplesPerFrame = static_cast<std::int16_t>(LargeRecordingSamplesPerFrame(n));
}

void CCod::ChooseFrameRate()
{
    // The float nearest r / spf, unless readers that recover spf as r / frame rate would
    // then see a quotient just below spf and truncate it: then the float below it.
    m_fFrameRate = m_fSampleRate / static_cast<float>(m_nSamplesPerFrame);
    if (m_fFrameRate > 0 && static_cast<double>(m_fSampleRate) / static_cast<double>(m_fFrameRate) <
                                static_cast<double>(m_nSamplesPerFrame))
        m_fFrameRate = std::nextafter(m_fFrameRate, 0.0f);
}

std::uint32_t CCod::GetFrameCount() const
{
    const auto nPerFrame = static_cast<std::uint32_t>(m_nSamplesPerFrame);
    return m_nSamples / nPerFrame + (m_bCalibrated && m_nSamples % nPerFrame != 0 ? 1 : 0);
}

std::uint64_t CCod::GetWrittenInstants() const
{
    const std::uint64_t nFramed =
        static_cast<std::uint64_t>(GetFrameCount()) * static_cast<std::uint64_t>(m_nSamplesPerFrame);
    return nFramed < m_nSamples ? nFramed : m_nSamples;
}

std::uint64_t CCod::GetLeftOutInstants() const
{
    return m_nSamples - GetWrittenInstants();
}

std::uint64_t CCod::GetPaddedInstants() const
{
    return static_cast<std::uint64_t>(GetFrameCount()) * static_cast<std::uint64_t>(m_nSamplesPerFrame) -
           GetWrittenInstants();
}

std::uint64_t CCod::GetTargetLength()
{
    CMeasuringFile file;
    COutStream stream(file);
    WriteHeader(stream);
    WriteParameters(stream);
    const std::uint64_t nValueBytes = m_bCalibrated ? 4 : 2;
    return 512 * static_cast<std::uint64_t>(m_nDataStart - 1) +
           nValueBytes * (GetWrittenInstants() + GetPaddedInstants()) *
               static_cast<std::uint64_t>(m_nChannels);
}

bool CCod::AllocateSampleBuffer()
{
    if (m_nSamples == 0)
        return Fail(kMsgNoSamples, EMessageIcon::Error);
    try {
        // Not zeroed: every chunk is read into them before it is written out.
        m_sampleBuffer = std::make_unique_for_overwrite<std::uint8_t[]>(kSampleChunkBytes);
        if (m_bCalibrated)
            m_valueBuffer = std::make_unique_for_overwrite<std::uint8_t[]>(kCalibratedPieceBytes);
    } catch (const std::bad_alloc&) {
        return Fail(kMsgNoMemory, EMessageIcon::Information);
    }
    m_bBuffersAllocated = true;
    return true;
}

bool CCod::WriteC3D(const std::string& strTarget)
{
    std::string strTemp;
    std::unique_ptr<CFile> target = m_fileSystem.CreateTemp(strTarget, strTemp);
    if (!target)
        return Fail(kMsgCannotWrite, EMessageIcon::Warning);
    // The target appears only once complete; any failure leaves no trace of this run. Its
    // bytes reach the storage before the rename, and the rename after it, so that a crash
    // or a power cut at any moment leaves the old target or the new one, whole.
    try {
        COutStream stream(*target);
        if (!WriteHeader(stream)) {
            target.reset();
            m_fileSystem.Remove(strTemp);
            return false;
        }
        WriteParameters(stream);
        WriteAnalogData(stream);
        stream.Flush();
        m_srcFile.reset();
        m_sampleBuffer.reset();
        m_valueBuffer.reset();
        if (m_pProgress)
            m_pProgress->OnFlushing();
        target->Sync();
        target->Close();
        m_fileSystem.Replace(strTemp, strTarget);
    } catch (...) {
        target.reset();
        m_fileSystem.Remove(strTemp);
        throw;
    }
    m_fileSystem.SyncFolder(FolderOf(strTarget));
    return true;
}

void CCod::FreeAll()
{
    m_sampleBuffer.reset();
    m_valueBuffer.reset();
    m_bBuffersAllocated = false;
    m_srcFile.reset();
    while (!m_groups.empty())
        m_groups.pop_back();
    while (!m_params.empty())
        m_params.pop_back();
}

} // namespace tarvek
