#pragma once

#include "c3d/CC3dAnalog.h"
#include "c3d/CC3dDataSection.h"
#include "c3d/CC3dEvents.h"
#include "c3d/CC3dFrames.h"
#include "c3d/CC3dHeaderBlock.h"
#include "c3d/CC3dParameterSection.h"
#include "c3d/CC3dPoints.h"
#include "engine/CFile.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tarvek {

// Reads a C3D file of any of the format's processor types and storages the way tolerant
// readers do: it follows the header's block numbers, the records' offsets and the
// parameters, never a writer's own arithmetic. A fault it can read past gives a warning
// that says what was done; one it cannot gives the reason. The data section is read in
// chunks of bounded size, or any stretch of frames on its own.
class CC3dReader {
public:
    using SChannel = CC3dAnalog::SChannel;
    using SEvent = CC3dEvents::SEvent;
    // Frames in file order, a whole number at a time; false stops the read.
    using ChunkFn = std::function<bool(const CC3dFrames& frames)>;

    static constexpr std::size_t kChunkBytes = 1 << 20;

    explicit CC3dReader(CFile& file) : m_file(file) {}

    // Reads the header and the parameters and works out the frames the file holds.
    // Returns why the file cannot be read, or an empty text; GetWarnings says what it
    // read past.
    std::string Open();

    // After Open: decodes frames [nFirst, nFirst + nCount) (fewer at the end of the file),
    // the parts asked for (CC3dDataSection::EPart). Returns why reading failed, or an
    // empty text.
    std::string ReadFrames(std::uint64_t nFirst, std::size_t nCount, CC3dFrames& frames,
                           unsigned nParts = CC3dDataSection::kAll);
    // After Open: hands every frame to chunk, in order, each time those of at most
    // nChunkBytes of the file (or one frame).
    std::string ReadAll(const ChunkFn& chunk, unsigned nParts = CC3dDataSection::kAll,
                        std::size_t nChunkBytes = kChunkBytes);

    const std::vector<std::string>& GetWarnings() const { return m_warnings; }
    const CC3dHeaderBlock& GetHeader() const { return m_header; }
    const CC3dParameterSection& GetParameters() const { return m_parameters; }
    EC3dProcessor GetProcessor() const { return m_parameters.m_eProcessor; }
    const CC3dDataSection& GetData() const { return m_data; }
    const CC3dAnalog& GetAnalog() const { return m_analog; }
    const std::vector<SChannel>& GetChannels() const { return m_analog.m_channels; }
    const CC3dPoints& GetPoints() const { return m_points; }
    // The EVENT group's events, and the header's.
    const std::vector<SEvent>& GetEvents() const { return m_events.m_events; }
    const std::vector<CC3dHeaderBlock::SEvent>& GetHeaderEvents() const { return m_events.m_headerEvents; }

    // The whole frames the file holds, and those its header and parameters count (more
    // when the file is cut short).
    std::uint64_t GetFrames() const { return m_data.m_nFrames; }
    std::uint64_t GetCountedFrames() const { return m_nCountedFrames; }
    // The number of the first frame: 1 unless the trial was cut from a longer one.
    std::uint64_t GetFirstFrame() const { return m_nFirstFrame; }
    double GetFrameRate() const { return m_points.m_fRate; }
    // Samples per second of every channel.
    double GetAnalogRate() const { return m_analog.m_fRate; }
    // Seconds from frame 1 to the first frame the file holds.
    double GetStartTime() const;
    // Samples of each channel.
    std::uint64_t GetInstants() const { return m_data.m_nFrames * m_data.m_nSamplesPerFrame; }

private:
    std::string ReadSections();
    std::string ReadStorage();
    std::string ReadChannelCount();
    std::string ReadFrameCount();
    std::string ReadDataStart();
    std::string ReadRates();
    std::string ReadDescriptions();
    void Warn(std::string strWarning) { m_warnings.push_back(std::move(strWarning)); }

    CFile& m_file;
    std::uint64_t m_nLength = 0;
    std::vector<std::string> m_warnings;
    CC3dHeaderBlock m_header;
    CC3dParameterSection m_parameters;
    CC3dDataSection m_data;
    CC3dAnalog m_analog;
    CC3dPoints m_points;
    CC3dEvents m_events;
    std::uint64_t m_nCountedFrames = 0;
    std::uint64_t m_nFirstFrame = 1;
    // The header's count stops at 65535 and nothing else counts the frames: the file's
    // length tells how many there are.
    bool m_bCountedByLength = false;
};

} // namespace tarvek
