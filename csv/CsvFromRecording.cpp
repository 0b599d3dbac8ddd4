/*
 * Exports a recording's samples to CSV. Labels, units and events are written first; the samples
 * are then read from past the header in chunks of whole instants, each instant one little-endian
 * 16-bit word per channel. A channel's text comes from a table shared by its calibration where one
 * fits in kTableBytes, otherwise from calibrating each word. Progress is reported before each
 * chunk and once after the last, and a refusal throws CConversionCancelled.
 */
#include "csv/CsvFromRecording.h"

#include "csv/CWordTexts.h"
#include "wdq/CSampleCalibrator.h"
#include "wdq/CSampleStream.h"

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace tarvek {

namespace {

// Of the cell tables, together: enough for 57 channels of HiRes samples, each of a
// calibration of its own, or 241 of standard samples.
constexpr std::size_t kTableBytes = 64 << 20;

// When the parameter is absent, the reference is to a static empty vector, so it stays valid after
// return.
const std::vector<std::string>& Strings(const CCod& cod, const char* pszName)
{
    static const std::vector<std::string> none;
    const int nParam = cod.FindParam("Analog", pszName);
    return nParam < 0 ? none : cod.m_params[static_cast<std::size_t>(nParam)]->m_strings;
}

// A table of cells for each channel, channels of one calibration sharing theirs, as far
// as kTableBytes reach; the channels beyond are written value by value.
std::vector<CWordTexts*> MakeTables(const CCod& cod, const CSampleCalibrator& calibrator,
                                    std::vector<std::unique_ptr<CWordTexts>>& tables)
{
    // Standard samples ignore their 2 low bits, so their tables hold a quarter of the cells.
    const int nShift = cod.m_bHiRes ? 0 : 2;
    std::map<std::pair<double, double>, CWordTexts*> byCalibration;
    std::vector<CWordTexts*> channels;
    for (std::size_t c = 0; c < cod.m_channelInfo.size(); ++c) {
        const CChannelInfo& info = cod.m_channelInfo[c];
        // A table is made with the index of the first channel of its scale and offset.
        CWordTexts*& pTable = byCalibration[{info.m_fScale, info.m_fOffset}];
        // Once the budget is spent, the entry stays null and this channel and any later ones of
        // the same calibration go value by value.
        if (!pTable && (tables.size() + 1) * CWordTexts::GetBytes(nShift) <= kTableBytes) {
            tables.push_back(std::make_unique<CWordTexts>(
                [&calibrator, c](std::uint16_t nWord) { return calibrator.Calibrate(nWord, c); }, nShift));
            pTable = tables.back().get();
        }
        channels.push_back(pTable);
    }
    return channels;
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

    // The tables' functions hold calibrator by reference; declared before tables, it is destroyed
    // after them.
    const CSampleCalibrator calibrator(cod.m_channelInfo, cod.m_bHiRes);
    std::vector<std::unique_ptr<CWordTexts>> tables;
    const std::vector<CWordTexts*> channels = MakeTables(cod, calibrator, tables);
    const std::uint64_t nInstants = cod.GetWrittenInstants();
    // Two bytes a value: the most whole instants that kSampleChunkBytes holds.
    const std::size_t nChunkInstants = kSampleChunkBytes / (2 * nChannels);
    const std::uint64_t nTotal = 2 * nInstants * nChannels;
    cod.m_srcFile->Seek(cod.m_nHeaderSize);
    for (std::uint64_t nDone = 0;;) {
        // Reporting before the end test gives a first report of 0 and a last of nTotal, both of
        // which can cancel.
        if (pProgress && !pProgress->OnProgress(2 * nDone * nChannels, nTotal))
            throw CConversionCancelled();
        if (nDone == nInstants)
            break;
        const auto nChunk =
            static_cast<std::size_t>(std::min<std::uint64_t>(nChunkInstants, nInstants - nDone));
        const std::size_t nBytes = 2 * nChunk * nChannels;
        // The size was checked when the recording was opened; less now means it was cut meanwhile.
        if (cod.m_srcFile->ReadZeroFilled(cod.m_sampleBuffer.get(), nBytes) != nBytes)
            throw CFileException(CFileException::EKind::Read, "The file became shorter while it was read");
        const std::uint8_t* pWord = cod.m_sampleBuffer.get();
        for (std::size_t i = 0; i < nChunk; ++i) {
            // Put copies a whole kCellBytes cell even where its text is shorter, so this is the
            // room each cell may touch.
            char* p = writer.BeginAnalogRow(CWordTexts::kCellBytes);
            for (std::size_t c = 0; c < nChannels; ++c, pWord += 2) {
                // Assembled byte by byte, so the host's byte order does not matter.
                const auto nWord = static_cast<std::uint16_t>(pWord[0] | (pWord[1] << 8));
                if (channels[c]) {
                    p = channels[c]->Put(p, nWord);
                } else {
                    *p++ = ',';
                    p = PutValue(p, calibrator.Calibrate(nWord, c));
                }
            }
            writer.EndAnalogRow(p);
        }
        nDone += nChunk;
    }
}

} // namespace tarvek
