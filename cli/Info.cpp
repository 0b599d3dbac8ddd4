/*
 * Serves --info for one file. PrintInfo first checks that the path exists and is not a folder,
 * then passes C3D names to PrintC3dInfo. Any other file is opened as a recording through CCod with
 * the calibrated setting and described by PrintDescription, either as one JSON object on a line or
 * as indented text. Every failure goes through PrintFailure with a result word. The messages and
 * warnings collected in host appear in the JSON output.
 */
#include "cli/Info.h"

#include "cli/C3dInfo.h"
#include "cli/CJson.h"
#include "cli/FindRecordings.h"
#include "engine/CCod.h"
#include "engine/CConversionJob.h"
#include "engine/RecordingName.h"

namespace tarvek {

namespace {

// Legacy without the extended header; otherwise the header size decides between large and
// standard.
const char* Variant(const CCod& cod)
{
    if (!cod.m_bExtendedHeader)
        return "legacy";
    return cod.m_nHeaderSize > 5296 ? "large" : "standard";
}

const char* Format(const CCod& cod)
{
    if (cod.m_bPacked)
        return "packed";
    return cod.m_bHiRes ? "hires" : "standard";
}

// Returns a reference into cod.m_params, which stays valid only until cod.FreeAll in PrintInfo.
const CParam& Param(const CCod& cod, const char* pszGroup, const char* pszName)
{
    return *cod.m_params[static_cast<std::size_t>(cod.FindParam(pszGroup, pszName))];
}

// JSON carries the source, the result, "format": "packed" when known, and the host's messages and
// warnings; text is "RESULT: path", with a note for a packed recording.
void PrintFailure(CCliHost& host, const std::string& strSource, bool bJson, std::FILE* pOut,
                  const char* pszResult, bool bPacked)
{
    if (bJson) {
        CJsonObject object;
        object.Add("source", strSource).Add("result", pszResult);
        if (bPacked)
            object.Add("format", "packed");
        object.Add("messages", host.m_messages).Add("warnings", host.m_warnings);
        std::fprintf(pOut, "%s\n", object.ToString().c_str());
    } else {
        std::fprintf(pOut, "%s: %s%s\n", pszResult, strSource.c_str(), bPacked ? " (packed recording)" : "");
    }
}

void PrintDescription(CCliHost& host, const CCod& cod, const std::string& strSource, const COptions& options,
                      std::FILE* pOut)
{
    const bool bJson = options.m_bJson;
    const CParam& labels = Param(cod, "Analog", "Labels");
    const CParam& descriptions = Param(cod, "Analog", "Descriptions");
    const CParam& sides = Param(cod, "EMG", "Side");
    const CParam& scales = Param(cod, "Analog", "Scale");
    const CParam& offsets = Param(cod, "Analog", "Offset");
    if (bJson) {
        std::string strChannels = "[";
        for (int i = 0; i < cod.m_nChannels; ++i) {
            const auto n = static_cast<std::size_t>(i);
            CJsonObject channel;
            // The description is cut to the length given by the parameter's first dimension in
            // JSON only; the text output prints it whole.
            channel.Add("label", labels.m_strings[n])
                .Add("description", descriptions.m_strings[n].substr(0, descriptions.m_pDims[0]))
                .Add("side", sides.m_strings[n])
                .Add("scale", static_cast<double>(scales.GetFloat(i)))
                .Add("offset", static_cast<long long>(offsets.GetInteger(i)))
                .Add("m", cod.m_channelInfo[n].m_fScale)
                .Add("b", cod.m_channelInfo[n].m_fOffset)
                .Add("units", cod.m_channelInfo[n].m_strUnits);
            // Commas go before every element but the first. The finished arrays are added with
            // AddRaw so they are inserted as JSON, not quoted as strings.
            strChannels += (i ? "," : "") + channel.ToString();
        }
        std::string strEvents = "[";
        for (std::size_t i = 0; i < cod.m_events.size(); ++i) {
            CJsonObject event;
            event.Add("instant", static_cast<long long>(cod.m_events[i].m_nInstant))
                .Add("time", cod.GetSeconds(cod.m_events[i]))
                .Add("comment", cod.m_events[i].m_strComment);
            strEvents += (i ? "," : "") + event.ToString();
        }
        CJsonObject object;
        // The target is always the one beside the source; ParseOptions refuses -o with --info, so
        // no output folder can apply.
        object.Add("source", strSource)
            .Add("target", MakeTargetPath(strSource, options.GetNaming()))
            .Add("result", "Read")
            .Add("variant", Variant(cod))
            .Add("header_size", static_cast<long long>(cod.m_nHeaderSize))
            .Add("format", Format(cod))
            .Add("channels", static_cast<long long>(cod.m_nChannels))
            .Add("sample_rate", static_cast<double>(cod.m_fSampleRate))
            .Add("header_samples", static_cast<long long>(cod.m_nHeaderSamples))
            .Add("samples", static_cast<long long>(cod.m_nSamples))
            .Add("samples_per_frame", static_cast<long long>(cod.m_nSamplesPerFrame))
            .Add("frame_rate", static_cast<double>(cod.m_fFrameRate))
            .Add("layout", cod.m_bCalibrated ? "calibrated" : "default")
            .Add("frames", static_cast<long long>(cod.GetFrameCount()))
            .Add("instants_left_out", static_cast<long long>(cod.GetLeftOutInstants()))
            .Add("instants_padded", static_cast<long long>(cod.GetPaddedInstants()))
            .Add("annotations", cod.m_annotations)
            .AddRaw("channel_list", strChannels + "]")
            .Add("event_markers", static_cast<long long>(cod.m_nEventMarkers))
            .AddRaw("events", strEvents + "]")
            .Add("messages", host.m_messages)
            .Add("warnings", host.m_warnings);
        std::fprintf(pOut, "%s\n", object.ToString().c_str());
        return;
    }
    std::fprintf(pOut, "%s\n", strSource.c_str());
    // The text form starts here; numbers go through JsonNumber so they read the same as in the
    // JSON form.
    std::fprintf(pOut, "  header:            %s, %u bytes\n", Variant(cod), cod.m_nHeaderSize);
    std::fprintf(pOut, "  samples are:       %s\n",
                 cod.m_bHiRes ? "HiRes, 16 bits of data" : "standard, 14 bits of data");
    std::fprintf(pOut, "  channels:          %d\n", cod.m_nChannels);
    std::fprintf(pOut, "  sample rate:       %s per second\n", JsonNumber(cod.m_fSampleRate).c_str());
    std::fprintf(pOut, "  samples:           %u per channel", cod.m_nSamples);
    // The header's own count is shown only when it differs from the count used.
    if (cod.m_nSamples != cod.m_nHeaderSamples)
        std::fprintf(pOut, " (header gives %u)", cod.m_nHeaderSamples);
    std::fprintf(pOut, "\n  samples per frame: %d\n", cod.m_nSamplesPerFrame);
    std::fprintf(pOut, "  frame rate:        %s per second\n", JsonNumber(cod.m_fFrameRate).c_str());
    std::fprintf(pOut, "  frames:            %u (%s layout)\n", cod.GetFrameCount(),
                 cod.m_bCalibrated ? "calibrated" : "default");
    if (cod.GetLeftOutInstants() != 0)
        std::fprintf(pOut, "  left out:          %s\n", cod.DescribeLeftOutInstants().c_str());
    // The last frame is padded with NaN. Example: 10 instants per frame with 3 padded prints "7 of
    // 10 instants".
    if (const std::uint64_t nPadded = cod.GetPaddedInstants())
        std::fprintf(pOut, "  last frame:        %llu of %d instants; NaN in the others\n",
                     static_cast<unsigned long long>(cod.m_nSamplesPerFrame - nPadded),
                     cod.m_nSamplesPerFrame);
    for (int i = 0; i < cod.m_nChannels; ++i) {
        const auto n = static_cast<std::size_t>(i);
        const CChannelInfo& channel = cod.m_channelInfo[n];
        std::fprintf(pOut, "  %s  side %s  m %s  b %s  units %s  %s\n", labels.m_strings[n].c_str(),
                     sides.m_strings[n].c_str(), JsonNumber(channel.m_fScale).c_str(),
                     JsonNumber(channel.m_fOffset).c_str(),
                     channel.m_strUnits.empty() ? "(none)" : channel.m_strUnits.c_str(),
                     descriptions.m_strings[n].c_str());
    }
    // The count printed is of the events kept; "more than" is added when the recording claims more
    // markers than kMaxEventMarkers.
    std::fprintf(pOut, "  event markers:     %s%llu\n",
                 cod.m_nEventMarkers > kMaxEventMarkers ? "more than " : "",
                 static_cast<unsigned long long>(cod.m_events.size()));
    for (const CEventMarker& marker : cod.m_events)
        std::fprintf(pOut, "    at %u (%s s)  %s\n", marker.m_nInstant,
                     JsonNumber(cod.GetSeconds(marker)).c_str(), marker.m_strComment.c_str());
}

} // namespace

bool PrintInfo(CCliHost& host, const std::string& strSource, const COptions& options, std::FILE* pOut)
{
    const bool bJson = options.m_bJson;
    CFileSystem& fileSystem = GetDiskFileSystem();
    // Existence is checked before the folder test, so a missing path gets the not-found result and
    // a folder gets could-not-open with its own message.
    if (!fileSystem.Exists(strSource)) {
        host.ShowMessage("The selected file could not be found", EMessageIcon::Warning);
        PrintFailure(host, strSource, bJson, pOut, kResultNotFound, false);
        return false;
    }
    CFileStatus status;
    if (fileSystem.GetFileStatus(strSource, status) && status.m_eKind == CFileStatus::EKind::Folder) {
        host.ShowMessage(strSource + kMsgFolderWithoutSearch, EMessageIcon::Warning);
        PrintFailure(host, strSource, bJson, pOut, kResultCouldNotOpen, false);
        return false;
    }
    // C3D files are chosen by name alone.
    if (IsC3dName(strSource))
        return PrintC3dInfo(host, strSource, bJson, pOut);
    CCod cod(host, fileSystem);
    cod.m_strSourcePath = strSource;
    cod.m_bCalibrated = options.m_bCalibrated;
    bool bRead;
    // Only CFileException is caught and turned into a warning and a failed open; other exceptions
    // leave PrintInfo.
    try {
        bRead = cod.Open();
    } catch (const CFileException& error) {
        host.ShowMessage("Could not read file " + strSource + ": " + error.m_strReason,
                         EMessageIcon::Warning);
        bRead = false;
    }
    if (!bRead) {
        host.ShowMessage("Could not open file " + strSource, EMessageIcon::Warning);
        // m_bPacked is passed along so a packed recording is named as such even though it could
        // not be opened.
        PrintFailure(host, strSource, bJson, pOut, kResultCouldNotOpen, cod.m_bPacked);
        return false;
    }
    PrintDescription(host, cod, strSource, options, pOut);
    // Runs after printing, since PrintDescription holds references into cod's parameters.
    cod.FreeAll();
    return true;
}

} // namespace tarvek
