#include "csv/CsvFromRecording.h"

#include "engine/CByteStream.h"
#include "wdq/CSampleCalibrator.h"

#include <algorithm>
#include <vector>

namespace tarvek {

namespace {

const std::vector<std::string>& Strings(const CCod& cod, const char* pszName)
{
    static const std::vector<std::string> none;
    const int nParam = cod.FindParam("Analog", pszName);
    return nParam < 0 ? none : cod.m_params[static_cast<std::size_t>(nParam)]->m_strings;
}

} // namespace

void WriteRecordingCsv(CCod& cod, CCsvWriter& writer, CProgressSink* pProgress)
{
    const auto nChannels = static_cast<std::size_t>(cod.m_nChannels);
    writer.BeginAnalog(Strings(cod, "Labels"), Strings(cod, "Units"), cod.m_fSampleRate);
    std::vector<SCsvEvent> events;
    for (const CEventMarker& marker : cod.m_events)
        events.push_back({cod.GetSeconds(marker), GetEventLabel(marker), marker.m_strComment});
    writer.WriteEvents(events);

    const CSampleCalibrator calibrator(cod.m_channelInfo, cod.m_bHiRes);
    const std::uint64_t nInstants = cod.GetWrittenInstants();
    const std::size_t nChunkInstants = kSampleChunkBytes / (2 * nChannels);
    std::vector<std::uint8_t> valueBytes(4 * nChunkInstants * nChannels);
    std::vector<float> values(nChunkInstants * nChannels);
    const std::uint64_t nTotal = 2 * nInstants * nChannels;
    cod.m_srcFile->Seek(cod.m_nHeaderSize);
    for (std::uint64_t nDone = 0;;) {
        if (pProgress && !pProgress->OnProgress(2 * nDone * nChannels, nTotal))
            throw CConversionCancelled();
        if (nDone == nInstants)
            break;
        const auto nChunk =
            static_cast<std::size_t>(std::min<std::uint64_t>(nChunkInstants, nInstants - nDone));
        const std::size_t nWords = nChunk * nChannels;
        // The size was checked when the recording was opened; less now means it was cut meanwhile.
        if (cod.m_srcFile->ReadZeroFilled(cod.m_sampleBuffer.get(), 2 * nWords) != 2 * nWords)
            throw CFileException(CFileException::EKind::Read, "The file became shorter while it was read");
        calibrator.Convert(cod.m_sampleBuffer.get(), nWords, nDone * nChannels, valueBytes.data());
        for (std::size_t i = 0; i < nWords; ++i)
            values[i] = GetFloat(valueBytes.data() + 4 * i);
        writer.WriteAnalog(values.data(), nChunk);
        nDone += nChunk;
    }
}

} // namespace tarvek
