// tarvek-mkwdq: writes a synthetic WDQ recording of EMG-like channels, for the shipped
// sample, demonstrations and benchmarks.

#include "tests/support/CWdqBuilder.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

namespace {

// Printed to stderr with exit status 2 whenever the arguments cannot be used: a missing or
// dash-led output path, an unknown option, or values out of range.
const char* const kUsage =
    "Usage: tarvek-mkwdq OUT.wdq [OPTION VALUE]...\n"
    "  --channels N       channels (1 to 255; default 4)\n"
    "  --rate R           samples per second of each channel (default 1000)\n"
    "  --seconds S        length of the recording (default 2)\n"
    "  --annotate A,B,..  channel annotations\n"
    "  --units U,V,...    unit tags of the channels (up to 6 bytes each; \\xF8 for the degree sign)\n"
    "  --offset B         calibration intercept of every channel (default 0)\n"
    "  --hires 1          16-bit HiRes samples: the two low bits are data\n"
    "  --packed 1         mark the recording as packed (which cannot be converted)\n"
    "  --marker I[:TEXT]  an event marker at sample instant I, with a comment; repeatable\n"
    "  --claim N          the header claims N more bytes of samples than the file holds\n";

// Splits at every comma and keeps empty pieces: "a,,b" gives {"a", "", "b"}, and an empty string
// gives one empty piece.
std::vector<std::string> SplitList(const std::string& str)
{
    std::vector<std::string> parts;
    std::size_t nStart = 0;
    for (;;) {
        const std::size_t nComma = str.find(',', nStart);
        parts.push_back(str.substr(nStart, nComma - nStart));
        if (nComma == std::string::npos)
            return parts;
        nStart = nComma + 1;
    }
}

// "\xF8" in an argument stands for that byte, as shells cannot pass the logger's code page.
std::string UnEscape(const std::string& str)
{
    std::string strOut;
    for (std::size_t i = 0; i < str.size(); ++i) {
        // Needs the backslash, the "x" and two more characters all present (indices i to i+3); a
        // shorter tail is copied as it stands.
        if (str[i] == '\\' && i + 3 < str.size() && str[i + 1] == 'x') {
            // The two characters are read as hex; strtol stops at the first non-hex character, so
            // "\xZZ" yields a zero byte.
            strOut += static_cast<char>(std::strtol(str.substr(i + 2, 2).c_str(), nullptr, 16));
            // With the loop's own increment this skips all four characters, so "\xF8C" becomes
            // that byte followed by "C".
            i += 3;
        } else {
            strOut += str[i];
        }
    }
    return strOut;
}

} // namespace

