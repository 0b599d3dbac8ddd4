#pragma once

#include "c3d/CGroup.h"
#include "c3d/CParam.h"
#include "engine/CByteStream.h"
#include "engine/CFileSystem.h"
#include "engine/CMessageSink.h"
#include "engine/CProgressSink.h"
#include "wdq/CChannelInfo.h"
#include "wdq/CEventMarker.h"
#include "wdq/CSampleStream.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarvek {

// Messages of the reading and writing stages, as the user sees them.
inline constexpr const char* kMsgNoChannelsLegacy = "No Channels found in file";
inline constexpr const char* kMsgSamplingRate = "Error in Sampling Rate";
inline constexpr const char* kMsgNoChannels = "Did not find channels in file";
inline constexpr const char* kMsgNoMemory = "Not Enough Memory";
inline constexpr const char* kMsgNoSamples = "No samples found in file";
inline constexpr const char* kMsgTooLarge = "The recording is too large for a C3D file";
inline constexpr const char* kMsgCannotWrite = "Could not open file to write";
inline constexpr const char* kMsgPacked = "Packed recordings cannot be converted";

// A C3D parameter's dimensions are single bytes: no more event markers fit in one file.
inline constexpr std::size_t kMaxEventMarkers = 255;

// The label of a marker in the calibrated layout: its comment, cut to the width of a
// label, or "Event" when it has none.
std::string GetEventLabel(const CEventMarker& marker);

// The converter of one WDQ source into one C3D target. Open reads the description of the
// source (header, annotations, parameter set, calibration); WriteC3D then streams the
// samples from the still open source into the target's data section, chunk by chunk.
class CCod {
public:
    CCod(CMessageSink& sink, CFileSystem& fileSystem = GetDiskFileSystem());
    CCod(const CCod&) = delete;
    CCod& operator=(const CCod&) = delete;

    bool Open();
    bool WriteC3D(const std::string& strTarget);
    void FreeAll();

    int FindParam(const std::string& strGroup, const std::string& strParam) const;

    // Reading pipeline and its stages.
    bool ReadSource();
    bool ReadHeaderSize();
    bool ReadLegacyHeader();
    bool ReadStandardHeader();
    bool ReadLargeHeader();
    bool ReadFormatFlags();
    void ReadAnnotations();
    void ReadChannelEntries();
    void ReadEvents();
    bool CheckSampleRate();
    void FitSamplesToFile();
    bool ChooseSamplesPerFrame();
    void ChooseWholeFrames();
    void ChooseFrameRate();
    void CreateGroups();
    void BuildParameters();
    void AddDataStart();
    void ApplyCalibratedLayout();
    bool AllocateSampleBuffer();
    void ApplyCalibration();
    void WarnOfWhatTheLayoutDrops();

    // Writers, in file order.
    int WriteHeader(COutStream& target);
    void WriteParameters(COutStream& target);
    void WriteAnalogData(COutStream& target);
    void WritePadding(COutStream& target, std::uint64_t nBytes);
    // Sample instants of the recording that the target's frames hold: in the default layout
    // the whole frames', the instants after them left out; in the calibrated layout every one.
    std::uint64_t GetWrittenInstants() const;
    // Instants at the end of the recording that the target leaves out, and in words:
    // "the last 152 instants of each channel (0.030 s)"; empty when none are.
    std::uint64_t GetLeftOutInstants() const;
    std::string DescribeLeftOutInstants() const;
    // Instants of the last frame that the recording does not fill: NaN in every channel.
    std::uint64_t GetPaddedInstants() const;
    // The length of the target WriteC3D would write, after Open, worked out without it.
    std::uint64_t GetTargetLength();

    // Frames of the target: whole ones in the default layout; in the calibrated layout also
    // a last one that the recording fills only in part.
    std::uint32_t GetFrameCount() const;
    // Seconds from the first sample to a marker.
    double GetSeconds(const CEventMarker& marker) const;

    std::int16_t m_nSamplesPerFrame = 10;
    float m_fFrameRate = 0;
    std::uint16_t m_nDataStart = 0;
    std::uint8_t m_nNextParam = 0;
    std::uint16_t m_nHeaderSize = 0;
    std::unique_ptr<CFile> m_srcFile;
    std::string m_strSourcePath;
    bool m_bBuffersAllocated = false;
    bool m_bExtendedHeader = false;
    std::int16_t m_nChannels = 0;
    float m_fSampleRate = 0;
    std::uint32_t m_nSamples = 0;
    std::uint64_t m_nTrailerOffset = 0;
    std::uint32_t m_nEventBytes = 0;
    std::uint16_t m_nAnnotationBytes = 0;
    std::vector<std::optional<CGroup>> m_groups;
    std::vector<std::optional<CParam>> m_params;
    std::vector<std::string> m_annotations;

    // Samples per channel that the header gives, before FitSamplesToFile.
    std::uint32_t m_nHeaderSamples = 0;
    // Chunk buffer of the sample stream, kSampleChunkBytes; allocated by AllocateSampleBuffer.
    std::unique_ptr<std::uint8_t[]> m_sampleBuffer;
    // Told of every chunk of the data section; may abandon the conversion.
    CProgressSink* m_pProgress = nullptr;
    // Calibrated values in floating point instead of the raw counts.
    bool m_bCalibrated = false;
    // The recording's format word: HiRes samples keep their two low bits as data; packed
    // recordings hold averages at per-channel rates, which this converter cannot read.
    bool m_bHiRes = false;
    bool m_bPacked = false;
    // Each channel's information entry, in channel order.
    std::vector<CChannelInfo> m_channelInfo;
    // The first kMaxEventMarkers event markers inside the written frames, and how many
    // were found: one more than kMaxEventMarkers means "more".
    std::vector<CEventMarker> m_events;
    std::uint64_t m_nEventMarkers = 0;
    // Calibrated values of one piece of samples, as little-endian floats; kCalibratedPieceBytes.
    std::unique_ptr<std::uint8_t[]> m_valueBuffer;

private:
    bool ChooseDefaultSamplesPerFrame();
    bool Fail(const char* pszMessage, EMessageIcon eIcon);
    void ComputeSampleCount(std::uint32_t nDataBytes);
    std::uint32_t ReadDataByteCount();

    CMessageSink& m_sink;
    CFileSystem& m_fileSystem;
};

} // namespace tarvek
