/*
 * Reads a recording's calibrated values in chunks from any instant on. Each Read seeks the source
 * file to the 16-bit words of the next instant (channels interleaved after the header), converts
 * them through the sample calibrator into floats in the caller's buffer, and moves the position
 * on. Seek only sets where the next Read starts, and reads past the end return 0.
 */
#include "merge/CRecordingValues.h"

#include "engine/CByteStream.h"

#include <algorithm>
#include <bit>

namespace tarvek {

// The word buffer holds 2 bytes for each channel of kMaxInstantsPerRead instants; it is left unset
// because each Read fills the part it converts.
CRecordingValues::CRecordingValues(CCod& cod)
    : m_cod(cod), m_calibrator(cod.m_channelInfo, cod.m_bHiRes),
      m_nChannels(static_cast<std::size_t>(cod.m_nChannels)), m_nInstants(cod.m_nSamples),
      m_words(std::make_unique_for_overwrite<std::uint8_t[]>(2 * kMaxInstantsPerRead * m_nChannels))
{
}

std::size_t CRecordingValues::Read(float* pValues, std::size_t nInstants)
{
    // A position at or beyond the end leaves nothing, so Read returns 0 and the caller sees the
    // end of the values.
    const std::uint64_t nLeft = m_nNext < m_nInstants ? m_nInstants - m_nNext : 0;
    const auto nRead =
        static_cast<std::size_t>(std::min<std::uint64_t>({nInstants, kMaxInstantsPerRead, nLeft}));
    if (nRead == 0)
        return 0;
    const std::size_t nWords = nRead * m_nChannels;
    // Byte position is the header plus 2 bytes per word: with 8 channels, instant 100 starts at
    // word 800, that is header + 1600.
    const std::uint64_t nFirstWord = m_nNext * m_nChannels;
    m_cod.m_srcFile->Seek(m_cod.m_nHeaderSize + 2 * nFirstWord);
    // The size was checked when the recording was opened; less now means it was cut meanwhile.
    if (m_cod.m_srcFile->ReadZeroFilled(m_words.get(), 2 * nWords) != 2 * nWords)
        throw CFileException(CFileException::EKind::Read, "The file became shorter while it was read");
    auto* pBytes = reinterpret_cast<std::uint8_t*>(pValues);
    m_calibrator.Convert(m_words.get(), nWords, nFirstWord, pBytes);
    // The calibrator writes little-endian float bytes; only on other hosts is each 4-byte value
    // turned in place into a native float.
    if constexpr (std::endian::native != std::endian::little) {
        for (std::size_t i = 0; i < nWords; ++i)
            pValues[i] = GetFloat(pBytes + 4 * i);
    }
    m_nNext += nRead;
    return nRead;
}

} // namespace tarvek
