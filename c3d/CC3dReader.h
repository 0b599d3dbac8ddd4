#pragma once

#include "c3d/CC3dDataSection.h"
#include "c3d/CC3dHeaderBlock.h"
#include "c3d/CC3dParameterSection.h"
#include "engine/CFile.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tarvek {

// Reads the analog channels and events of a C3D file the way any reader does: it follows
// the header's block numbers, the records' offsets and the parameters, never a writer's
// own arithmetic. The data section is streamed, so a file of any size needs only one
// chunk in memory. Every failure, a damaged file or a failing disk, comes back as a text.
class CC3dReader {
public:
    struct SChannel {
        std::string m_strLabel;
        std::string m_strDescription;
        std::string m_strUnits;
    };
    struct SEvent {
        std::string m_strLabel;
        std::string m_strDescription;
        std::string m_strContext;
        double m_fTime = 0; // seconds
    };
    // Calibrated values of nInstants instants, one value per channel each; false stops.
    using ChunkFn = std::function<bool(const float* pValues, std::size_t nInstants)>;

    static constexpr std::size_t kChunkBytes = 1 << 20;

    explicit CC3dReader(CFile& file) : m_file(file) {}

    // Reads the header and the parameters and checks that the file holds every frame they
    // count. Returns why the file cannot be read, or an empty text.
    std::string Open();

    // Hands the analog values of every frame to chunk, in order, a whole number of frames
    // at a time, each time from at most nChunkBytes of the file (or one frame). Returns
    // why reading failed, or an empty text; after Open only.
    std::string ReadAnalog(const ChunkFn& chunk, std::size_t nChunkBytes = kChunkBytes);

    const CC3dHeaderBlock& GetHeader() const { return m_header; }
    const CC3dParameterSection& GetParameters() const { return m_parameters; }
    const CC3dDataSection& GetData() const { return m_data; }
    const std::vector<SChannel>& GetChannels() const { return m_channels; }
    const std::vector<SEvent>& GetEvents() const { return m_events; }
    // Samples per second of every channel.
    double GetAnalogRate() const { return m_fAnalogRate; }
    // Seconds from frame 1 to the first frame the file holds.
    double GetStartTime() const { return m_fStartTime; }
    // Samples of each channel.
    std::uint64_t GetInstants() const { return m_data.m_nFrames * m_data.m_nSamplesPerFrame; }

private:
    std::string ReadSections();
    std::string ReadLayout();
    std::string ReadChannels();
    std::string ReadEvents();
    bool ReadAt(std::uint64_t nOffset, void* pBuffer, std::size_t nBytes);

    CFile& m_file;
    std::uint64_t m_nLength = 0;
    CC3dHeaderBlock m_header;
    CC3dParameterSection m_parameters;
    CC3dDataSection m_data;
    std::vector<SChannel> m_channels;
    std::vector<SEvent> m_events;
    double m_fAnalogRate = 0;
    double m_fStartTime = 0;
};

} // namespace tarvek
