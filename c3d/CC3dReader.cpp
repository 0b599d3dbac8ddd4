/*
 * Opens a C3D file in a fixed chain of steps, each of which fills fields that later steps read.
 * The chain covers the header block and parameter section, the points' storage and scale, the
 * analog channel count, the frame count and data start, the rates, and the channel, point and
 * event descriptions. A step either returns a reason that stops Open, or warns and goes on. After
 * Open, frames are decoded by the data section, either a stretch at a time or the whole file in
 * chunks.
 */
#include "c3d/CC3dReader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tarvek {

namespace {

// Block numbers in the header count from 1, so block n starts at byte 512 × (n − 1).
constexpr std::uint64_t kBlockBytes = 512;

bool IsPositive(double fValue)
{
    return std::isfinite(fValue) && fValue > 0;
}

// The first value of a numeric parameter, or NaN.
double FirstNumber(const CC3dParameter* pParam)
{
    if (!pParam || pParam->m_nType == CC3dParameter::kChar || pParam->GetCount() == 0)
        return std::nan("");
    return pParam->GetNumber(0);
}

std::string Number(double fValue)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", fValue);
    return text;
}

} // namespace

std::string CC3dReader::Open()
{
    try {
        // The order matters. ReadStorage needs the parameters, ReadRates needs the samples per
        // frame from ReadChannelCount, and ReadDescriptions needs the channel and point counts.
        // The first non-empty text ends Open.
        for (auto step : {&CC3dReader::ReadSections, &CC3dReader::ReadStorage, &CC3dReader::ReadChannelCount,
                          &CC3dReader::ReadFrameCount, &CC3dReader::ReadDataStart, &CC3dReader::ReadRates,
                          &CC3dReader::ReadDescriptions}) {
            std::string strError = (this->*step)();
            if (!strError.empty())
                return strError;
        }
        return {};
    } catch (const CFileException& e) {
        return "Could not read the file: " + e.m_strReason;
    }
}

std::string CC3dReader::ReadSections()
{
    m_nLength = m_file.GetLength();
    std::vector<std::uint8_t> block(CC3dHeaderBlock::kBytes);
    m_file.Seek(0);
    if (m_file.ReadZeroFilled(block.data(), block.size()) != block.size())
        return "The file is shorter than a C3D header block";
    // The key is read first, and the parameter section's header gives the processor type, whose
    // byte order m_header.Read then needs. For example, parameter block 2 starts at byte 512.
    std::string strError = m_header.ReadKey(block.data());
    if (strError.empty())
        strError = m_parameters.ReadHeader(m_file, kBlockBytes * (m_header.m_nParameterBlock - 1u));
    if (!strError.empty())
        return strError;
    m_header.Read(block.data(), CC3dByteOrder(m_parameters.m_eProcessor), m_warnings);
    // A data start of 0 in the header gives 0, which means the records are bounded by the section
    // alone. Block 10 gives byte 4608.
    const std::uint64_t nDataStart =
        m_header.m_nDataStart > 0 ? kBlockBytes * (m_header.m_nDataStart - 1u) : 0;
    return m_parameters.ReadRecords(m_file, nDataStart, m_warnings);
}

std::string CC3dReader::ReadStorage()
{
    m_data.m_eProcessor = m_parameters.m_eProcessor;
    float fScale = m_header.m_fScale;
    const double fParameter = FirstNumber(m_parameters.Find("POINT", "SCALE"));
    const bool bParameter = std::isfinite(fParameter) && fParameter != 0;
    // This test is true for zero and for NaN alike. The sign of the scale decides the storage:
    // negative means float frames.
    if (!(fScale > 0 || fScale < 0)) {
        if (!bParameter)
            return "The header's scale factor is zero or not a number, so the frames' storage is unknown";
        Warn("The header's scale factor is zero or not a number; POINT:SCALE (" + Number(fParameter) +
             ") tells the frames' storage");
        // For example, a header scale of 0 with POINT:SCALE -0.1 reads float frames and scales by
        // 0.1.
        fScale = static_cast<float>(fParameter);
    } else if (bParameter && (fParameter < 0) != (fScale < 0)) {
        Warn(std::string("The header's scale factor says the frames hold ") +
             (fScale < 0 ? "floats" : "integers") + ", POINT:SCALE (" + Number(fParameter) +
             ") the other; the header is followed");
    } else if (bParameter && fScale > 0 && static_cast<float>(fParameter) != fScale) {
        Warn("The header's scale factor " + Number(fScale) + " and POINT:SCALE " + Number(fParameter) +
             " differ; the points are scaled by POINT:SCALE");
    }
    m_data.m_bFloats = fScale < 0;
    // A usable POINT:SCALE always sets the points' scale, even when its sign disagrees with the
    // header. The storage, however, follows the header's sign.
    m_points.m_fScale = bParameter ? static_cast<float>(fParameter) : fScale;
    m_data.m_fPointScale = std::fabs(m_points.m_fScale);

    m_data.m_nPoints = m_header.m_nPoints;
    // A disagreeing POINT:USED only warns, and the frames keep the header's point count.
    if (const CC3dParameter* pUsed = m_parameters.Find("POINT", "USED");
        pUsed && pUsed->GetWhole(0) != m_header.m_nPoints)
        Warn("POINT:USED counts " + std::to_string(pUsed->GetWhole(0)) + " points, the header " +
             std::to_string(m_header.m_nPoints) + "; the frames are read with the header's");
    return {};
}

