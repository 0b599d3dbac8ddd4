/*
 * Builds a cell on first use: "," then the value's text, with its length kept as the sign that the
 * cell is made.
 */
#include "csv/CWordTexts.h"

#include "csv/CsvText.h"

namespace tarvek {

static_assert(CWordTexts::kCellBytes >= 1 + kMaxValueText, "a cell holds a comma and a value");

CWordTexts::CWordTexts(std::function<float(std::uint16_t)> value, int nShift)
    : m_value(std::move(value)), m_nShift(nShift),
      // The cells are written before they are read: untouched, they take no memory.
      m_cells(std::make_unique_for_overwrite<char[]>(kCellBytes << (16 - nShift))),
      m_lengths(std::make_unique<std::uint8_t[]>(std::size_t{1} << (16 - nShift)))
{
}

std::size_t CWordTexts::Make(std::size_t nIndex)
{
    char* pCell = &m_cells[kCellBytes * nIndex];
    pCell[0] = ',';
    // nIndex << m_nShift is the lowest word of its group, and all words of a group share a value.
    const char* pEnd = PutValue(pCell + 1, m_value(static_cast<std::uint16_t>(nIndex << m_nShift)));
    // The length is at least 2, a comma and a digit, so it never reads as unmade.
    m_lengths[nIndex] = static_cast<std::uint8_t>(pEnd - pCell);
    return m_lengths[nIndex];
}

} // namespace tarvek
