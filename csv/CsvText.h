#pragma once

#include <cstddef>
#include <string>

namespace tarvek {

// Room for the text of one value: at most 9 digits, a sign, a point and "e-45".
inline constexpr std::size_t kMaxValueText = 15;
// Room for the text of a time.
inline constexpr std::size_t kMaxSecondsText = 32;

// Writes at p the shortest text that reads back as the same float ("0.1", "-0", "1e-45"),
// with "." as the decimal mark whatever the locale, and returns its end. A value that is
// not a number is "NaN", the infinities "Inf" and "-Inf": what spreadsheets, R, pandas
// and numpy read as those.
char* PutValue(char* p, float fValue);
// The same for a time in seconds, a double, without an exponent where that fits in
// kMaxSecondsText ("0.0005", not "5e-04").
char* PutSeconds(char* p, double fSeconds);

// A field of a CSV line as RFC 4180 has it: in double quotes, each quote doubled, when it
// holds a comma, a quote or a line break; otherwise as it is.
std::string QuoteField(const std::string& str);

} // namespace tarvek
