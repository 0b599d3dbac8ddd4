// libFuzzer target: any bytes, taken as a C3D file, go through the library's reader and
// the pyramids the channel pane draws from. A file the reader accepts must fit the bytes
// it came in, give the same values whatever the chunk size, and give each channel's
// pyramid the range of that channel's finite values. Anything else aborts, and libFuzzer
// keeps the input.

#include "c3d/CC3dReader.h"
#include "engine/CMemFileSystem.h"
#include "plot/CChannelPlot.h"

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

void Require(bool bHolds, const std::string& strWhat)
{
    if (bHolds)
        return;
    std::fprintf(stderr, "broken: %s\n", strWhat.c_str());
    std::abort();
}

// Every value, read nChunkBytes of the file at a time.
std::vector<float> ReadValues(CC3dReader& reader, std::size_t nChunkBytes)
{
    std::vector<float> values;
    std::uint64_t nInstants = 0;
    const std::size_t nChannels = reader.GetChannels().size();
    const std::string strError = reader.ReadAnalog(
        [&](const float* pValues, std::size_t nCount) {
            Require(nCount > 0 && nCount % reader.GetData().m_nSamplesPerFrame == 0,
                    "whole frames per chunk");
            values.insert(values.end(), pValues, pValues + nCount * nChannels);
            nInstants += nCount;
            return true;
        },
        nChunkBytes);
    Require(strError.empty(), "the data an accepted file counts can be read: " + strError);
    Require(nInstants == reader.GetInstants(), "every instant handed over once");
    return values;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    CMemFileSystem memory;
    memory.AddFile(kPath, std::vector<std::uint8_t>(pData, pData + nSize));
    const std::unique_ptr<CFile> pFile = memory.OpenRead(kPath);
    CC3dReader reader(*pFile);
    const std::string strError = reader.Open();
    if (!strError.empty())
        return 0;

    const CC3dDataSection& data = reader.GetData();
    Require(reader.GetChannels().size() == data.m_nChannels, "one description per channel");
    Require(data.m_offsets.size() == data.m_nChannels && data.m_factors.size() == data.m_nChannels,
            "calibration per channel");
    Require(data.m_nOffset + data.m_nFrames * data.GetFrameBytes() <= nSize, "the frames lie in the file");
    Require(data.m_nChannels == 0 || std::isfinite(reader.GetAnalogRate()), "a finite rate for channels");

    const std::vector<float> values = ReadValues(reader, CC3dReader::kChunkBytes);
    const std::vector<float> oneFrameAtATime = ReadValues(reader, 1);
    Require(values.size() == oneFrameAtATime.size() &&
                (values.empty() ||
                 std::memcmp(values.data(), oneFrameAtATime.data(), values.size() * sizeof(float)) == 0),
            "the same values in any chunk size");

    // A small budget makes the pyramids use buckets on all but the smallest inputs.
    memory.AddFile(kPath, std::vector<std::uint8_t>(pData, pData + nSize));
    const std::atomic<bool> bCancel{false};
    CChannelPlot plot;
    Require(plot.Read(*memory.OpenRead(kPath), bCancel, 4096).empty(), "the plot reads what the reader read");
    Require(plot.m_channels.size() == data.m_nChannels && plot.m_nSamples == reader.GetInstants(),
            "the plot's channels and samples");
    for (std::size_t c = 0; c < plot.m_channels.size(); ++c) {
        SMinMax expected;
        for (std::size_t i = c; i < values.size(); i += data.m_nChannels)
            if (std::isfinite(values[i]))
                expected.Add(values[i]);
        const CMinMaxPyramid& pyramid = plot.m_channels[c].m_pyramid;
        Require(pyramid.GetCount() == plot.m_nSamples, "every sample in the pyramid");
        const SMinMax range = pyramid.GetRange(0, pyramid.GetCount());
        Require(range.IsEmpty() == expected.IsEmpty() &&
                    (range.IsEmpty() || (range.m_fMin == expected.m_fMin && range.m_fMax == expected.m_fMax)),
                "the pyramid's range is the channel's");
        Require(pyramid.Decimate(-1.0, static_cast<double>(pyramid.GetCount()) + 1, 7).size() == 7,
                "one range per column");
    }
    return 0;
}
