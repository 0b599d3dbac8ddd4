#pragma once

// Builds C3D files byte by byte for the reader's tests and the fuzzer's seeds: any header
// words, groups, parameters of any type and a data section, laid out as the format's
// description says, block by block.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace tarvek::test {

class CC3dBuilder {
public:
    using Bytes = std::vector<std::uint8_t>;

    struct SRecord {
        std::string m_strName;
        std::int8_t m_nId = 0; // negative for a group
        std::int8_t m_nType = 0;
        Bytes m_dims;
        Bytes m_data;
        std::string m_strDescription;
    };

    std::uint8_t m_nProcessor = 84;
    std::uint16_t m_nPoints = 0;
    std::uint16_t m_nAnalogPerFrame = 0;
    std::uint16_t m_nFirstFrame = 1;
    std::uint16_t m_nLastFrame = 0;
    float m_fScale = -1.0f;
    float m_fFrameRate = 100.0f;
    // 0: the block after the parameter section.
    std::uint16_t m_nDataStart = 0;
    std::vector<SRecord> m_records;
    Bytes m_data;

    static void PutU16(Bytes& bytes, std::uint16_t n)
    {
        bytes.push_back(static_cast<std::uint8_t>(n));
        bytes.push_back(static_cast<std::uint8_t>(n >> 8));
    }
    static void PutFloat(Bytes& bytes, float f)
    {
        std::uint32_t nBits;
        std::memcpy(&nBits, &f, sizeof nBits);
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<std::uint8_t>(nBits >> (8 * i)));
    }

    void AddGroup(const std::string& strName, std::int8_t nId)
    {
        m_records.push_back({strName, nId, 0, {}, {}, strName + " parameters"});
    }
    void AddFloats(std::int8_t nGroup, const std::string& strName, const std::vector<float>& values,
                   Bytes dims = {})
    {
        Bytes data;
        for (const float f : values)
            PutFloat(data, f);
        if (dims.empty() && values.size() != 1)
            dims = {static_cast<std::uint8_t>(values.size())};
        m_records.push_back({strName, nGroup, 4, dims, data, ""});
    }
    void AddInt16s(std::int8_t nGroup, const std::string& strName, const std::vector<int>& values)
    {
        Bytes data;
        for (const int n : values)
            PutU16(data, static_cast<std::uint16_t>(n));
        const Bytes dims = values.size() == 1 ? Bytes{} : Bytes{static_cast<std::uint8_t>(values.size())};
        m_records.push_back({strName, nGroup, 2, dims, data, ""});
    }
    // Padded with spaces to the longest.
    void AddStrings(std::int8_t nGroup, const std::string& strName, const std::vector<std::string>& strings)
    {
        std::size_t nWidth = 0;
        for (const std::string& str : strings)
            nWidth = str.size() > nWidth ? str.size() : nWidth;
        Bytes data;
        for (std::string str : strings) {
            str.resize(nWidth, ' ');
            data.insert(data.end(), str.begin(), str.end());
        }
        m_records.push_back({strName,
                             nGroup,
                             -1,
                             {static_cast<std::uint8_t>(nWidth), static_cast<std::uint8_t>(strings.size())},
                             data,
                             ""});
    }
    SRecord* Find(std::int8_t nId, const std::string& strName)
    {
        for (SRecord& record : m_records)
            if (record.m_nId == nId && record.m_strName == strName)
                return &record;
        return nullptr;
    }

    struct SEvent {
        std::string m_strContext;
        std::string m_strLabel;
        std::string m_strDescription;
        float m_fMinutes;
        float m_fSeconds;
    };

    // A recording stored as calibrated floats: every scale 1, every offset 0, the units
    // given, and an EVENT group. The values run instant by instant, channel by channel.
    static CC3dBuilder Calibrated(const std::vector<std::string>& units, float fRate, int nPerFrame,
                                  const std::vector<float>& values, const std::vector<SEvent>& events)
    {
        const int nChannels = static_cast<int>(units.size());
        CC3dBuilder builder;
        builder.m_nAnalogPerFrame = static_cast<std::uint16_t>(nChannels * nPerFrame);
        builder.m_nLastFrame = static_cast<std::uint16_t>(values.size() / builder.m_nAnalogPerFrame);
        builder.m_fFrameRate = fRate / static_cast<float>(nPerFrame);
        std::vector<std::string> labels, descriptions;
        for (int c = 1; c <= nChannels; ++c) {
            labels.push_back((c < 10 ? "CH00" : "CH0") + std::to_string(c));
            descriptions.push_back("Channel " + std::to_string(c));
        }
        builder.AddGroup("ANALOG", -1);
        builder.AddGroup("POINT", -2);
        builder.AddGroup("EVENT", -4);
        builder.AddFloats(1, "GEN_SCALE", {1.0f});
        builder.AddInt16s(1, "USED", {nChannels});
        builder.AddFloats(1, "SCALE", std::vector<float>(units.size(), 1.0f),
                          {static_cast<std::uint8_t>(nChannels)});
        builder.AddInt16s(1, "OFFSET", std::vector<int>(units.size(), 0));
        builder.AddStrings(1, "UNITS", units);
        builder.AddStrings(1, "LABELS", labels);
        builder.AddStrings(1, "DESCRIPTIONS", descriptions);
        builder.AddFloats(1, "RATE", {fRate});
        builder.AddInt16s(2, "USED", {0});
        builder.AddFloats(2, "RATE", {builder.m_fFrameRate});
        builder.AddFloats(2, "SCALE", {-1.0f});
        std::vector<std::string> contexts, eventLabels, eventDescriptions;
        std::vector<float> times;
        for (const SEvent& event : events) {
            contexts.push_back(event.m_strContext);
            eventLabels.push_back(event.m_strLabel);
            eventDescriptions.push_back(event.m_strDescription);
            times.push_back(event.m_fMinutes);
            times.push_back(event.m_fSeconds);
        }
        builder.AddInt16s(4, "USED", {static_cast<int>(events.size())});
        builder.AddStrings(4, "CONTEXTS", contexts);
        builder.AddStrings(4, "LABELS", eventLabels);
        builder.AddStrings(4, "DESCRIPTIONS", eventDescriptions);
        builder.AddFloats(4, "TIMES", times, {2, static_cast<std::uint8_t>(events.size())});
        builder.AddInt16s(4, "ICON_IDS", std::vector<int>(events.size(), 0));
        builder.AddInt16s(4, "GENERIC_FLAGS", std::vector<int>(events.size(), 0));
        for (const float f : values)
            PutFloat(builder.m_data, f);
        return builder;
    }

    // The records, each pointing at the next; the last one's offset is 0.
    Bytes BuildSection() const
    {
        Bytes section = {0x01, 0x50, 0x00, m_nProcessor};
        for (std::size_t i = 0; i < m_records.size(); ++i) {
            const SRecord& record = m_records[i];
            Bytes body;
            if (record.m_nId > 0) {
                body.push_back(static_cast<std::uint8_t>(record.m_nType));
                body.push_back(static_cast<std::uint8_t>(record.m_dims.size()));
                body.insert(body.end(), record.m_dims.begin(), record.m_dims.end());
                body.insert(body.end(), record.m_data.begin(), record.m_data.end());
            }
            body.push_back(static_cast<std::uint8_t>(record.m_strDescription.size()));
            body.insert(body.end(), record.m_strDescription.begin(), record.m_strDescription.end());
            section.push_back(static_cast<std::uint8_t>(record.m_strName.size()));
            section.push_back(static_cast<std::uint8_t>(record.m_nId));
            section.insert(section.end(), record.m_strName.begin(), record.m_strName.end());
            PutU16(section, i + 1 == m_records.size() ? 0 : static_cast<std::uint16_t>(body.size() + 2));
            section.insert(section.end(), body.begin(), body.end());
        }
        section.resize((section.size() + 511) / 512 * 512, 0);
        section[2] = static_cast<std::uint8_t>(section.size() / 512);
        return section;
    }

    Bytes Build() const
    {
        const Bytes section = BuildSection();
        Bytes file;
        file.push_back(2);
        file.push_back(0x50);
        PutU16(file, m_nPoints);
        PutU16(file, m_nAnalogPerFrame);
        PutU16(file, m_nFirstFrame);
        PutU16(file, m_nLastFrame);
        PutU16(file, 0);
        PutFloat(file, m_fScale);
        PutU16(file, m_nDataStart ? m_nDataStart : static_cast<std::uint16_t>(2 + section.size() / 512));
        PutU16(file, 0);
        PutFloat(file, m_fFrameRate);
        file.resize(512, 0);
        file.insert(file.end(), section.begin(), section.end());
        file.insert(file.end(), m_data.begin(), m_data.end());
        return file;
    }
};

} // namespace tarvek::test
