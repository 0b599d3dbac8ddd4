/*
 * Formats the text of CSV lines: floats as their shortest text that reads back exactly, times in
 * fixed notation with the shortest form as fallback, and fields quoted as RFC 4180 has it.
 */
#include "csv/CsvText.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace tarvek {

namespace {

template <class TFloat> char* PutShortest(char* p, std::size_t nRoom, TFloat fValue)
{
    // NaN and the infinities are spelled by hand so their text is fixed.
    if (std::isnan(fValue)) {
        std::memcpy(p, "NaN", 3);
        return p + 3;
    }
    if (std::isinf(fValue)) {
        const char* pszText = fValue < 0 ? "-Inf" : "Inf";
        const std::size_t nLength = std::strlen(pszText);
        std::memcpy(p, pszText, nLength);
        return p + nLength;
    }
    // std::to_chars ignores the locale and gives the shortest text that reads back exactly.
    return std::to_chars(p, p + nRoom, fValue).ptr;
}

} // namespace

char* PutValue(char* p, float fValue)
{
    return PutShortest(p, kMaxValueText, fValue);
}

char* PutSeconds(char* p, double fSeconds)
{
    if (std::isfinite(fSeconds)) {
        const std::to_chars_result result =
            std::to_chars(p, p + kMaxSecondsText, fSeconds, std::chars_format::fixed);
        // A large time whose fixed text does not fit in kMaxSecondsText fails with value_too_large
        // and falls to the shortest form, which may use an exponent.
        if (result.ec == std::errc())
            return result.ptr;
    }
    return PutShortest(p, kMaxSecondsText, fSeconds);
}

std::string QuoteField(const std::string& str)
{
    // "a,b" becomes "a,b" in quotes, and a quote inside becomes two quotes.
    if (str.find_first_of(",\"\r\n") == std::string::npos)
        return str;
    std::string strQuoted = "\"";
    for (const char c : str) {
        if (c == '"')
            strQuoted += '"';
        strQuoted += c;
    }
    return strQuoted + "\"";
}

} // namespace tarvek
