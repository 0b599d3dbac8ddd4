/*
 * Writes JSON by hand. JsonString quotes and escapes text: well-formed UTF-8 passes through, and
 * each stray byte becomes a lone-surrogate escape. JsonNumber gives the shortest %g form that
 * reads back as the same float. CJsonObject appends comma-separated keys and formatted values to
 * one body.
 */
#include "cli/CJson.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace tarvek {

namespace {

// Length of the well-formed UTF-8 sequence at p, or 0: no overlong forms, no surrogates,
// nothing above U+10FFFF, as Python's decoder has it.
std::size_t Utf8Length(const unsigned char* p, std::size_t nLeft)
{
    std::size_t nLength;
    unsigned char nLow = 0x80, nHigh = 0xBF; // the range of the second byte
    if (p[0] < 0x80)
        return 1;
    if (p[0] >= 0xC2 && p[0] <= 0xDF) {
        nLength = 2;
    } else if (p[0] >= 0xE0 && p[0] <= 0xEF) {
        nLength = 3;
        // E0 raises the second byte's floor to A0, refusing overlong forms. ED caps it at 9F,
        // refusing the surrogates U+D800 to U+DFFF.
        if (p[0] == 0xE0)
            nLow = 0xA0;
        else if (p[0] == 0xED)
            nHigh = 0x9F;
    } else if (p[0] >= 0xF0 && p[0] <= 0xF4) {
        nLength = 4;
        // F0 raises the floor to 90, refusing overlong forms. F4 caps it at 8F, refusing anything
        // above U+10FFFF.
        if (p[0] == 0xF0)
            nLow = 0x90;
        else if (p[0] == 0xF4)
            nHigh = 0x8F;
    } else {
        // This catches continuation bytes 80 to BF, C0 and C1 (only ever overlong), and F5 to FF.
        return 0;
    }
    // nLength is checked before any later byte is read, so a sequence cut off by the string's end
    // is refused without reading past it.
    if (nLength > nLeft || p[1] < nLow || p[1] > nHigh)
        return 0;
    for (std::size_t i = 2; i < nLength; ++i)
        if ((p[i] & 0xC0) != 0x80)
            return 0;
    return nLength;
}

} // namespace

std::string JsonString(const std::string& str)
{
    std::string strOut = "\"";
    const auto* p = reinterpret_cast<const unsigned char*>(str.data());
    std::size_t i = 0;
    while (i < str.size()) {
        const unsigned char c = p[i];
        const std::size_t nLength = Utf8Length(p + i, str.size() - i);
        if (c == '"' || c == '\\') {
            strOut += '\\';
            strOut += static_cast<char>(c);
        } else if (c < 0x20) {
            char szEscape[8];
            std::snprintf(szEscape, sizeof szEscape, "\\u%04x", c);
            strOut += szEscape;
        } else if (nLength == 0) {
            // A lone surrogate per byte, as Python's os.fsdecode gives a name that is not
            // UTF-8: os.fsencode turns it back into the very bytes.
            char szEscape[8];
            std::snprintf(szEscape, sizeof szEscape, "\\udc%02x", c);
            strOut += szEscape;
        } else {
            strOut.append(str, i, nLength);
            i += nLength;
            continue;
        }
        // An escape consumes one byte. A bad lead byte is escaped alone, and its continuation
        // bytes are then each escaped on their own turn.
        ++i;
    }
    return strOut + "\"";
}

std::string JsonNumber(double fValue)
{
    if (!std::isfinite(fValue))
        return "null";
    char szNumber[40];
    // Tries 6 to 17 significant digits and stops at the first that reads back equal once narrowed
    // to float. 17 digits always round-trip a double, so szNumber is always filled.
    for (int nDigits = 6; nDigits <= 17; ++nDigits) {
        std::snprintf(szNumber, sizeof szNumber, "%.*g", nDigits, fValue);
        if (static_cast<float>(std::strtod(szNumber, nullptr)) == static_cast<float>(fValue))
            break;
    }
    return szNumber;
}

void CJsonObject::Key(const std::string& strKey)
{
    // A comma goes only before the second and later keys. Keys come out in the order they were
    // added, and duplicates are not checked.
    if (!m_strBody.empty())
        m_strBody += ",";
    m_strBody += JsonString(strKey) + ":";
}

CJsonObject& CJsonObject::Add(const std::string& strKey, const std::string& strValue)
{
    Key(strKey);
    m_strBody += JsonString(strValue);
    return *this;
}

CJsonObject& CJsonObject::Add(const std::string& strKey, const char* pszValue)
{
    return Add(strKey, std::string(pszValue));
}

CJsonObject& CJsonObject::Add(const std::string& strKey, const std::vector<std::string>& values)
{
    std::string strArray = "[";
    for (std::size_t i = 0; i < values.size(); ++i)
        strArray += (i ? "," : "") + JsonString(values[i]);
    return AddRaw(strKey, strArray + "]");
}

CJsonObject& CJsonObject::Add(const std::string& strKey, long long nValue)
{
    return AddRaw(strKey, std::to_string(nValue));
}

CJsonObject& CJsonObject::Add(const std::string& strKey, double fValue)
{
    return AddRaw(strKey, JsonNumber(fValue));
}

// strJson is inserted unchanged, so it must already be valid JSON.
CJsonObject& CJsonObject::AddRaw(const std::string& strKey, const std::string& strJson)
{
    Key(strKey);
    m_strBody += strJson;
    return *this;
}

} // namespace tarvek
