// tarvek-fuzz-c3d-seeds: writes the C3D reader's seed corpus into a folder: files the
// converter writes from several recordings, calibrated float files with events, frames
// with points in each processor's form and storage, the faults the reader reads past,
// and damaged files.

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

// Folder that each Write puts its file in; main sets it before the first Write.
std::filesystem::path g_folder;
// Counts the calls to Write, for the closing message.
int g_nWritten = 0;

// Writes the bytes to strName plus ".c3d" inside g_folder, replacing any file of that name.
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
    // 110 + 36 per channel + 2 comes to 1156 only for 29 channels (110 + 1044 + 2). That size is
    // moved to 1158 so the header never takes the legacy size.
    builder.m_nHeaderSize = static_cast<std::uint16_t>(nHeaderSize == 1156 ? 1158 : nHeaderSize);
    builder.m_nChannelByte = static_cast<std::uint8_t>(nChannels);
    // The recording stores the time between samples, so 1000 Hz becomes 0.001 s.
    builder.m_fInterval = 1.0 / fRate;
    // There is one word per channel per instant, nInstants × nChannels in all. Multiplying the
    // index and keeping its higher bits gives varied words rather than a ramp.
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
    // Converts the in-memory recording; the result is looked for under the same name with ".c3d".
    job.OnOpenDocument("/d/trial.wdq");
    const auto pTarget = memory.GetFile("/d/trial.c3d");
    // Returns an empty vector when the job left no such file, so a failed conversion still yields
    // a seed of zero bytes.
    return pTarget ? *pTarget : std::vector<std::uint8_t>();
}

// Values cycle through 97 steps of 0.5 from −20: i = 0 gives −20, i = 96 gives 28, and i = 97
// starts over.
std::vector<float> Ramp(std::size_t nCount)
{
    std::vector<float> values;
    for (std::size_t i = 0; i < nCount; ++i)
        values.push_back(static_cast<float>(i % 97) * 0.5f - 20);
    return values;
}

// A trial with points, channels and both kinds of events, in the form of nProcessor and
// the storage the scale's sign gives.
CC3dBuilder Trial(std::uint8_t nProcessor, float fScale)
{
    CC3dBuilder builder;
    builder.m_nProcessor = nProcessor;
    builder.m_fScale = fScale;
    builder.m_fFrameRate = 50;
    builder.m_nPoints = 3;
    // Two analog channels at 200 Hz over 50 Hz frames give 4 samples each per frame, 8 in all.
    builder.m_nAnalogPerFrame = 2 * 4;
    builder.m_nLastFrame = 6;
    builder.m_nEventKey = 12345;
    // At 50 Hz, 0.04 s and 0.08 s lie two and four frame periods in, inside the six frames.
    builder.m_headerEvents = {{"RHS", 0.04f, 0}, {"LTO", 0.08f, 1}};
    builder.AddGroup("POINT", -1);
    builder.AddGroup("ANALOG", -2);
    builder.AddGroup("EVENT", -3);
    builder.AddInt16s(1, "USED", {3});
    builder.AddFloats(1, "SCALE", {fScale});
    builder.AddFloats(1, "RATE", {50});
    builder.AddStrings(1, "LABELS", {"LASI", "RASI", "SACR"});
    builder.AddStrings(1, "UNITS", {"mm"});
    builder.AddInt16s(2, "USED", {2});
    builder.AddFloats(2, "SCALE", {0.125f, -2.5e-3f});
    builder.AddInt16s(2, "OFFSET", {-3, 2048});
    builder.AddFloats(2, "GEN_SCALE", {0.5f});
    builder.AddFloats(2, "RATE", {200});
    builder.AddStrings(2, "LABELS", {"EMG1", "FZ1"});
    builder.AddStrings(2, "UNITS", {"mV", "N"});
    builder.AddInt16s(3, "USED", {1});
    // The second list gives the array's dimensions, 2 by 1, for the two times.
    builder.AddFloats(3, "TIMES", {0, 0.06f}, {2, 1});
    builder.AddStrings(3, "LABELS", {"Foot Strike"});
    // Each frame holds 20 words: 3 points of 4 words (12), then 8 analog samples. n runs from
    // −2000 to 1999; for f = 1 and k = 2 it is 239 − 2000 = −1761.
    for (int f = 0; f < 6; ++f)
        for (int k = 0; k < 3 * 4 + 8; ++k) {
            const int n = (f * 37 + k * 101) % 4000 - 2000;
            // A negative scale selects float storage. Point coordinates become n × 0.25 (−440.25
            // for −1761), while each point's fourth word and the analog samples stay whole
            // numbers. A positive scale writes n as a 16-bit word. Word 7, the second point's
            // fourth word, is −1 in both forms (0xFFFF as a word).
            if (fScale < 0)
                CC3dBuilder::PutFloat(builder.m_data,
                                      k < 12 && k % 4 != 3 ? n * 0.25f : float(k == 7 ? -1 : n));
            else
                CC3dBuilder::PutU16(builder.m_data, static_cast<std::uint16_t>(k == 7 ? -1 : n));
        }
    return builder;
}

} // namespace

