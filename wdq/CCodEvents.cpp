#include "engine/CCod.h"

#include <optional>

namespace tarvek {

namespace {

constexpr std::size_t kEventChunkBytes = 64 * 1024;
constexpr std::size_t kMaxCommentBytes = 255;

// The signed little-endian longs of the event area, as far as the file holds them.
class CEventLongs {
public:
    CEventLongs(CFile& file, std::uint64_t nStart, std::uint64_t nLongs) : m_file(file), m_nLeft(nLongs)
    {
        m_file.Seek(nStart);
    }

    std::optional<std::int32_t> Next()
    {
        if (m_nNext == m_buffer.size() && !Fill())
            return std::nullopt;
        const std::uint32_t nBits = GetU32(&m_buffer[m_nNext]);
        m_nNext += 4;
        return static_cast<std::int32_t>(nBits);
    }

private:
    bool Fill()
    {
        if (m_nLeft == 0)
            return false;
        const std::uint64_t nWant = m_nLeft * 4 < kEventChunkBytes ? m_nLeft * 4 : kEventChunkBytes;
        m_buffer.resize(static_cast<std::size_t>(nWant));
        const std::size_t nGot = m_file.ReadZeroFilled(m_buffer.data(), m_buffer.size()) / 4 * 4;
        m_buffer.resize(nGot);
        m_nLeft = nGot == nWant ? m_nLeft - nGot / 4 : 0;
        m_nNext = 0;
        return nGot > 0;
    }

    CFile& m_file;
    std::uint64_t m_nLeft;
    std::vector<std::uint8_t> m_buffer;
    std::size_t m_nNext = 0;
};

} // namespace

void CCod::ReadEvents()
{
    m_events.clear();
    m_nEventMarkers = 0;
    const std::uint64_t nLength = m_srcFile->GetLength();
    if (m_nEventBytes < 4 || m_nTrailerOffset >= nLength)
        return;

    // Longs at or below L are not markers: comment pointers carry the top bit, and the
    // recording software marks a stray entry the same way.
    const std::uint64_t nDataBytes = m_nTrailerOffset - m_nHeaderSize;
    const std::int64_t nLimit = -static_cast<std::int64_t>(
        m_bHiRes ? nDataBytes / 2 : nDataBytes / (2 * static_cast<std::uint64_t>(m_nChannels)));
    // Markers of the whole recording: the calibrated layout keeps every instant, and the
    // default one drops them all, those in the instants it leaves out as well.
    const std::uint64_t nWritten = m_nSamples;

    std::vector<std::uint32_t> commentOffsets; // per kept marker; kNoComment when none
    constexpr std::uint32_t kNoComment = 0xFFFFFFFF;
    auto keep = [&](std::int64_t nPosition, std::uint32_t nComment) {
        std::uint64_t nInstant = static_cast<std::uint64_t>(nPosition < 0 ? -nPosition : nPosition);
        if (m_bHiRes)
            nInstant /= static_cast<std::uint64_t>(m_nChannels);
        if (nInstant >= nWritten)
            return;
        ++m_nEventMarkers;
        if (m_events.size() < kMaxEventMarkers) {
            m_events.push_back({static_cast<std::uint32_t>(nInstant), {}});
            commentOffsets.push_back(nComment);
        }
    };

    CEventLongs longs(*m_srcFile, m_nTrailerOffset, m_nEventBytes / 4);
    std::optional<std::int64_t> pending; // a marker whose comment pointer may follow
    // One marker past those a C3D file can hold is enough to tell that there are more;
    // walking on would only read a large event area for nothing.
    while (m_nEventMarkers <= kMaxEventMarkers) {
        const std::optional<std::int32_t> nLong = longs.Next();
        if (!nLong)
            break;
        if (pending) {
            const std::int64_t nMarker = *pending;
            pending.reset();
            if (*nLong <= nLimit) {
                keep(nMarker, static_cast<std::uint32_t>(*nLong) & 0x7FFFFFFF);
                continue;
            }
            keep(nMarker, kNoComment);
        }
        if (*nLong <= nLimit)
            continue;
        if (*nLong >= 0 && !longs.Next()) { // the time stamp, which the target has no place for
            keep(*nLong, kNoComment);
            break;
        }
        pending = *nLong;
    }
    if (pending && m_nEventMarkers <= kMaxEventMarkers)
        keep(*pending, kNoComment);

    const std::uint64_t nComments = m_nTrailerOffset + m_nEventBytes;
    for (std::size_t i = 0; i < m_events.size(); ++i) {
        if (commentOffsets[i] == kNoComment || nComments + commentOffsets[i] >= nLength)
            continue;
        std::uint8_t text[kMaxCommentBytes];
        m_srcFile->Seek(nComments + commentOffsets[i]);
        const std::size_t nGot = m_srcFile->ReadZeroFilled(text, sizeof text);
        std::size_t nEnd = 0;
        while (nEnd < nGot && text[nEnd] != 0)
            ++nEnd;
        m_events[i].m_strComment.assign(reinterpret_cast<const char*>(text), nEnd);
    }
}

} // namespace tarvek
