/*
 * Builds the CSV files of one export, each a CCsvFile that stays temporary until Commit.
 * BeginAnalog and BeginPoints must come before WriteAnalog and WritePoints, since the rows use the
 * file, time column and column count they set. WriteEvents creates its file only when there are
 * events. Rows are written in place into each file's buffer: room is reserved for the longest row,
 * the time cell comes from a CTimeColumn fed a running row count, and each value follows a comma.
 */
#include "csv/CCsvWriter.h"

#include "engine/LetterCase.h"

namespace tarvek {

namespace {

// A header line: the first cell, then each field of fields quoted as it needs.
std::string Line(const char* pszFirst, const std::vector<std::string>& fields)
{
    // The first cell is taken as given; only the fields pass through QuoteField.
    std::string strLine = pszFirst;
    for (const std::string& str : fields)
        strLine += "," + QuoteField(str);
    return strLine + "\n";
}

} // namespace

CCsvWriter::CCsvWriter(CFileSystem& fileSystem, const std::string& strPath)
    : m_fileSystem(fileSystem), m_strPath(strPath), m_strStem(strPath)
{
    // Only a trailing ".csv" in any letter case is removed. "Run.CSV" gives the stem "Run", while
    // "run.txt" stays whole, so its points file is "run.txt.points.csv".
    if (m_strStem.size() >= 4 && Lower(m_strStem.substr(m_strStem.size() - 4)) == ".csv")
        m_strStem.resize(m_strStem.size() - 4);
}

std::unique_ptr<CCsvFile> CCsvWriter::Begin(const std::string& strPath, const std::string& strNames,
                                            const std::string& strUnits)
{
    auto file = std::make_unique<CCsvFile>(m_fileSystem, strPath);
    file->Create();
    file->Append(strNames);
    file->Append(strUnits);
    return file;
}

void CCsvWriter::BeginAnalog(const std::vector<std::string>& labels, const std::vector<std::string>& units,
                             double fRate)
{
    m_nChannels = labels.size();
    m_analogTime = std::make_unique<CTimeColumn>(fRate);
    // Units are padded with empty strings, or cut, to the label count, so both header lines have
    // the same number of cells.
    std::vector<std::string> allUnits = units;
    allUnits.resize(m_nChannels);
    m_analog = Begin(m_strPath, Line("time", labels), Line("s", allUnits));
}

void CCsvWriter::WriteAnalog(const float* pValues, std::size_t nInstants)
{
    for (std::size_t i = 0; i < nInstants; ++i) {
        // Each cell reserves a comma plus the longest value text; BeginAnalogRow adds room for the
        // time cell and the newline.
        char* p = BeginAnalogRow(1 + kMaxValueText);
        for (std::size_t c = 0; c < m_nChannels; ++c) {
            *p++ = ',';
            p = PutValue(p, *pValues++);
        }
        EndAnalogRow(p);
    }
}

void CCsvWriter::BeginPoints(const std::vector<std::string>& labels, const std::string& strUnits,
                             double fRate)
{
    m_nPoints = labels.size();
    m_pointTime = std::make_unique<CTimeColumn>(fRate);
    std::vector<std::string> columns, units;
    for (const std::string& strLabel : labels) {
        for (const char* pszAxis : {".X", ".Y", ".Z"}) {
            columns.push_back(strLabel + pszAxis);
            units.push_back(strUnits);
        }
    }
    m_points = Begin(m_strStem + ".points.csv", Line("time", columns), Line("s", units));
}

void CCsvWriter::WritePoints(const float* pPoints, std::size_t nFrames)
{
    // Room for the longest row: the time, then three cells of comma and value for each point, then
    // the newline. With 10 points that is kMaxSecondsText + 30 * (kMaxValueText + 1) + 1.
    const std::size_t nRow = kMaxSecondsText + m_nPoints * 3 * (kMaxValueText + 1) + 1;
    for (std::size_t f = 0; f < nFrames; ++f) {
        char* p = m_pointTime->Put(m_points->GetRoom(nRow), m_nFrames++);
        for (std::size_t i = 0; i < m_nPoints; ++i, pPoints += 4) {
            // The fourth float is the residual word. A negative one leaves the point's three cells
            // empty but keeps their commas, so the columns stay aligned.
            const bool bValid = pPoints[3] >= 0;
            for (int nAxis = 0; nAxis < 3; ++nAxis) {
                *p++ = ',';
                if (bValid)
                    p = PutValue(p, pPoints[nAxis]);
            }
        }
        *p++ = '\n';
        m_points->Advance(p);
    }
}

void CCsvWriter::WriteEvents(const std::vector<SCsvEvent>& events)
{
    if (events.empty())
        return;
    m_events = std::make_unique<CCsvFile>(m_fileSystem, m_strStem + ".events.csv");
    m_events->Create();
    m_events->Append("time,label,description\n");
    for (const SCsvEvent& event : events) {
        char szTime[kMaxSecondsText];
        // PutSeconds writes into the local buffer and returns the end of what it wrote.
        const char* pEnd = PutSeconds(szTime, event.m_fSeconds);
        const char* pBegin = szTime;
        m_events->Append(std::string(pBegin, pEnd) + "," + QuoteField(event.m_strLabel) + "," +
                         QuoteField(event.m_strDescription) + "\n");
    }
}

std::vector<std::string> CCsvWriter::Commit()
{
    std::vector<std::string> paths;
    // Every file is closed before any is committed, so a write or close failure on a later file
    // leaves every target as it was.
    for (CCsvFile* pFile : {m_analog.get(), m_points.get(), m_events.get()})
        if (pFile)
            pFile->Close();
    for (CCsvFile* pFile : {m_analog.get(), m_points.get(), m_events.get()}) {
        if (pFile) {
            // Paths are collected in analog, points, events order, skipping files never begun.
            pFile->Commit();
            paths.push_back(pFile->GetPath());
        }
    }
    return paths;
}

} // namespace tarvek
