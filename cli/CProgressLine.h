#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace tarvek {

// How far a run has come, as the progress line tells it.
struct CProgress {
    std::size_t m_nFilesDone = 0;
    std::size_t m_nFiles = 0;
    std::uint64_t m_nBytesDone = 0;
    std::uint64_t m_nBytes = 0;
    double m_fSeconds = 0;
};

// "3 of 200 files, 2.7 of 183.1 MiB, 95.2 MiB/s, 0:02 left"; the speed and the time left
// once there is something to go by.
std::string FormatProgress(const CProgress& progress);

// One line on a terminal that is drawn over again and again, and cleared before anything
// else is printed on the terminal.
class CProgressLine {
public:
    explicit CProgressLine(std::FILE* pTerminal) : m_pTerminal(pTerminal) {}

    void Show(const std::string& strText);
    void Clear();

private:
    std::FILE* m_pTerminal;
    std::size_t m_nShown = 0;
};

} // namespace tarvek