int main(int argc, char** argv)
{
    // Exactly one argument, the folder, is accepted; otherwise usage goes to stderr and the exit
    // code is 2.
    if (argc != 2) {
        std::fputs("Usage: tarvek-fuzz-c3d-seeds FOLDER\n", stderr);
        return 2;
    }
    g_folder = argv[1];
    // Creates the folder and any missing parents; an existing folder is kept.
    std::filesystem::create_directories(g_folder);

    Write("converted-1-channel", Converted(1, 1000, 45, {"Left Quad"}));
    Write("converted-3-channels", Converted(3, 150, 70, {"Left Quad", "", "Right Ham"}));
    // An empty annotation list leaves every channel without one.
    Write("converted-8-channels", Converted(8, 2000, 400, {}));
    Write("converted-uneven-rate", Converted(2, 1234, 100, {}));
    Write("converted-no-frame", Converted(1, 1000, 19, {}));

    // Two events shared by the calibrated seeds, calibrated-late-start and cut.
    const std::vector<CC3dBuilder::SEvent> events = {{"Left", "Foot Strike", "heel down", 0, 0.5f},
                                                     {"General", "Start", "", 1, 2.25f}};
    Write("calibrated-events",
          CC3dBuilder::Calibrated({"%", "mph", "degC"}, 200, 2, Ramp(3 * 400), events).Build());
    Write("calibrated-no-event", CC3dBuilder::Calibrated({"V"}, 100, 1, Ramp(300), {}).Build());
    CC3dBuilder late = CC3dBuilder::Calibrated({"N", "N"}, 1000, 10, Ramp(2 * 200), events);
    // Moves the frame range to 11–20, still ten frames, so the data does not begin at frame 1.
    late.m_nFirstFrame = 11;
    late.m_nLastFrame = 20;
    Write("calibrated-late-start", late.Build());

    // Frames of 2 points and 4 analog samples in integer storage, since the scale is positive.
    // POINT and ANALOG take group numbers 2 and 1, the reverse of Trial's order, and group 2's
    // parameter is added before group 1's.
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
    // 5 frames × (2 points × 4 words + 4 samples) make 60 words. k × 977 reaches 57643 at k = 59,
    // spreading the words over the 16-bit range.
    for (int k = 0; k < 5 * (8 + 4); ++k)
        CC3dBuilder::PutU16(points.m_data, static_cast<std::uint16_t>(k * 977));
    Write("integers-after-points", points.Build());

    std::vector<std::uint8_t> cut = CC3dBuilder::Calibrated({"V"}, 100, 1, Ramp(300), events).Build();
    // Drops the last three bytes, so the file ends partway through its data.
    cut.resize(cut.size() - 3);
    Write("cut", cut);

    // Six seeds, one for each processor form with integer (0.25) and float (−0.25) storage, named
    // for example "dec-floats".
    for (const std::uint8_t nProcessor : {CC3dBuilder::kIntel, CC3dBuilder::kDec, CC3dBuilder::kMips}) {
        for (const float fScale : {0.25f, -0.25f}) {
            const std::string strName = std::string(nProcessor == CC3dBuilder::kIntel ? "intel"
                                                    : nProcessor == CC3dBuilder::kDec ? "dec"
                                                                                      : "mips") +
                                        (fScale < 0 ? "-floats" : "-integers");
            Write(strName, Trial(nProcessor, fScale).Build());
        }
    }

    // The faults the reader reads past, each with a warning.
    CC3dBuilder noBlocks = Trial(CC3dBuilder::kDec, -0.25f);
    noBlocks.m_nBlockCount = 0;
    Write("fault-no-blocks", noBlocks.Build());
    CC3dBuilder fewBlocks = Trial(CC3dBuilder::kMips, 0.25f);
    // Three 200-character comments, 600 bytes, need more than one 512-byte block, while the block
    // count below claims one.
    fewBlocks.AddStrings(1, "COMMENTS",
                         {std::string(200, 'a'), std::string(200, 'b'), std::string(200, 'c')});
    fewBlocks.m_nBlockCount = 1;
    Write("fault-few-blocks", fewBlocks.Build());
    CC3dBuilder pastSection = Trial(CC3dBuilder::kMips, -0.25f);
    // Sets the TIMES entry's offset beyond the end of the parameter section.
    pastSection.Find(3, "TIMES")->m_nOffset = 0x3F01;
    Write("fault-offset-past", pastSection.Build());
    CC3dBuilder description = Trial(CC3dBuilder::kIntel, 0.25f);
    // Description lengths exceed their text: 250 on the ANALOG group, and 40 for "per second",
    // which has 10 characters.
    description.Find(-2, "ANALOG")->m_nDescriptionLength = 250;
    description.Find(2, "RATE")->m_strDescription = "per second";
    description.Find(2, "RATE")->m_nDescriptionLength = 40;
    Write("fault-descriptions", description.Build());
    CC3dBuilder dataStart = Trial(CC3dBuilder::kDec, 0.25f);
    // DATA_START gives 7, while the builder's own data start is set to 60 with 4 gap blocks, so
    // the two disagree.
    dataStart.AddInt16s(1, "DATA_START", {7});
    dataStart.m_nGapBlocks = 4;
    dataStart.m_nDataStart = 60;
    Write("fault-data-start", dataStart.Build());
    std::vector<std::uint8_t> cutFrames = Trial(CC3dBuilder::kMips, -0.25f).Build();
    // A float frame is 20 words of 4 bytes, 80 bytes, so cutting 50 leaves the last frame 30 bytes
    // long.
    cutFrames.resize(cutFrames.size() - 50);
    Write("fault-cut-frames", cutFrames);

    // More frames than the header counts, by TRIAL's fields.
    CC3dBuilder longTrial;
    longTrial.m_fScale = 1;
    longTrial.m_nAnalogPerFrame = 1;
    // 65535 is the most a 16-bit last frame can hold; the full 70000 frames are told only by
    // TRIAL.
    longTrial.m_nLastFrame = 65535;
    longTrial.m_fFrameRate = 2000;
    longTrial.AddGroup("ANALOG", -1);
    longTrial.AddGroup("TRIAL", -2);
    longTrial.AddInt16s(1, "USED", {1});
    longTrial.AddFloats(1, "SCALE", {0.5f});
    longTrial.AddInt16s(1, "OFFSET", {-7});
    longTrial.AddFloats(1, "RATE", {2000});
    // Each field is two words, low then high: the start is 1 + 0 × 65536 = 1 and the end is 4464 +
    // 1 × 65536 = 70000.
    longTrial.AddInt16s(2, "ACTUAL_START_FIELD", {1, 0});
    longTrial.AddInt16s(2, "ACTUAL_END_FIELD", {70000 - 65536, 1});
    // One analog word per frame, f × 7 wrapping modulo 65536.
    for (int f = 0; f < 70000; ++f)
        CC3dBuilder::PutU16(longTrial.m_data, static_cast<std::uint16_t>(f * 7));
    Write("long-trial", longTrial.Build());

    std::printf("%d seeds in %s\n", g_nWritten, argv[1]);
    return 0;
}
