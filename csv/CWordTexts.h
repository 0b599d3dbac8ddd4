#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>

namespace tarvek {

// The cells of one channel whose values are a function of 16-bit words: "," and the text
// PutValue gives, made the first time each word turns up and copied from then on. A
// channel takes at most 65536 values, a long recording takes each of them many times, and
// a copy costs a small part of making the text.
class CWordTexts {
public:
    static constexpr std::size_t kCellBytes = 16;

    // value gives the value of a word; words that differ only in their nShift low bits
    // have the same value.
    CWordTexts(std::function<float(std::uint16_t)> value, int nShift);

    // Writes the cell of nWord at p, which must have room for kCellBytes; returns its end.
    char* Put(char* p, std::uint16_t nWord)
    {
        const std::size_t nIndex = nWord >> m_nShift;
        std::size_t nLength = m_lengths[nIndex];
        if (nLength == 0)
            nLength = Make(nIndex);
        std::memcpy(p, &m_cells[kCellBytes * nIndex], kCellBytes);
        return p + nLength;
    }

    // The memory a table for words with nShift low bits of no account takes.
    static std::size_t GetBytes(int nShift) { return (std::size_t{1} << (16 - nShift)) * (kCellBytes + 1); }

private:
    std::size_t Make(std::size_t nIndex);

    std::function<float(std::uint16_t)> m_value;
    int m_nShift;
    std::unique_ptr<char[]> m_cells;
    // 0 for a cell not made yet.
    std::unique_ptr<std::uint8_t[]> m_lengths;
};

} // namespace tarvek
