#include "c3d/CC3dReader.h"

#include <algorithm>
#include <cmath>

namespace tarvek {

namespace {

constexpr std::uint64_t kBlockBytes = 512;

// A count held in a parameter: a whole number from 0 to 65535, or -1.
long Count(const CC3dParameter& param)
{
    if (param.GetCount() == 0)
        return -1;
    const double fValue = param.GetNumber(0);
    if (!(fValue >= 0 && fValue <= 65535) || fValue != std::floor(fValue))
        return -1;
    return static_cast<long>(fValue);
}

bool IsPositive(double fValue)
{
    return std::isfinite(fValue) && fValue > 0;
}

// The strings of a parameter; none when the file lacks it.
std::vector<std::string> FindStrings(const CC3dParameterSection& parameters, const char* pszGroup,
                                     const char* pszName)
{
    const CC3dParameter* pParam = parameters.Find(pszGroup, pszName);
    return pParam ? pParam->GetStrings() : std::vector<std::string>();
}

std::string Entry(const std::vector<std::string>& strings, std::size_t nIndex)
{
    return nIndex < strings.size() ? strings[nIndex] : std::string();
}

} // namespace

bool CC3dReader::ReadAt(std::uint64_t nOffset, void* pBuffer, std::size_t nBytes)
{
    m_file.Seek(nOffset);
    return m_file.ReadZeroFilled(pBuffer, nBytes) == nBytes;
}

std::string CC3dReader::Open()
{
    try {
        for (auto step : {&CC3dReader::ReadSections, &CC3dReader::ReadLayout, &CC3dReader::ReadChannels,
                          &CC3dReader::ReadEvents}) {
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
    if (!ReadAt(0, block.data(), block.size()))
        return "The file is shorter than a C3D header block";
    std::string strError = m_header.Read(block.data());
    if (!strError.empty())
        return strError;

    const std::uint64_t nSectionStart = kBlockBytes * (m_header.m_nParameterBlock - 1u);
    std::uint8_t sectionHeader[4];
    if (!ReadAt(nSectionStart, sectionHeader, sizeof sectionHeader))
        return "The file ends before its parameter section";
    const std::size_t nSectionBytes = kBlockBytes * sectionHeader[2];
    if (nSectionBytes == 0)
        return "The parameter section counts no blocks";
    if (nSectionStart + nSectionBytes > m_nLength)
        return "The file ends inside its parameter section of " + std::to_string(sectionHeader[2]) +
               " blocks";
    std::vector<std::uint8_t> section(nSectionBytes);
    if (!ReadAt(nSectionStart, section.data(), section.size()))
        return "The file became shorter while it was read";
    return m_parameters.Read(section.data(), section.size());
}

std::string CC3dReader::ReadLayout()
{
    if (!(m_header.m_fScale > 0 || m_header.m_fScale < 0))
        return "The header's scale factor is zero or not a number, so the frames' storage is unknown";
    m_data.m_bFloats = m_header.HoldsFloats();
    m_data.m_nPoints = m_header.m_nPoints;
    if (const CC3dParameter* pUsed = m_parameters.Find("POINT", "USED"))
        if (Count(*pUsed) != m_header.m_nPoints)
            return "POINT:USED disagrees with the header's " + std::to_string(m_header.m_nPoints) + " points";

    long nChannels = 0;
    if (const CC3dParameter* pUsed = m_parameters.Find("ANALOG", "USED"))
        nChannels = Count(*pUsed);
    else if (m_header.m_nAnalogPerFrame != 0)
        return "ANALOG:USED is missing";
    if (nChannels < 0)
        return "ANALOG:USED is not a number of channels";
    if (nChannels == 0 && m_header.m_nAnalogPerFrame != 0)
        return "The header counts analog values in each frame, but ANALOG:USED no channel";
    if (nChannels > 0 && m_header.m_nAnalogPerFrame % nChannels != 0)
        return "The header's " + std::to_string(m_header.m_nAnalogPerFrame) +
               " analog values per frame are no multiple of the " + std::to_string(nChannels) + " channels";
    m_data.m_nChannels = static_cast<std::size_t>(nChannels);
    m_data.m_nSamplesPerFrame = nChannels == 0 ? 0 : m_header.m_nAnalogPerFrame / m_data.m_nChannels;

    if (m_header.m_nLastFrame + 1u < m_header.m_nFirstFrame)
        return "The header's last frame " + std::to_string(m_header.m_nLastFrame) +
               " comes before its first " + std::to_string(m_header.m_nFirstFrame);
    m_data.m_nFrames = m_header.m_nLastFrame + 1u - m_header.m_nFirstFrame;

    const std::uint64_t nSectionEnd = m_header.m_nParameterBlock + std::uint64_t{m_parameters.m_nBlocks};
    if (m_header.m_nDataStart < nSectionEnd)
        return "The data section starts in block " + std::to_string(m_header.m_nDataStart) +
               ", before the end of the parameter section";
    m_data.m_nOffset = kBlockBytes * (m_header.m_nDataStart - 1u);
    const std::uint64_t nDataBytes = m_data.m_nFrames * m_data.GetFrameBytes();
    if (m_data.m_nOffset > m_nLength || nDataBytes > m_nLength - m_data.m_nOffset)
        return "The file ends inside its data section: " + std::to_string(m_data.m_nFrames) + " frames of " +
               std::to_string(m_data.GetFrameBytes()) + " bytes do not fit in the " +
               std::to_string(m_nLength - std::min(m_nLength, m_data.m_nOffset)) + " bytes after block " +
               std::to_string(m_header.m_nDataStart - 1);

    double fFrameRate = m_header.m_fFrameRate;
    if (const CC3dParameter* pRate = m_parameters.Find("POINT", "RATE"); pRate && pRate->GetCount() > 0)
        fFrameRate = pRate->GetNumber(0);
    if (IsPositive(fFrameRate))
        m_fStartTime = (m_header.m_nFirstFrame - 1.0) / fFrameRate;
    m_fAnalogRate = fFrameRate * static_cast<double>(m_data.m_nSamplesPerFrame);
    if (const CC3dParameter* pRate = m_parameters.Find("ANALOG", "RATE"); pRate && pRate->GetCount() > 0)
        m_fAnalogRate = pRate->GetNumber(0);
    if (nChannels > 0 && !IsPositive(m_fAnalogRate))
        return "The analog sample rate is not a positive number";
    return {};
}

std::string CC3dReader::ReadChannels()
{
    const std::size_t nChannels = m_data.m_nChannels;
    if (nChannels == 0)
        return {};
    const CC3dParameter* pScale = m_parameters.Find("ANALOG", "SCALE");
    const CC3dParameter* pOffset = m_parameters.Find("ANALOG", "OFFSET");
    if (!pScale || !pOffset)
        return pScale ? "ANALOG:OFFSET is missing" : "ANALOG:SCALE is missing";
    if (pScale->GetCount() < nChannels || pOffset->GetCount() < nChannels)
        return std::string("ANALOG:") + (pScale->GetCount() < nChannels ? "SCALE" : "OFFSET") +
               " holds fewer values than the " + std::to_string(nChannels) + " channels";
    float fGenScale = 1;
    if (const CC3dParameter* pGen = m_parameters.Find("ANALOG", "GEN_SCALE"); pGen && pGen->GetCount() > 0)
        fGenScale = static_cast<float>(pGen->GetNumber(0));
    m_data.m_bUnsigned = Entry(FindStrings(m_parameters, "ANALOG", "FORMAT"), 0) == "UNSIGNED";

    const std::vector<std::string> labels = FindStrings(m_parameters, "ANALOG", "LABELS");
    const std::vector<std::string> descriptions = FindStrings(m_parameters, "ANALOG", "DESCRIPTIONS");
    const std::vector<std::string> units = FindStrings(m_parameters, "ANALOG", "UNITS");
    for (std::size_t c = 0; c < nChannels; ++c) {
        m_channels.push_back({Entry(labels, c), Entry(descriptions, c), Entry(units, c)});
        // Every number a parameter holds is a float or a 16-bit or 8-bit integer: exact as a float.
        m_data.m_offsets.push_back(static_cast<float>(pOffset->GetNumber(c)));
        m_data.m_factors.push_back(static_cast<float>(pScale->GetNumber(c)) * fGenScale);
    }
    return {};
}

std::string CC3dReader::ReadEvents()
{
    const CC3dParameter* pUsed = m_parameters.Find("EVENT", "USED");
    if (!pUsed)
        return {};
    const long nEvents = Count(*pUsed);
    if (nEvents < 0)
        return "EVENT:USED is not a number of events";
    const CC3dParameter* pTimes = m_parameters.Find("EVENT", "TIMES");
    if (nEvents > 0 && (!pTimes || pTimes->GetCount() < 2 * static_cast<std::size_t>(nEvents)))
        return "EVENT:TIMES holds no time for every one of the " + std::to_string(nEvents) + " events";
    const std::vector<std::string> labels = FindStrings(m_parameters, "EVENT", "LABELS");
    const std::vector<std::string> descriptions = FindStrings(m_parameters, "EVENT", "DESCRIPTIONS");
    const std::vector<std::string> contexts = FindStrings(m_parameters, "EVENT", "CONTEXTS");
    for (std::size_t i = 0; i < static_cast<std::size_t>(nEvents); ++i)
        m_events.push_back({Entry(labels, i), Entry(descriptions, i), Entry(contexts, i),
                            60 * pTimes->GetNumber(2 * i) + pTimes->GetNumber(2 * i + 1)});
    return {};
}

std::string CC3dReader::ReadAnalog(const ChunkFn& chunk, std::size_t nChunkBytes)
{
    const std::size_t nPerFrame = m_data.GetAnalogPerFrame();
    if (nPerFrame == 0 || m_data.m_nFrames == 0)
        return {};
    const std::size_t nFrameBytes = m_data.GetFrameBytes();
    const auto nChunkFrames = static_cast<std::size_t>(
        std::min<std::uint64_t>(std::max<std::size_t>(1, nChunkBytes / nFrameBytes), m_data.m_nFrames));
    std::vector<std::uint8_t> bytes(nChunkFrames * nFrameBytes);
    std::vector<float> values(nChunkFrames * nPerFrame);
    try {
        std::uint64_t nOffset = m_data.m_nOffset;
        for (std::uint64_t nLeft = m_data.m_nFrames; nLeft > 0;) {
            const auto nFrames = static_cast<std::size_t>(std::min<std::uint64_t>(nLeft, nChunkFrames));
            if (!ReadAt(nOffset, bytes.data(), nFrames * nFrameBytes))
                return "The file became shorter while it was read";
            m_data.DecodeAnalog(bytes.data(), nFrames, values.data());
            if (!chunk(values.data(), nFrames * m_data.m_nSamplesPerFrame))
                return {};
            nOffset += nFrames * nFrameBytes;
            nLeft -= nFrames;
        }
    } catch (const CFileException& e) {
        return "Could not read the file: " + e.m_strReason;
    }
    return {};
}

} // namespace tarvek
