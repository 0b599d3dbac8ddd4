/*
 * Prints what a C3D file holds, either as one JSON object or as indented text, from a CC3dReader
 * opened on the file. PrintC3dInfo opens the file and, on failure, reports through the host and
 * prints a "could not open" result. Otherwise it forwards the reader's warnings to the host and
 * hands the reader to PrintJson or PrintText. Nested JSON is built bottom up: each point, channel,
 * event, parameter and group becomes a finished object string. JsonArray joins these strings, and
 * AddRaw inserts them so they are not quoted a second time.
 */
#include "cli/C3dInfo.h"

#include "c3d/CC3dReader.h"
#include "cli/CJson.h"
#include "engine/CConversionJob.h"

#include <algorithm>

namespace tarvek {

namespace {

// A parameter's values in text: at most this many, then how many there are.
constexpr std::size_t kShownValues = 8;

const char* TypeName(std::int8_t nType)
{
    // Any type code other than char, byte and int16 is named "float".
    switch (nType) {
    case CC3dParameter::kChar:
        return "char";
    case CC3dParameter::kByte:
        return "byte";
    case CC3dParameter::kInt16:
        return "int16";
    default:
        return "float";
    }
}

std::string Dimensions(const CC3dParameter& param)
{
    std::string str;
    // Example: dimensions {32, 5} give "32x5"; a parameter with no dimensions gives "scalar".
    for (const std::uint8_t nDim : param.m_dims)
        str += (str.empty() ? "" : "x") + std::to_string(nDim);
    return str.empty() ? "scalar" : str;
}

std::string Quoted(const std::string& str)
{
    return "\"" + str + "\"";
}

// Two spaces and the text, when there is one.
std::string After(const std::string& str)
{
    return str.empty() ? str : "  " + str;
}

// Texts for characters, numbers otherwise; each as JSON or as text for a person.
std::vector<std::string> Values(const CC3dParameter& param, bool bJson)
{
    std::vector<std::string> values;
    if (param.m_nType == CC3dParameter::kChar) {
        // JSON output escapes each string through JsonString, while text output only wraps it in
        // quotes.
        for (const std::string& str : param.GetStrings())
            values.push_back(bJson ? JsonString(str) : Quoted(str));
        return values;
    }
    // Numbers go through JsonNumber in both forms, so text and JSON show the same digits.
    for (std::size_t i = 0; i < param.GetCount(); ++i)
        values.push_back(JsonNumber(param.GetNumber(i)));
    return values;
}

std::string JsonArray(const std::vector<std::string>& items)
{
    // The items must already be JSON text: {"1","2"} gives "[1,2]" and no items give "[]".
    std::string str = "[";
    for (std::size_t i = 0; i < items.size(); ++i)
        str += (i ? "," : "") + items[i];
    return str + "]";
}

std::string Storage(const CC3dReader& reader)
{
    // Wording for the text form; PrintJson says "float" or "integer" instead.
    return reader.GetData().m_bFloats ? "floats" : "16-bit integers";
}

void PrintJson(CCliHost& host, const CC3dReader& reader, const std::string& strSource, std::FILE* pOut)
{
    const CC3dAnalog& analog = reader.GetAnalog();
    const CC3dPoints& points = reader.GetPoints();
    const CC3dParameterSection& parameters = reader.GetParameters();
    std::vector<std::string> pointList, channelList, events, headerEvents, groups;
    // Each object is turned into a string at once, so the list can later be joined by JsonArray.
    for (const CC3dPoints::SPoint& point : points.m_points)
        pointList.push_back(CJsonObject()
                                .Add("label", point.m_strLabel)
                                .Add("description", point.m_strDescription)
                                .ToString());
    for (const CC3dAnalog::SChannel& channel : analog.m_channels)
        channelList.push_back(CJsonObject()
                                  .Add("label", channel.m_strLabel)
                                  .Add("description", channel.m_strDescription)
                                  .Add("units", channel.m_strUnits)
                                  .Add("scale", static_cast<double>(channel.m_fScale))
                                  .Add("offset", static_cast<double>(channel.m_fOffset))
                                  .ToString());
    // Events read from the parameters and the events of the header block are listed separately.
    for (const CC3dReader::SEvent& event : reader.GetEvents())
        events.push_back(CJsonObject()
                             .Add("time", event.m_fTime)
                             .Add("label", event.m_strLabel)
                             .Add("description", event.m_strDescription)
                             .Add("context", event.m_strContext)
                             .ToString());
    for (const CC3dHeaderBlock::SEvent& event : reader.GetHeaderEvents())
        headerEvents.push_back(CJsonObject()
                                   .Add("time", static_cast<double>(event.m_fTime))
                                   .Add("label", event.m_strLabel)
                                   .Add("display", static_cast<long long>(event.m_nDisplay))
                                   .ToString());
    // Parameters are matched to a group by id in one pass over all parameters per group. A
    // parameter whose group id matches no group is not printed.
    for (const CC3dGroup& group : parameters.m_groups) {
        std::vector<std::string> params;
        for (const CC3dParameter& param : parameters.m_params) {
            if (param.m_nGroupId != group.m_nId)
                continue;
            std::vector<std::string> dims;
            for (const std::uint8_t nDim : param.m_dims)
                dims.push_back(std::to_string(nDim));
            params.push_back(CJsonObject()
                                 .Add("name", param.m_strName)
                                 .Add("description", param.m_strDescription)
                                 .Add("locked", static_cast<long long>(param.m_bLocked))
                                 .Add("type", TypeName(param.m_nType))
                                 .AddRaw("dimensions", JsonArray(dims))
                                 .AddRaw("values", JsonArray(Values(param, true)))
                                 .ToString());
        }
        groups.push_back(CJsonObject()
                             .Add("name", group.m_strName)
                             .Add("id", static_cast<long long>(group.m_nId))
                             .Add("description", group.m_strDescription)
                             .Add("locked", static_cast<long long>(group.m_bLocked))
                             .AddRaw("parameters", JsonArray(params))
                             .ToString());
    }
    const CC3dDataSection& data = reader.GetData();
    CJsonObject object;
    // data_start is the 1-based 512-byte block of the data offset: offset 5120 gives block 11.
    // "messages" and "warnings" also carry what PrintC3dInfo forwarded before this call.
    object.Add("source", strSource)
        .Add("result", "Read")
        .Add("processor", GetProcessorName(reader.GetProcessor()))
        .Add("processor_type", static_cast<long long>(reader.GetProcessor()))
        .Add("storage", data.m_bFloats ? "float" : "integer")
        .Add("scale_factor", static_cast<double>(reader.GetHeader().m_fScale))
        .Add("data_start", static_cast<long long>(data.m_nOffset / 512 + 1))
        .Add("frames", static_cast<long long>(reader.GetFrames()))
        .Add("counted_frames", static_cast<long long>(reader.GetCountedFrames()))
        .Add("first_frame", static_cast<long long>(reader.GetFirstFrame()))
        .Add("start_time", reader.GetStartTime())
        .Add("frame_rate", reader.GetFrameRate())
        .Add("analog_rate", reader.GetAnalogRate())
        .Add("samples_per_frame", static_cast<long long>(data.m_nSamplesPerFrame))
        .Add("points", static_cast<long long>(points.m_points.size()))
        .Add("point_units", points.m_strUnits)
        .Add("point_scale", static_cast<double>(points.m_fScale))
        .AddRaw("point_list", JsonArray(pointList))
        .Add("channels", static_cast<long long>(analog.m_channels.size()))
        .Add("gen_scale", static_cast<double>(analog.m_fGenScale))
        .Add("bits", static_cast<long long>(analog.m_nBits))
        .Add("format", analog.m_bUnsigned ? "unsigned" : "signed")
        .AddRaw("channel_list", JsonArray(channelList))
        .AddRaw("events", JsonArray(events))
        .AddRaw("header_events", JsonArray(headerEvents))
        .AddRaw("groups", JsonArray(groups))
        .Add("messages", host.m_messages)
        .Add("warnings", host.m_warnings);
    // Writes a single line, so each call prints one JSON object per line.
    std::fprintf(pOut, "%s\n", object.ToString().c_str());
}

void PrintText(const CC3dReader& reader, const std::string& strSource, std::FILE* pOut)
{
    const CC3dAnalog& analog = reader.GetAnalog();
    const CC3dPoints& points = reader.GetPoints();
    const CC3dDataSection& data = reader.GetData();
    std::fprintf(pOut, "%s\n", strSource.c_str());
    std::fprintf(pOut, "  processor:         %s (%d)\n", GetProcessorName(reader.GetProcessor()),
                 static_cast<int>(reader.GetProcessor()));
    // The block number uses the same arithmetic as data_start in the JSON form.
    std::fprintf(pOut, "  storage:           %s (scale factor %s), data from block %llu\n",
                 Storage(reader).c_str(), JsonNumber(reader.GetHeader().m_fScale).c_str(),
                 static_cast<unsigned long long>(data.m_nOffset / 512 + 1));
    // The frames line is left open for the optional counted note and is ended by the newline at
    // the start of the next print.
    std::fprintf(pOut, "  frames:            %llu, the first numbered %llu",
                 static_cast<unsigned long long>(reader.GetFrames()),
                 static_cast<unsigned long long>(reader.GetFirstFrame()));
    // The counted number appears only when it differs from the frame count.
    if (reader.GetCountedFrames() != reader.GetFrames())
        std::fprintf(pOut, " (%llu counted)", static_cast<unsigned long long>(reader.GetCountedFrames()));
    std::fprintf(pOut, "\n  frame rate:        %s per second\n", JsonNumber(reader.GetFrameRate()).c_str());
    std::fprintf(pOut, "  analog rate:       %s per second, %zu samples per frame\n",
                 JsonNumber(reader.GetAnalogRate()).c_str(), data.m_nSamplesPerFrame);
    std::fprintf(pOut, "  points:            %zu, in %s, POINT:SCALE %s\n", points.m_points.size(),
                 points.m_strUnits.empty() ? "(no units)" : points.m_strUnits.c_str(),
                 JsonNumber(points.m_fScale).c_str());
    for (const CC3dPoints::SPoint& point : points.m_points)
        std::fprintf(pOut, "    %s%s\n", point.m_strLabel.c_str(), After(point.m_strDescription).c_str());
    std::fprintf(pOut, "  analog channels:   %zu, GEN_SCALE %s, BITS %d, %s\n", analog.m_channels.size(),
                 JsonNumber(analog.m_fGenScale).c_str(), analog.m_nBits,
                 analog.m_bUnsigned ? "unsigned" : "signed");
    for (const CC3dAnalog::SChannel& channel : analog.m_channels)
        std::fprintf(pOut, "    %s  scale %s  offset %s  units %s%s\n", channel.m_strLabel.c_str(),
                     JsonNumber(channel.m_fScale).c_str(), JsonNumber(channel.m_fOffset).c_str(),
                     channel.m_strUnits.empty() ? "(none)" : channel.m_strUnits.c_str(),
                     After(channel.m_strDescription).c_str());
    std::fprintf(pOut, "  events:            %zu\n", reader.GetEvents().size());
    for (const CC3dReader::SEvent& event : reader.GetEvents())
        std::fprintf(pOut, "    at %s s%s%s%s\n", JsonNumber(event.m_fTime).c_str(),
                     After(event.m_strContext).c_str(), After(event.m_strLabel).c_str(),
                     After(event.m_strDescription).c_str());
    std::fprintf(pOut, "  header events:     %zu\n", reader.GetHeaderEvents().size());
    // A nonzero display flag is shown as "(hidden)".
    for (const CC3dHeaderBlock::SEvent& event : reader.GetHeaderEvents())
        std::fprintf(pOut, "    at %s s  %s%s\n", JsonNumber(event.m_fTime).c_str(), event.m_strLabel.c_str(),
                     event.m_nDisplay == 0 ? "" : "  (hidden)");

    const CC3dParameterSection& parameters = reader.GetParameters();
    std::fprintf(pOut, "  groups:            %zu\n", parameters.m_groups.size());
    for (const CC3dGroup& group : parameters.m_groups) {
        std::fprintf(pOut, "    %s  (%d%s)%s\n", group.m_strName.c_str(), group.m_nId,
                     group.m_bLocked ? ", locked" : "", After(group.m_strDescription).c_str());
        for (const CC3dParameter& param : parameters.m_params) {
            if (param.m_nGroupId != group.m_nId)
                continue;
            const std::vector<std::string> values = Values(param, false);
            std::string strValues;
            // At most kShownValues values are joined. With 10 values the line ends ", ... (10 in
            // all)".
            for (std::size_t i = 0; i < values.size() && i < kShownValues; ++i)
                strValues += (i ? ", " : "") + values[i];
            if (values.size() > kShownValues)
                strValues += ", ... (" + std::to_string(values.size()) + " in all)";
            std::fprintf(pOut, "      %s  %s %s%s = %s%s\n", param.m_strName.c_str(), TypeName(param.m_nType),
                         Dimensions(param).c_str(), param.m_bLocked ? ", locked" : "", strValues.c_str(),
                         After(param.m_strDescription).c_str());
        }
    }
}

} // namespace

bool PrintC3dInfo(CCliHost& host, const std::string& strSource, bool bJson, std::FILE* pOut)
{
    CFileSystem& fileSystem = GetDiskFileSystem();
    // Declared before reader, so the file is destroyed after the reader built on it.
    const std::unique_ptr<CFile> file = fileSystem.OpenRead(strSource);
    std::string strError;
    std::unique_ptr<CC3dReader> reader;
    if (file) {
        reader = std::make_unique<CC3dReader>(*file);
        // Open returns an empty string on success, otherwise the reason it failed.
        strError = reader->Open();
        if (!strError.empty())
            host.ShowMessage("Could not read file " + strSource + ": " + strError, EMessageIcon::Warning);
    }
    // A failed open or a failed read both give the "could not open" result. After a read failure,
    // the host holds both messages.
    if (!file || !strError.empty()) {
        host.ShowMessage("Could not open file " + strSource, EMessageIcon::Warning);
        if (bJson)
            std::fprintf(pOut, "%s\n",
                         CJsonObject()
                             .Add("source", strSource)
                             .Add("result", kResultCouldNotOpen)
                             .Add("messages", host.m_messages)
                             .Add("warnings", host.m_warnings)
                             .ToString()
                             .c_str());
        else
            std::fprintf(pOut, "%s: %s\n", kResultCouldNotOpen, strSource.c_str());
        return false;
    }
    // The warnings reach the host before either printer runs.
    for (const std::string& strWarning : reader->GetWarnings())
        host.ShowWarning(strWarning);
    if (bJson)
        PrintJson(host, *reader, strSource, pOut);
    else
        PrintText(*reader, strSource, pOut);
    // Returns true only when the file was read and printed.
    return true;
}

} // namespace tarvek
