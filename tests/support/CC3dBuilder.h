#pragma once

// Builds C3D files byte by byte for the reader's tests and the fuzzer's seeds: any header
// words, groups, parameters of any type and a data section, laid out as the format's
// description says, block by block, for any of its processor types. Values are given in
// the Intel form (little-endian integers, IEEE floats) and turned into the processor's on
// the way out; the fields that real files get wrong can be set to anything.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace tarvek::test {

class CC3dBuilder {
public:
    using Bytes = std::vector<std::uint8_t>;

    static constexpr std::uint8_t kIntel = 84;
    static constexpr std::uint8_t kDec = 85;
    static constexpr std::uint8_t kMips = 86;

    struct SRecord {
        std::string m_strName;
        std::int8_t m_nId = 0; // negative for a group
        std::int8_t m_nType = 0;
        Bytes m_dims;
        Bytes m_data; // Intel form
        std::string m_strDescription;
        bool m_bLocked = false;
        // -1: the offset to the next record as it should be (0 for the last one).
        int m_nOffset = -1;
        // -1: the description's length.
        int m_nDescriptionLength = -1;
    };

    struct SHeaderEvent {
        std::string m_strLabel;
        float m_fTime;
        std::uint8_t m_nDisplay;
    };

    std::uint8_t m_nProcessor = kIntel;
    std::uint8_t m_nParameterBlock = 2;
    std::uint16_t m_nPoints = 0;
    std::uint16_t m_nAnalogPerFrame = 0;
    std::uint16_t m_nFirstFrame = 1;
    std::uint16_t m_nLastFrame = 0;
    std::uint16_t m_nSamplesPerFrame = 0; // word 10
    float m_fScale = -1.0f;
    float m_fFrameRate = 100.0f;
    // 0: the block after the parameter section and m_nGapBlocks.
    std::uint16_t m_nDataStart = 0;
    // Zero blocks between the parameter section and the data.
    std::uint16_t m_nGapBlocks = 0;
    // -1: the blocks the section takes.
    int m_nBlockCount = -1;
    std::uint16_t m_nEventKey = 0;
    std::vector<SHeaderEvent> m_headerEvents;
    std::vector<SRecord> m_records;
    // The frames, in the Intel form; turned value by value into the processor's (16-bit
    // integers, or floats when the scale factor is negative).
    Bytes m_data;

