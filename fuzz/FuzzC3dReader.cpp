// libFuzzer target: any bytes, taken as a C3D file, go through the library's reader, the
// pyramids the channel pane draws from and the CSV export. A file the reader accepts must
// keep its frames within the bytes it came in, give the same frames whatever the chunk
// size and wherever a stretch of them is read from, compute each value from its stored
// one, give each bucket of each series' pyramid (channels, and the points' X, Y and Z where
// they are valid), and of a stretch read again, the range of its finite values, and export
// to CSV files whose every line holds a cell for each channel or point coordinate, each
// reading back as the value the reader gave. Anything else aborts, and libFuzzer keeps the
// input.

#include "c3d/CC3dReader.h"
#include "csv/CCsvExportJob.h"
#include "engine/CMemFileSystem.h"
#include "engine/LetterCase.h"
#include "plot/CChannelPlot.h"
#include "plot/CPlotStretch.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace tarvek;

namespace {

const std::string kPath = "/data/trial.c3d";
// Inputs of at most this many values and point coordinates are exported to CSV.
constexpr std::size_t kCsvCells = 20000;

void Require(bool bHolds, const std::string& strWhat)
{
    if (bHolds)
        return;
    std::fprintf(stderr, "broken: %s\n", strWhat.c_str());
    std::abort();
}

// The same floats, bit for bit, or both not a number: which NaN an operation on two of
// them gives depends on whether a vector or a scalar instruction did it.
bool Same(const float* pFirst, const float* pSecond, std::size_t nCount)
{
    for (std::size_t i = 0; i < nCount; ++i)
        if (std::memcmp(pFirst + i, pSecond + i, sizeof(float)) != 0 &&
            !(std::isnan(pFirst[i]) && std::isnan(pSecond[i])))
            return false;
    return true;
}

// Every frame, read nChunkBytes of the file at a time.
CC3dFrames ReadAll(CC3dReader& reader, std::size_t nChunkBytes)
{
    CC3dFrames all;
    std::uint64_t nNext = 0;
    const std::string strError = reader.ReadAll(
        [&](const CC3dFrames& frames) {
            Require(frames.m_nFrames > 0 && frames.m_nFirst == nNext, "whole frames in order");
            Require(frames.m_nFrames * reader.GetData().GetFrameBytes() <=
                        std::max(nChunkBytes, reader.GetData().GetFrameBytes()),
                    "a chunk within its size");
            nNext += frames.m_nFrames;
            all.m_points.insert(all.m_points.end(), frames.m_points.begin(),
                                frames.m_points.begin() +
                                    static_cast<std::ptrdiff_t>(frames.m_nFrames * frames.m_nPoints *
                                                                CC3dFrames::kPointValues));
            const auto nAnalog = static_cast<std::ptrdiff_t>(frames.GetInstants() * frames.m_nChannels);
            all.m_stored.insert(all.m_stored.end(), frames.m_stored.begin(),
                                frames.m_stored.begin() + nAnalog);
            all.m_values.insert(all.m_values.end(), frames.m_values.begin(),
                                frames.m_values.begin() + nAnalog);
            return true;
        },
        CC3dDataSection::kAll, nChunkBytes);
    Require(strError.empty(), "the data an accepted file counts can be read: " + strError);
    Require(reader.GetData().GetFrameBytes() == 0 || nNext == reader.GetFrames(),
            "every frame handed over once");
    all.m_nPoints = reader.GetData().m_nPoints;
    all.m_nChannels = reader.GetData().m_nChannels;
    all.m_nSamplesPerFrame = reader.GetData().m_nSamplesPerFrame;
    all.m_nFrames = static_cast<std::size_t>(nNext);
    return all;
}

void CheckParameters(const CC3dReader& reader)
{
    const CC3dParameterSection& parameters = reader.GetParameters();
    for (const CC3dParameter& param : parameters.m_params) {
        const CC3dGroup* pGroup = parameters.FindGroup(param.m_nGroupId);
        Require(pGroup != nullptr, "every parameter in a group");
        const CC3dParameter* pFound = parameters.Find(Lower(pGroup->m_strName), Lower(param.m_strName));
        Require(pFound && Upper(pFound->m_strName) == Upper(param.m_strName),
                "a parameter found by its name");
        Require(CC3dParameter::IsType(param.m_nType), "a parameter of a known type");
        std::size_t nValues =
            param.m_nType == CC3dParameter::kChar ? 1 : static_cast<std::size_t>(param.m_nType);
        for (const std::uint8_t nDim : param.m_dims)
            nValues *= nDim;
        Require(param.m_data.size() == nValues, "the values the dimensions give");
    }
    for (const std::string& strWarning : reader.GetWarnings())
        Require(!strWarning.empty(), "a warning says something");
}

void CheckStretches(CC3dReader& reader, const CC3dFrames& whole, std::uint64_t nSeed)
{
    const CC3dDataSection& data = reader.GetData();
    const std::size_t nPointValues = data.m_nPoints * CC3dFrames::kPointValues;
    const std::size_t nAnalog = data.GetAnalogPerFrame();
    const std::uint64_t nFrames = reader.GetFrames();
    CC3dFrames frames;
    for (int i = 0; i < 3; ++i) {
        const std::uint64_t nFirst = nFrames == 0 ? 0 : (nSeed * (i + 3)) % (nFrames + 1);
        const auto nCount = static_cast<std::size_t>((nSeed >> (8 * i)) % 17);
        Require(reader.ReadFrames(nFirst, nCount, frames).empty(), "a stretch of frames reads");
        const std::size_t nRead = static_cast<std::size_t>(std::min<std::uint64_t>(nCount, nFrames - nFirst));
        Require(frames.m_nFirst == nFirst && frames.m_nFrames == nRead, "the frames of the stretch");
        const auto nAt = static_cast<std::size_t>(nFirst);
        Require(
            Same(frames.m_points.data(), whole.m_points.data() + nAt * nPointValues, nRead * nPointValues) &&
                Same(frames.m_stored.data(), whole.m_stored.data() + nAt * nAnalog, nRead * nAnalog) &&
                Same(frames.m_values.data(), whole.m_values.data() + nAt * nAnalog, nRead * nAnalog),
            "a stretch reads as the same frames of the whole");
    }
}

// The range of series nSeries (a channel, or an axis of a point, as CChannelPlot numbers
// them) over its samples [nFirst, nEnd), from the frames as the reader decoded them; the
// frames where a point is invalid do not count.
SMinMax ExpectedRange(const CC3dFrames& whole, std::size_t nSeries, std::uint64_t nFirst, std::uint64_t nEnd)
{
    SMinMax range;
    const std::size_t nChannels = whole.m_nChannels;
    for (std::uint64_t i = nFirst; i < nEnd; ++i) {
        float fValue;
        if (nSeries < nChannels) {
            fValue = whole.m_values[static_cast<std::size_t>(i) * nChannels + nSeries];
        } else {
            const float* pPoint = whole.GetPoint(static_cast<std::size_t>(i), (nSeries - nChannels) / 3);
            if (!CC3dPoints::IsValid(pPoint[3]))
                continue;
            fValue = pPoint[(nSeries - nChannels) % 3];
        }
        if (std::isfinite(fValue))
            range.Add(fValue);
    }
    return range;
}

bool SameRange(const SMinMax& got, const SMinMax& expected)
{
    return got.IsEmpty() == expected.IsEmpty() &&
           (got.IsEmpty() || (got.m_fMin == expected.m_fMin && got.m_fMax == expected.m_fMax));
}

// Every bucket of a pyramid that begins at sample nFirst of series nSeries.
void CheckBuckets(const CMinMaxPyramid& pyramid, const CC3dFrames& whole, std::size_t nSeries,
                  std::uint64_t nFirst, const char* pszWhat)
{
    const std::uint64_t nBucket = pyramid.GetBucket(), nEnd = nFirst + pyramid.GetCount();
    for (std::size_t j = 0; j < pyramid.GetBuckets().size(); ++j)
        Require(SameRange(pyramid.GetBuckets()[j], ExpectedRange(whole, nSeries, nFirst + j * nBucket,
                                                                 std::min(nFirst + (j + 1) * nBucket, nEnd))),
                pszWhat);
    Require(SameRange(pyramid.GetRange(0, pyramid.GetCount()), ExpectedRange(whole, nSeries, nFirst, nEnd)),
            pszWhat);
}

void CheckPlot(CMemFileSystem& memory, const std::uint8_t* pData, std::size_t nSize, const CC3dReader& reader,
               const CC3dFrames& whole, std::uint64_t nSeed)
{
    // A small budget makes the pyramids use buckets on all but the smallest inputs.
    memory.AddFile(kPath, std::vector<std::uint8_t>(pData, pData + nSize));
    const std::atomic<bool> bCancel{false};
    CChannelPlot plot;
    Require(plot.Read(*memory.OpenRead(kPath), bCancel, 4096).empty(), "the plot reads what the reader read");
    const CC3dDataSection& data = reader.GetData();
    Require(plot.m_channels.size() == data.m_nChannels && plot.m_points.size() == data.m_nPoints &&
                plot.m_nSamples == reader.GetInstants() && plot.m_nFrames == reader.GetFrames(),
            "the plot's series and samples");
    Require(std::isfinite(plot.m_fRate) && plot.m_fRate > 0 && std::isfinite(plot.m_fFrameRate) &&
                plot.m_fFrameRate > 0,
            "rates that time can be counted in");
    for (std::size_t s = 0; s < plot.GetSeriesCount(); ++s) {
        const CMinMaxPyramid& pyramid = plot.GetPyramid(s);
        Require(pyramid.GetCount() == (plot.IsPointSeries(s) ? plot.m_nFrames : plot.m_nSamples),
                "every sample in the pyramid");
        CheckBuckets(pyramid, whole, s, 0, "each bucket of the plot has the range of its values");
        Require(pyramid.Decimate(-1.0, static_cast<double>(pyramid.GetCount()) + 1, 7).size() == 7,
                "one range per column");
    }

    // A stretch read again, of some series in buckets of 1 to 8.
    CPlotStretch::SRequest request;
    request.m_nFirstFrame = plot.m_nFrames == 0 ? 0 : nSeed % (plot.m_nFrames + 1);
    request.m_nFrames = 1 + (nSeed >> 8) % 40;
    request.m_nAnalogBucket = std::uint64_t{1} << ((nSeed >> 16) % 4);
    request.m_nPointBucket = std::uint64_t{1} << ((nSeed >> 18) % 4);
    for (std::size_t s = 0; s < plot.GetSeriesCount(); ++s)
        request.m_series.push_back(((nSeed >> (20 + s % 40)) & 1) != 0);
    CPlotStretch stretch;
    Require(stretch.Read(*memory.OpenRead(kPath), data, request, [] { return true; }).empty(),
            "a stretch reads what the reader read");
    for (std::size_t s = 0; s < plot.GetSeriesCount(); ++s) {
        Require(stretch.Has(s) == request.m_series[s], "the series of the stretch");
        if (stretch.Has(s))
            CheckBuckets(stretch.GetPyramid(s), whole, s, stretch.GetFirst(s),
                         "each bucket of a stretch has the range of its values");
    }
}

// Keeps the outcome of an export.
class CExportHost : public CJobHost {
public:
    void ShowMessage(const std::string& strText, EMessageIcon) override { m_strMessages += strText + "; "; }
    void ShowWarning(const std::string&) override {}
    void BeginWaitCursor() override {}
    void EndWaitCursor() override {}
    int ExitInstance() override { return 0; }
    void UpdateAllViews() override {}
    bool IsBatchMode() const override { return true; }
    void AddRecord(const std::string&, const std::string&, const std::string& strResult) override
    {
        m_strResult = strResult;
    }