std::string CC3dReader::ReadChannelCount()
{
    std::int64_t nChannels = 0;
    // A missing ANALOG:USED is accepted only when the header counts no analog values per frame.
    if (const CC3dParameter* pUsed = m_parameters.Find("ANALOG", "USED"))
        nChannels = pUsed->GetWhole(0);
    else if (m_header.m_nAnalogPerFrame != 0)
        return "ANALOG:USED is missing";
    if (nChannels < 0)
        return "ANALOG:USED is not a number of channels";
    if (nChannels == 0 && m_header.m_nAnalogPerFrame != 0)
        return "The header counts analog values in each frame, but ANALOG:USED no channel";
    // For example, 20 values per frame over 4 channels gives 5 samples per frame, while 3 channels
    // fail here. nChannels is positive, so the modulo cannot divide by zero.
    if (nChannels > 0 && m_header.m_nAnalogPerFrame % nChannels != 0)
        return "The header's " + std::to_string(m_header.m_nAnalogPerFrame) +
               " analog values per frame are no multiple of the " + std::to_string(nChannels) + " channels";
    m_data.m_nChannels = static_cast<std::size_t>(nChannels);
    m_data.m_nSamplesPerFrame = nChannels == 0 ? 0 : m_header.m_nAnalogPerFrame / m_data.m_nChannels;
    return {};
}

std::string CC3dReader::ReadRates()
{
    double fFrameRate = m_header.m_fFrameRate;
    const double fParameter = FirstNumber(m_parameters.Find("POINT", "RATE"));
    if (IsPositive(fParameter)) {
        // The comparison is made as floats because the header holds its rate as a float.
        if (IsPositive(fFrameRate) && static_cast<float>(fParameter) != m_header.m_fFrameRate)
            Warn("The header's frame rate " + Number(fFrameRate) + " and POINT:RATE " + Number(fParameter) +
                 " differ; POINT:RATE is used");
        fFrameRate = fParameter;
    }
    const std::size_t nPerFrame = m_data.m_nSamplesPerFrame;
    double fAnalogRate = FirstNumber(m_parameters.Find("ANALOG", "RATE"));
    // With no frame rate, it is taken from the analog rate. For example, 1000 Hz with 10 samples
    // per frame gives 100 frames per second.
    if (!IsPositive(fFrameRate) && IsPositive(fAnalogRate) && nPerFrame > 0)
        fFrameRate = fAnalogRate / static_cast<double>(nPerFrame);
    // With no ANALOG:RATE, the analog rate is the frame rate times the samples per frame, which is
    // 0 when there are no channels.
    if (!IsPositive(fAnalogRate))
        fAnalogRate = fFrameRate * static_cast<double>(nPerFrame);
    // A rate that is still not positive is an error only for the part the file actually has:
    // channels need an analog rate, and points need a frame rate.
    if (m_data.m_nChannels > 0 && !IsPositive(fAnalogRate))
        return "The analog sample rate is not a positive number";
    if (m_data.m_nPoints > 0 && !IsPositive(fFrameRate))
        return "The frame rate is not a positive number";
    m_points.m_fRate = fFrameRate;
    m_analog.m_fRate = fAnalogRate;
    return {};
}

std::string CC3dReader::ReadDescriptions()
{
    m_analog.Read(m_parameters, m_data.m_nChannels, m_warnings);
    // The offsets and factors are taken per channel, in channel order, to calibrate the data
    // section's analog values.
    m_data.m_bUnsigned = m_analog.m_bUnsigned;
    std::vector<float> offsets, factors;
    for (std::size_t c = 0; c < m_data.m_nChannels; ++c) {
        offsets.push_back(m_analog.m_channels[c].m_fOffset);
        factors.push_back(m_analog.GetFactor(c));
    }
    m_data.Calibrate(offsets, factors);
    // Points are described with the header's count, the one the frames are read with.
    m_points.Read(m_parameters, m_data.m_nPoints);
    m_events.Read(m_parameters, m_header, m_warnings);
    return {};
}

double CC3dReader::GetStartTime() const
{
    // For example, a first frame of 101 at 100 Hz starts at 1.0 s. Without a positive rate the
    // start time is 0.
    return IsPositive(GetFrameRate()) ? (static_cast<double>(m_nFirstFrame) - 1.0) / GetFrameRate() : 0.0;
}

std::string CC3dReader::ReadFrames(std::uint64_t nFirst, std::size_t nCount, CC3dFrames& frames,
                                   unsigned nParts)
{
    return m_data.Read(m_file, nFirst, nCount, frames, nParts);
}

std::string CC3dReader::ReadAll(const ChunkFn& chunk, unsigned nParts, std::size_t nChunkBytes)
{
    const std::size_t nFrameBytes = m_data.GetFrameBytes();
    // A frame of no bytes means there is nothing to hand on, and that counts as success.
    if (nFrameBytes == 0)
        return {};
    // Whole frames per chunk, at least one. For example, 1 MiB with 400-byte frames gives 2621
    // frames, and a frame larger than the chunk gives 1.
    const std::size_t nChunkFrames = std::max<std::size_t>(1, nChunkBytes / nFrameBytes);
    CC3dFrames frames;
    // The same frames object is refilled for each chunk, and the last chunk may hold fewer frames.
    for (std::uint64_t nFirst = 0; nFirst < m_data.m_nFrames; nFirst += nChunkFrames) {
        std::string strError = m_data.Read(m_file, nFirst, nChunkFrames, frames, nParts);
        if (!strError.empty())
            return strError;
        // A false from the callback stops reading without an error.
        if (!chunk(frames))
            break;
    }
    return {};
}

} // namespace tarvek
