// tarvek-fuzz-c3d-seeds: writes the C3D reader's seed corpus into a folder: files the
// converter writes from several recordings, calibrated float files with events, frames
// with points, and damaged files.

#include "engine/CConversionJob.h"
#include "engine/CMemFileSystem.h"
#include "tests/support/CC3dBuilder.h"
#include "tests/support/CRecordingHost.h"
#include "tests/support/CWdqBuilder.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using tarvek::test::CC3dBuilder;
using tarvek::test::CWdqBuilder;

namespace {

std::filesystem::path g_folder;
int g_nWritten = 0;

void Write(const std::string& strName, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream file(g_folder / (strName + ".c3d"), std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ++g_nWritten;
}

// What the converter makes of a recording.
std::vector<std::uint8_t> Converted(int nChannels, double fRate, std::size_t nInstants,
                                    const std::vector<std::string>& annotations)
{
    CWdqBuilder builder;
    // A standard header just long enough for the channel entries.
    const int nHeaderSize = 110 + 36 * nChannels + 2;
    builder.m_nHeaderSize = static_cast<std::uint16_t>(nHeaderSize == 1156 ? 1158 : nHeaderSize);
    builder.m_nChannelByte = static_cast<std::uint8_t>(nChannels);
    builder.m_fInterval = 1.0 / fRate;
    for (std::size_t k = 0; k < nInstants * static_cast<std::size_t>(nChannels); ++k)
        builder.m_words.push_back(static_cast<std::uint16_t>(k * 2654435761u >> 13));
    for (int c = 0; c < nChannels; ++c)
        builder.m_calibration.push_back({10.0 / 8192 * (c + 1), -c});
    builder.SetAnnotations(annotations);
    tarvek::CMemFileSystem memory;
    memory.AddFile("/d/trial.wdq", builder.Build());
    tarvek::test::CRecordingHost host;
    host.m_records.m_bBatchMode = true;
    tarvek::CConversionJob job(host, memory);
    job.OnOpenDocument("/d/trial.wdq");
    const auto pTarget = memory.GetFile("/d/trial.c3d");
    return pTarget ? *pTarget : std::vector<std::uint8_t>();
}

std::vector<float> Ramp(std::size_t nCount)
{
    std::vector<float> values;
    for (std::size_t i = 0; i < nCount; ++i)
        values.push_back(static_cast<float>(i % 97) * 0.5f - 20);
    return values;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("Usage: tarvek-fuzz-c3d-seeds FOLDER\n", stderr);
        return 2;
    }
    g_folder = argv[1];
    std::filesystem::create_directories(g_folder);

    Write("converted-1-channel", Converted(1, 1000, 45, {"Left Quad"}));
    Write("converted-3-channels", Converted(3, 150, 70, {"Left Quad", "", "Right Ham"}));
    Write("converted-8-channels", Converted(8, 2000, 400, {}));
    Write("converted-uneven-rate", Converted(2, 1234, 100, {}));
    Write("converted-no-frame", Converted(1, 1000, 19, {}));

    const std::vector<CC3dBuilder::SEvent> events = {{"Left", "Foot Strike", "heel down", 0, 0.5f},
                                                     {"General", "Start", "", 1, 2.25f}};
    Write("calibrated-events",
          CC3dBuilder::Calibrated({"%", "mph", "degC"}, 200, 2, Ramp(3 * 400), events).Build());
    Write("calibrated-no-event", CC3dBuilder::Calibrated({"V"}, 100, 1, Ramp(300), {}).Build());
    CC3dBuilder late = CC3dBuilder::Calibrated({"N", "N"}, 1000, 10, Ramp(2 * 200), events);
    late.m_nFirstFrame = 11;
    late.m_nLastFrame = 20;
    Write("calibrated-late-start", late.Build());

    CC3dBuilder points;
    points.m_fScale = 0.1f;
    points.m_nPoints = 2;
    points.m_nAnalogPerFrame = 4;
    points.m_nLastFrame = 5;
    points.AddGroup("POINT", -2);
    points.AddGroup("ANALOG", -1);
    points.AddInt16s(2, "USED", {2});
    points.AddInt16s(1, "USED", {2});
    points.AddFloats(1, "SCALE", {0.5f, 0.25f});
    points.AddInt16s(1, "OFFSET", {4, -8});
    points.AddFloats(1, "GEN_SCALE", {2});
    points.AddFloats(1, "RATE", {200});
    points.AddStrings(1, "FORMAT", {"UNSIGNED"});
    for (int k = 0; k < 5 * (8 + 4); ++k)
        CC3dBuilder::PutU16(points.m_data, static_cast<std::uint16_t>(k * 977));
    Write("integers-after-points", points.Build());

    std::vector<std::uint8_t> cut = CC3dBuilder::Calibrated({"V"}, 100, 1, Ramp(300), events).Build();
    cut.resize(cut.size() - 3);
    Write("cut", cut);
    CC3dBuilder dec = CC3dBuilder::Calibrated({"V"}, 100, 1, Ramp(10), {});
    dec.m_nProcessor = 85;
    Write("dec", dec.Build());

    std::printf("%d seeds in %s\n", g_nWritten, argv[1]);
    return 0;
}