    static void PutU16(Bytes& bytes, std::uint16_t n)
    {
        bytes.push_back(static_cast<std::uint8_t>(n));
        bytes.push_back(static_cast<std::uint8_t>(n >> 8));
    }
    static std::uint32_t Bits(float f)
    {
        std::uint32_t nBits;
        std::memcpy(&nBits, &f, sizeof nBits);
        return nBits;
    }
    static void PutFloat(Bytes& bytes, float f)
    {
        const std::uint32_t nBits = Bits(f);
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<std::uint8_t>(nBits >> (8 * i)));
    }
    // A VAX F-float has the layout of an IEEE single with an exponent greater by 2 (its
    // value is 0.1f x 2^(e - 128)), stored as two little-endian 16-bit halves, the half
    // with the sign first. Zero is all zero bits; what a VAX cannot hold (IEEE's
    // subnormals, infinities, NaN, numbers of 2^127 and up) is not made here.
    static Bytes Vax(float f)
    {
        std::uint32_t nBits = Bits(f);
        if ((nBits & 0x7FFFFFFFu) != 0)
            nBits += 2u << 23;
        return {static_cast<std::uint8_t>(nBits >> 16), static_cast<std::uint8_t>(nBits >> 24),
                static_cast<std::uint8_t>(nBits), static_cast<std::uint8_t>(nBits >> 8)};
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

    // A 16-bit word in the processor's byte order.
    void PutWord(Bytes& bytes, std::uint16_t n) const
    {
        if (m_nProcessor == kMips) {
            bytes.push_back(static_cast<std::uint8_t>(n >> 8));
            bytes.push_back(static_cast<std::uint8_t>(n));
        } else {
            PutU16(bytes, n);
        }
    }
    // A float in the processor's form.
    void PutReal(Bytes& bytes, float f) const
    {
        if (m_nProcessor == kDec) {
            const Bytes vax = Vax(f);
            bytes.insert(bytes.end(), vax.begin(), vax.end());
        } else if (m_nProcessor == kMips) {
            const std::uint32_t nBits = Bits(f);
            for (int i = 3; i >= 0; --i)
                bytes.push_back(static_cast<std::uint8_t>(nBits >> (8 * i)));
        } else {
            PutFloat(bytes, f);
        }
    }
    // nBytes of Intel-form values of nWidth bytes each in the processor's form; bytes
    // short of a whole value are kept as they are.
    void PutValues(Bytes& bytes, const Bytes& values, std::size_t nWidth) const
    {
        std::size_t i = 0;
        for (; i + nWidth <= values.size(); i += nWidth) {
            if (nWidth == 2) {
                PutWord(bytes, static_cast<std::uint16_t>(values[i] | (values[i + 1] << 8)));
            } else {
                float f;
                std::memcpy(&f, values.data() + i, sizeof f);
                PutReal(bytes, f);
            }
        }
        bytes.insert(bytes.end(), values.begin() + static_cast<std::ptrdiff_t>(i), values.end());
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
                const std::size_t nWidth = record.m_nType == 2 || record.m_nType == 4 ? record.m_nType : 1;
                if (nWidth == 1)
                    body.insert(body.end(), record.m_data.begin(), record.m_data.end());
                else
                    PutValues(body, record.m_data, nWidth);
            }
            body.push_back(static_cast<std::uint8_t>(record.m_nDescriptionLength >= 0
                                                         ? record.m_nDescriptionLength
                                                         : record.m_strDescription.size()));
            body.insert(body.end(), record.m_strDescription.begin(), record.m_strDescription.end());
            const auto nNameLength = static_cast<std::int8_t>(record.m_strName.size());
            section.push_back(static_cast<std::uint8_t>(record.m_bLocked ? -nNameLength : nNameLength));
            section.push_back(static_cast<std::uint8_t>(record.m_nId));
            section.insert(section.end(), record.m_strName.begin(), record.m_strName.end());
            const int nOffset = i + 1 == m_records.size() ? 0 : static_cast<int>(body.size() + 2);
            PutWord(section, static_cast<std::uint16_t>(record.m_nOffset >= 0 ? record.m_nOffset : nOffset));
            section.insert(section.end(), body.begin(), body.end());
        }
        section.resize((section.size() + 511) / 512 * 512, 0);
        section[2] = static_cast<std::uint8_t>(m_nBlockCount >= 0 ? m_nBlockCount : section.size() / 512);
        return section;
    }

    Bytes BuildHeader(std::size_t nSectionBytes) const
    {
        Bytes header;
        header.push_back(m_nParameterBlock);
        header.push_back(0x50);
        PutWord(header, m_nPoints);
        PutWord(header, m_nAnalogPerFrame);
        PutWord(header, m_nFirstFrame);
        PutWord(header, m_nLastFrame);
        PutWord(header, 0);
        PutReal(header, m_fScale);
        const std::size_t nDataStart = m_nParameterBlock + nSectionBytes / 512 + m_nGapBlocks;
        PutWord(header, m_nDataStart ? m_nDataStart : static_cast<std::uint16_t>(nDataStart));
        PutWord(header, m_nSamplesPerFrame);
        PutReal(header, m_fFrameRate);
        header.resize(2 * 149, 0); // up to word 150
        PutWord(header, m_nEventKey);
        PutWord(header, static_cast<std::uint16_t>(m_headerEvents.size()));
        PutWord(header, 0);
        for (const SHeaderEvent& event : m_headerEvents)
            PutReal(header, event.m_fTime);
        header.resize(2 * 188, 0); // up to word 189
        for (const SHeaderEvent& event : m_headerEvents)
            header.push_back(event.m_nDisplay);
        header.resize(2 * 198, 0); // up to word 199
        for (const SHeaderEvent& event : m_headerEvents) {
            std::string strLabel = event.m_strLabel;
            strLabel.resize(4, ' ');
            header.insert(header.end(), strLabel.begin(), strLabel.end());
        }
        header.resize(512, 0);
        return header;
    }

    Bytes Build() const
    {
        const Bytes section = BuildSection();
        Bytes file = BuildHeader(section.size());
        file.resize(512 * (m_nParameterBlock - 1u), 0);
        file.insert(file.end(), section.begin(), section.end());
        file.resize(file.size() + 512 * m_nGapBlocks, 0);
        PutValues(file, m_data, m_fScale < 0 ? 4 : 2);
        return file;
    }
};

} // namespace tarvek::test
