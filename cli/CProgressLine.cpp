/*
 * Formats a run's progress as one line of text and keeps it drawn on a terminal. Show redraws the
 * line after a carriage return and pads it with spaces over anything left from a longer line.
 * Clear blanks the line, and m_nShown records how much is on screen.
 */
#include "cli/CProgressLine.h"

namespace tarvek {

std::string FormatProgress(const CProgress& progress)
{
    constexpr double kMiB = 1024.0 * 1024.0;
    char sz[160];
    int n = std::snprintf(sz, sizeof sz, "%zu of %zu files, %.1f of %.1f MiB", progress.m_nFilesDone,
                          progress.m_nFiles, static_cast<double>(progress.m_nBytesDone) / kMiB,
                          static_cast<double>(progress.m_nBytes) / kMiB);
    // The speed and time left are added only after some bytes and some time have passed, so
    // neither division is by zero. Example: 180.4 MiB left at 95.2 MiB/s is 1.9 s, which rounds to
    // 2 and prints as "0:02".
    if (progress.m_nBytesDone > 0 && progress.m_fSeconds > 0) {
        const double fRate = static_cast<double>(progress.m_nBytesDone) / progress.m_fSeconds;
        // Clamped to zero in case more bytes are done than were counted at the start.
        const std::uint64_t nBytesLeft =
            progress.m_nBytes > progress.m_nBytesDone ? progress.m_nBytes - progress.m_nBytesDone : 0;
        const double fLeft = static_cast<double>(nBytesLeft) / fRate;
        const auto nLeft = static_cast<unsigned long long>(fLeft + 0.5);
        std::snprintf(sz + n, sizeof sz - static_cast<std::size_t>(n), ", %.1f MiB/s, %llu:%02llu left",
                      fRate / kMiB, nLeft / 60, nLeft % 60);
    }
    return sz;
}

void CProgressLine::Show(const std::string& strText)
{
    // Spaces cover what is left of a longer line before; no terminal control codes needed.
    const std::size_t nPad = m_nShown > strText.size() ? m_nShown - strText.size() : 0;
    std::fprintf(m_pTerminal, "\r%s%*s", strText.c_str(), static_cast<int>(nPad), "");
    std::fflush(m_pTerminal);
    m_nShown = strText.size();
}

void CProgressLine::Clear()
{
    if (m_nShown == 0)
        return;
    // Ends with a second carriage return so the next output starts at the beginning of the blank
    // line.
    std::fprintf(m_pTerminal, "\r%*s\r", static_cast<int>(m_nShown), "");
    std::fflush(m_pTerminal);
    m_nShown = 0;
}

} // namespace tarvek