    std::string m_strResult;
    std::string m_strMessages;
};

// The records of a CSV file, each a list of its cells as written, RFC 4180's quotes kept.
std::vector<std::vector<std::string>> Records(const std::vector<std::uint8_t>& file)
{
    std::vector<std::vector<std::string>> records(1, std::vector<std::string>(1));
    bool bQuoted = false;
    for (const std::uint8_t c : file) {
        if (c == '"')
            bQuoted = !bQuoted;
        if (!bQuoted && c == ',') {
            records.back().emplace_back();
        } else if (!bQuoted && c == '\n') {
            records.emplace_back(1);
        } else {
            records.back().back() += static_cast<char>(c);
        }
    }
    Require(!bQuoted && records.back() == std::vector<std::string>(1), "whole lines, their quotes closed");
    records.pop_back();
    return records;
}

// The cells after the time of the records after the two header lines, nCells each, read
// back as floats (an empty cell as NaN).
std::vector<float> Cells(const std::vector<std::vector<std::string>>& records, std::size_t nCells)
{
    std::vector<float> values;
    for (std::size_t i = 2; i < records.size(); ++i) {
        Require(records[i].size() == 1 + nCells, "a cell for each channel or coordinate");
        for (std::size_t j = 1; j < records[i].size(); ++j) {
            const std::string& strCell = records[i][j];
            char* pEnd = nullptr;
            values.push_back(strCell.empty() ? std::nanf("") : std::strtof(strCell.c_str(), &pEnd));
            Require(strCell.empty() || *pEnd == 0, "a cell that is a number: " + strCell);
        }
    }
    return values;
}

void CheckCsv(CMemFileSystem& memory, const CC3dReader& reader, const CC3dFrames& whole)
{
    CExportHost host;
    CCsvExportJob(host, memory).Export(kPath, "/out/trial.csv");
    Require(host.m_strResult == kResultExported, "an export of what the reader read: " + host.m_strMessages);
    const CC3dDataSection& data = reader.GetData();

    const auto channels = memory.GetFile("/out/trial.csv");
    const std::vector<std::vector<std::string>> records = Records(*channels);
    Require(records.size() == 2 + (data.m_nChannels == 0 ? 0 : reader.GetInstants()) &&
                records[0].size() == 1 + data.m_nChannels && records[1].size() == 1 + data.m_nChannels,
            "the header lines and a line for each sample");
    const std::vector<float> values = Cells(records, data.m_nChannels);
    Require(values.size() == whole.m_values.size() &&
                Same(values.data(), whole.m_values.data(), values.size()),
            "every value reads back as the reader's");

    const auto points = memory.GetFile("/out/trial.points.csv");
    Require((points != nullptr) == (data.m_nPoints > 0), "a points file when there are points");
    if (!points)
        return;
    const std::vector<std::vector<std::string>> pointRecords = Records(*points);
    Require(pointRecords.size() == 2 + reader.GetFrames(), "a line for each frame");
    const std::vector<float> coordinates = Cells(pointRecords, 3 * data.m_nPoints);
    for (std::size_t i = 0; i < coordinates.size(); ++i) {
        const float* pPoint = whole.m_points.data() + (i / 3) * CC3dFrames::kPointValues;
        const float fExpected = CC3dPoints::IsValid(pPoint[3]) ? pPoint[i % 3] : std::nanf("");
        Require(Same(&coordinates[i], &fExpected, 1),
                "every coordinate reads back, an invalid point's empty");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    CMemFileSystem memory;
    memory.AddFile(kPath, std::vector<std::uint8_t>(pData, pData + nSize));
    const std::unique_ptr<CFile> pFile = memory.OpenRead(kPath);
    CC3dReader reader(*pFile);
    if (!reader.Open().empty())
        return 0;

    const CC3dDataSection& data = reader.GetData();
    const CC3dAnalog& analog = reader.GetAnalog();
    Require(analog.m_channels.size() == data.m_nChannels && data.m_offsets.size() == data.m_nChannels &&
                data.m_factors.size() == data.m_nChannels,
            "a description and a calibration per channel");
    Require(reader.GetPoints().m_points.size() == data.m_nPoints, "a description per point");
    Require(data.m_nFrames == 0 || data.GetFrameBytes() == 0 ||
                data.m_nOffset + data.m_nFrames * data.GetFrameBytes() <= nSize,
            "the frames lie in the file");
    Require(reader.GetFrames() <= reader.GetCountedFrames(), "no more frames than counted");
    Require(data.m_nChannels == 0 || std::isfinite(reader.GetAnalogRate()), "a finite rate for channels");
    CheckParameters(reader);

    std::uint64_t nSeed = nSize;
    for (std::size_t i = 0; i < std::min<std::size_t>(nSize, 16); ++i)
        nSeed = nSeed * 131 + pData[nSize - 1 - i];
    // Chunks of one frame up to a few; the size comes from the input, so that every size
    // is tried over the run.
    const CC3dFrames whole = ReadAll(reader, CC3dReader::kChunkBytes);
    const CC3dFrames pieces = ReadAll(reader, 1 + nSeed % 4096);
    Require(whole.m_points.size() == pieces.m_points.size() &&
                whole.m_values.size() == pieces.m_values.size() &&
                Same(whole.m_points.data(), pieces.m_points.data(), whole.m_points.size()) &&
                Same(whole.m_stored.data(), pieces.m_stored.data(), whole.m_stored.size()) &&
                Same(whole.m_values.data(), pieces.m_values.data(), whole.m_values.size()),
            "the same frames in any chunk size");
    for (std::size_t k = 0; k < whole.m_values.size(); ++k) {
        const float fValue = analog.Compute(k % data.m_nChannels, whole.m_stored[k]);
        Require(Same(&fValue, &whole.m_values[k], 1), "each value computed from its stored one");
    }
    CheckStretches(reader, whole, nSeed);
    CheckPlot(memory, pData, nSize, reader, whole, nSeed);
    // Writing and reading back the CSV files costs more than the reader's own checks: a
    // quarter of the inputs, and only those of few values, are exported.
    if (nSeed % 4 == 0 && whole.m_values.size() + whole.m_points.size() <= kCsvCells)
        CheckCsv(memory, reader, whole);
    return 0;
}