int main(int argc, char** argv)
{
    // The output path must come first; a first argument starting with "-" counts as a missing
    // path.
    if (argc < 2 || argv[1][0] == '-') {
        std::fputs(kUsage, stderr);
        return 2;
    }
    int nChannels = 4;
    double fRate = 1000;
    double fSeconds = 2;
    double fOffset = 0;
    bool bHiRes = false;
    bool bPacked = false;
    long long nClaim = 0;
    std::vector<std::string> annotations;
    std::vector<std::string> units;
    std::vector<std::string> markers;
    // Options are read as name/value pairs from argv[2] on; a final name without a value is
    // ignored, and a repeated option replaces the earlier value, except --marker, which appends.
    for (int i = 2; i + 1 < argc; i += 2) {
        const std::string strOption = argv[i];
        if (strOption == "--channels")
            nChannels = std::atoi(argv[i + 1]);
        else if (strOption == "--rate")
            fRate = std::atof(argv[i + 1]);
        else if (strOption == "--seconds")
            fSeconds = std::atof(argv[i + 1]);
        else if (strOption == "--annotate")
            annotations = SplitList(argv[i + 1]);
        else if (strOption == "--units")
            units = SplitList(UnEscape(argv[i + 1]));
        else if (strOption == "--offset")
            fOffset = std::atof(argv[i + 1]);
        else if (strOption == "--hires")
            bHiRes = std::atoi(argv[i + 1]) != 0;
        else if (strOption == "--packed")
            bPacked = std::atoi(argv[i + 1]) != 0;
        else if (strOption == "--marker")
            markers.push_back(argv[i + 1]);
        else if (strOption == "--claim")
            nClaim = std::atoll(argv[i + 1]);
        else {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    // The count is stored in a single byte, hence 255; zero seconds gives a recording with no
    // samples.
    if (nChannels < 1 || nChannels > 255 || fRate <= 0 || fSeconds < 0) {
        std::fputs(kUsage, stderr);
        return 2;
    }

    tarvek::test::CWdqBuilder builder;
    // The header grows by 36 bytes per channel: 4 channels give 110 + 144 + 2 = 256 bytes.
    builder.m_nHeaderSize = static_cast<std::uint16_t>(110 + 36 * nChannels + 2);
    // Only 29 channels reach 1156 (110 + 1044 + 2); that size alone is raised by two bytes.
    if (builder.m_nHeaderSize == 1156)
        builder.m_nHeaderSize += 2;
    builder.m_nChannelByte = static_cast<std::uint8_t>(nChannels);
    builder.m_fInterval = 1.0 / fRate;
    builder.SetAnnotations(annotations);
    builder.m_units = units;
    builder.m_nFormat = static_cast<std::uint16_t>((bHiRes ? 0x0002 : 0) | (bPacked ? 0x4000 : 0));
    // Truncated toward zero: 1000 samples per second for 2 seconds gives 2000 instants, each with
    // one word per channel, interleaved by instant.
    const auto nSamples = static_cast<std::size_t>(fRate * fSeconds);
    for (int c = 0; c < nChannels; ++c)
        builder.m_calibration.push_back({10.0 / 8192, fOffset});
    // Bursts of activity on a small baseline, each channel at its own pace; the two low
    // bits of each word are not data and stay zero.
    unsigned nNoise = 12345;
    builder.m_words.reserve(nSamples * static_cast<std::size_t>(nChannels));
    for (std::size_t s = 0; s < nSamples; ++s) {
        const double t = static_cast<double>(s) / fRate;
        for (int c = 0; c < nChannels; ++c) {
            // A fixed-seed linear congruential step, so every run writes the same bytes for the
            // same options.
            nNoise = nNoise * 1103515245u + 12345u;
            const double fNoise = static_cast<double>((nNoise >> 16) & 0x3FF) / 1024.0 - 0.5;
            // Channel c swells and fades at 0.5 + 0.2·c cycles per second: channel 0 at 0.5 Hz,
            // channel 1 at 0.7 Hz.
            const double fEnvelope = 0.5 + 0.5 * std::sin(2 * std::numbers::pi * (0.5 + 0.2 * c) * t);
            // Noise of up to ±3000 under the envelope, plus a steady 50 Hz sine of amplitude 40.
            const double fValue = 6000 * fEnvelope * fNoise + 40 * std::sin(2 * std::numbers::pi * 50 * t);
            // In HiRes the value is scaled by four before rounding, so the two low bits carry the
            // fraction; otherwise it is rounded first and shifted up two bits below, leaving them
            // zero.
            const auto nSample = static_cast<int>(std::lround(bHiRes ? 4 * fValue : fValue));
            // Negative samples wrap to 16-bit two's complement: -3 becomes -12, stored as 0xFFF4.
            builder.m_words.push_back(static_cast<std::uint16_t>(bHiRes ? nSample : nSample * 4));
        }
    }
    // Markers without time stamps: the negated instant (in words for HiRes), then the
    // pointer to the comment.
    for (const std::string& strMarker : markers) {
        // Without a colon nColon is npos, so the whole argument is the instant and no comment is
        // added.
        const std::size_t nColon = strMarker.find(':');
        long long nInstant = std::atoll(strMarker.substr(0, nColon).c_str());
        // In HiRes the instant is counted in words: instant 10 with 4 channels becomes 40.
        if (bHiRes)
            nInstant *= nChannels;
        builder.AddEventLongs({static_cast<std::int32_t>(-nInstant)});
        if (nColon != std::string::npos)
            builder.AddEventLongs({builder.AddComment(strMarker.substr(nColon + 1))});
    }
    // Only a positive --claim overrides the data size; otherwise the header keeps the builder's
    // own value.
    if (nClaim > 0)
        builder.m_nDataBytes =
            static_cast<std::uint32_t>(builder.DataBytes() + static_cast<std::uint64_t>(nClaim));
    const std::vector<std::uint8_t> bytes = builder.Build();
    // Opening, writing every byte and closing must all succeed; any failure is reported against
    // the path with exit status 1.
    std::FILE* pFile = std::fopen(argv[1], "wb");
    if (!pFile || std::fwrite(bytes.data(), 1, bytes.size(), pFile) != bytes.size() ||
        std::fclose(pFile) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
