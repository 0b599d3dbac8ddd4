#include "engine/CCod.h"
#include "wdq/CSampleCalibrator.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace tarvek {

namespace {
constexpr std::size_t kCalibratedPieceWords = kCalibratedPieceBytes / 4;
} // namespace

// A frame lists every channel for its first instant, then every channel for the next:
// exactly the order of the WDQ sample words. So the data section is the source's words,
// decoded or calibrated, cut to the whole frames (in the calibrated layout, the last frame
// filled with NaN), and it streams through one chunk buffer.
void CCod::WriteAnalogData(COutStream& target)
{
    const std::uint64_t nWords = GetWrittenInstants() * static_cast<std::uint64_t>(m_nChannels);
    const std::uint64_t nValueBytes = m_bCalibrated ? 4 : 2;
    const std::uint64_t nTotal = nValueBytes * nWords;
    const std::uint64_t nPadding = 4 * GetPaddedInstants() * static_cast<std::uint64_t>(m_nChannels);
    std::optional<CSampleCalibrator> calibrator;
    if (m_bCalibrated)
        calibrator.emplace(m_channelInfo, m_bHiRes);
    // Writes that end on chunk boundaries of the target fill whole pages of the system's
    // cache, which copies them measurably faster than pages begun by halves.
    const std::uint64_t nOutChunk = nValueBytes / 2 * kSampleChunkBytes;

    std::uint64_t nDone = 0;
    std::uint64_t nPosition = 512 * static_cast<std::uint64_t>(m_nDataStart - 1);
    target.Reserve(nPosition + nTotal + nPadding);
    target.Seek(nPosition);
    m_srcFile->Seek(m_nHeaderSize);
    for (;;) {
        if (m_pProgress && !m_pProgress->OnProgress(nDone, nTotal))
            throw CConversionCancelled();
        if (nDone == nTotal)
            break;
        const std::uint64_t nToBoundary = nOutChunk - nPosition % nOutChunk;
        const std::uint64_t nOut = nTotal - nDone < nToBoundary ? nTotal - nDone : nToBoundary;
        const auto nIn = static_cast<std::size_t>(nOut / nValueBytes * 2);
        // The size was checked when the source was read; less now means it was cut meanwhile.
        if (m_srcFile->ReadZeroFilled(m_sampleBuffer.get(), nIn) != nIn)
            throw CFileException(CFileException::EKind::Read, "The file became shorter while it was read");
        if (calibrator) {
            // A whole chunk of values would have left the cache before its write.
            for (std::size_t nWord = 0; nWord < nIn / 2; nWord += kCalibratedPieceWords) {
                const std::size_t nWords = std::min(kCalibratedPieceWords, nIn / 2 - nWord);
                calibrator->Convert(m_sampleBuffer.get() + 2 * nWord, nWords, nDone / nValueBytes + nWord,
                                    m_valueBuffer.get());
                target.WriteBytes(m_valueBuffer.get(), 4 * nWords);
            }
        } else {
            DecodeSampleWords(m_sampleBuffer.get(), nIn / 2);
            target.WriteBytes(m_sampleBuffer.get(), nIn);
        }
        nDone += nOut;
        nPosition += nOut;
    }
    if (nPadding > 0)
        WritePadding(target, nPadding);
}

void CCod::WritePadding(COutStream& target, std::uint64_t nBytes)
{
    const std::size_t nPiece =
        static_cast<std::size_t>(std::min<std::uint64_t>(nBytes, kCalibratedPieceBytes));
    for (std::size_t i = 0; i < nPiece; i += 4)
        PutFloat(m_valueBuffer.get() + i, std::numeric_limits<float>::quiet_NaN());
    for (std::uint64_t nDone = 0; nDone < nBytes; nDone += nPiece)
        target.WriteBytes(m_valueBuffer.get(),
                          static_cast<std::size_t>(std::min<std::uint64_t>(nPiece, nBytes - nDone)));
}

} // namespace tarvek
