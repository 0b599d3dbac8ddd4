#include "csv/CsvFromC3d.h"

#include <cmath>

namespace tarvek {

namespace {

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
    unsigned nParts = 0;
    if (!labels.empty())
        nParts |= CC3dDataSection::kValues;
    if (!points.m_points.empty())
        nParts |= CC3dDataSection::kPoints;
    const std::string strError = reader.ReadAll(
        [&](const CC3dFrames& frames) {
            if (!labels.empty())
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
