#pragma once

#include "csv/CCsvFile.h"
#include "csv/CTimeColumn.h"
#include "csv/CsvText.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tarvek {

// One event as the events file lists it.
struct SCsvEvent {
    double m_fSeconds = 0; // from the first sample
    std::string m_strLabel;
    std::string m_strDescription;
};

// The CSV files of one export: NAME.csv with the analog channels, and beside it
// NAME.points.csv with the points and NAME.events.csv with the events. Each begins with a line
// of column names and, but the events file, a line of units; every line ends in "\n". The
// first column is the time in seconds from the first sample. Nothing is in place before
// Commit.
class CCsvWriter {
public:
    // strPath is NAME.csv; NAME is the path without its ".csv" in any letter case.
    CCsvWriter(CFileSystem& fileSystem, const std::string& strPath);

    // NAME.csv and its two header lines: "time" and each label, "s" and each unit.
    void BeginAnalog(const std::vector<std::string>& labels, const std::vector<std::string>& units,
                     double fRate);
    // The rows of nInstants instants, each of as many values as there are channels.
    void WriteAnalog(const float* pValues, std::size_t nInstants);
    // For a caller that makes its own cells: the next row, up to its time, with room for
    // nCellBytes for each channel's cell after it; end it at the end of the last cell.
    char* BeginAnalogRow(std::size_t nCellBytes)
    {
        return m_analogTime->Put(m_analog->GetRoom(kMaxSecondsText + m_nChannels * nCellBytes + 1),
                                 m_nInstants++);
    }
    void EndAnalogRow(char* p)
    {
        *p++ = '\n';
        m_analog->Advance(p);
    }

    // NAME.points.csv and its two header lines: "time" and LABEL.X, LABEL.Y, LABEL.Z of each
    // point, "s" and the units three times for each.
    void BeginPoints(const std::vector<std::string>& labels, const std::string& strUnits, double fRate);
    // The rows of nFrames frames: X, Y, Z and the residual word of each point; an invalid
    // point (a negative residual word) gets three empty cells.
    void WritePoints(const float* pPoints, std::size_t nFrames);

    // NAME.events.csv, when there are events: "time,label,description", a line for each.
    void WriteEvents(const std::vector<SCsvEvent>& events);

    // Finishes every file and puts them in place, in the order they were begun; returns
    // their paths.
    std::vector<std::string> Commit();

private:
    std::unique_ptr<CCsvFile> Begin(const std::string& strPath, const std::string& strNames,
                                    const std::string& strUnits);

    CFileSystem& m_fileSystem;
    std::string m_strPath;
    std::string m_strStem;
    std::unique_ptr<CCsvFile> m_analog;
    std::unique_ptr<CCsvFile> m_points;
    std::unique_ptr<CCsvFile> m_events;
    std::size_t m_nChannels = 0;
    std::size_t m_nPoints = 0;
    std::unique_ptr<CTimeColumn> m_analogTime;
    std::unique_ptr<CTimeColumn> m_pointTime;
    std::uint64_t m_nInstants = 0;
    std::uint64_t m_nFrames = 0;
};

} // namespace tarvek
