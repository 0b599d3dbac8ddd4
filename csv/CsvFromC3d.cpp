#include "csv/CsvFromC3d.h"

#include "csv/CWordTexts.h"

#include <cmath>
#include <map>
#include <memory>

namespace tarvek {

namespace {

// Of the cell tables, together: enough for 57 channels each of an offset and scale of its own.
constexpr std::size_t kTableBytes = 64 << 20;

// The analog channels of an integer file, each value a function of its stored 16-bit
// word: a table of cells for each channel, channels of one offset and scale sharing
// theirs, as far as kTableBytes reach; the channels beyond are written value by value.
class CIntegerChannels {
public:
    explicit CIntegerChannels(const CC3dReader& reader) : m_analog(reader.GetAnalog())
    {
        std::map<std::pair<float, float>, CWordTexts*> byCalibration;
        for (std::size_t c = 0; c < m_analog.m_channels.size(); ++c) {
            CWordTexts*& pTable = byCalibration[{m_analog.m_channels[c].m_fOffset, m_analog.GetFactor(c)}];
            if (!pTable && (m_tables.size() + 1) * CWordTexts::GetBytes(0) <= kTableBytes) {
                m_tables.push_back(std::make_unique<CWordTexts>(
                    [this, c](std::uint16_t nWord) { return m_analog.Compute(c, Stored(nWord)); }, 0));
                pTable = m_tables.back().get();
            }
            m_channels.push_back(pTable);
        }
    }

    void Write(const CC3dFrames& frames, CCsvWriter& writer) const
    {
        const float* pStored = frames.m_stored.data();
        for (std::size_t i = 0; i < frames.GetInstants(); ++i) {
            char* p = writer.BeginAnalogRow(CWordTexts::kCellBytes);
            for (std::size_t c = 0; c < m_channels.size(); ++c) {
                // Whole numbers of 16 bits, signed or not: the word is their low 16 bits.
                const auto nWord = static_cast<std::uint16_t>(static_cast<std::int32_t>(*pStored++));
                if (m_channels[c]) {
                    p = m_channels[c]->Put(p, nWord);
                } else {
                    *p++ = ',';
                    p = PutValue(p, m_analog.Compute(c, Stored(nWord)));
                }
            }
            writer.EndAnalogRow(p);
        }
    }

private:
    float Stored(std::uint16_t nWord) const
    {
        return m_analog.m_bUnsigned ? nWord : static_cast<std::int16_t>(nWord);
    }

    const CC3dAnalog& m_analog;
    std::vector<std::unique_ptr<CWordTexts>> m_tables;
    std::vector<CWordTexts*> m_channels;
};

// Seconds from the first frame the file holds to an event, whose time counts from frame 1
// of the trial. The file keeps times as floats: to the microsecond, their last digits
// would be noise (0.2199999988 for 0.22).
double EventSeconds(double fTime, double fStart)
{
    return std::round((fTime - fStart) * 1e6) / 1e6;
}

// The EVENT group's events; where it has none, those of the header's older block.
std::vector<SCsvEvent> GetEvents(const CC3dReader& reader)
{
    const double fStart = reader.GetStartTime();
    std::vector<SCsvEvent> events;
    for (const CC3dReader::SEvent& event : reader.GetEvents())
        events.push_back({EventSeconds(event.m_fTime, fStart), event.m_strLabel, event.m_strDescription});
    if (events.empty())
        for (const CC3dHeaderBlock::SEvent& event : reader.GetHeaderEvents())
            events.push_back({EventSeconds(event.m_fTime, fStart), event.m_strLabel, std::string()});
    return events;
}

} // namespace

void WriteC3dCsv(CC3dReader& reader, CCsvWriter& writer, CProgressSink* pProgress)
{
    std::vector<std::string> labels, units;
    for (const CC3dReader::SChannel& channel : reader.GetChannels()) {
        labels.push_back(channel.m_strLabel);
        units.push_back(channel.m_strUnits);
    }
    writer.BeginAnalog(labels, units, reader.GetAnalogRate());
    const CC3dPoints& points = reader.GetPoints();
    if (!points.m_points.empty()) {
        std::vector<std::string> pointLabels;
        for (const CC3dPoints::SPoint& point : points.m_points)
            pointLabels.push_back(point.m_strLabel);
        writer.BeginPoints(pointLabels, points.m_strUnits, reader.GetFrameRate());
    }
    writer.WriteEvents(GetEvents(reader));

    const std::uint64_t nFrameBytes = reader.GetData().GetFrameBytes();
    const std::uint64_t nTotal = reader.GetFrames() * nFrameBytes;
    if (pProgress && !pProgress->OnProgress(0, nTotal))
        throw CConversionCancelled();
    // The values of integer files come from their stored words, those of float files each
    // from the value the reader computes.
    std::unique_ptr<CIntegerChannels> integers;
    if (!labels.empty() && !reader.GetData().m_bFloats)
        integers = std::make_unique<CIntegerChannels>(reader);
    unsigned nParts = 0;
    if (!labels.empty())
        nParts |= integers ? CC3dDataSection::kStored : CC3dDataSection::kValues;
    if (!points.m_points.empty())
        nParts |= CC3dDataSection::kPoints;
    const std::string strError = reader.ReadAll(
        [&](const CC3dFrames& frames) {
            if (integers)
                integers->Write(frames, writer);
            else if (!labels.empty())
                writer.WriteAnalog(frames.m_values.data(), frames.GetInstants());
            if (!points.m_points.empty())
                writer.WritePoints(frames.m_points.data(), frames.m_nFrames);
            if (pProgress &&
                !pProgress->OnProgress((frames.m_nFirst + frames.m_nFrames) * nFrameBytes, nTotal))
                throw CConversionCancelled();
            return true;
        },
        nParts);
    if (!strError.empty())
        throw CFileException(CFileException::EKind::Read, strError);
}

} // namespace tarvek
