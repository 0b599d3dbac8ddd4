#pragma once

#include <string>
#include <vector>

namespace tarvek {

// Builds one JSON object, key by key, in insertion order.
class CJsonObject {
public:
    CJsonObject& Add(const std::string& strKey, const std::string& strValue);
    CJsonObject& Add(const std::string& strKey, const char* pszValue);
    CJsonObject& Add(const std::string& strKey, const std::vector<std::string>& values);
    CJsonObject& Add(const std::string& strKey, long long nValue);
    CJsonObject& Add(const std::string& strKey, double fValue);
    CJsonObject& AddRaw(const std::string& strKey, const std::string& strJson);
    std::string ToString() const { return "{" + m_strBody + "}"; }

private:
    void Key(const std::string& strKey);
    std::string m_strBody;
};

// A JSON string literal. UTF-8 stays as it is; each byte that does not decode as UTF-8
// becomes "\udcXX", the convention of Python's os.fsdecode, so that a file name in any
// encoding comes back whole.
std::string JsonString(const std::string& str);

// The shortest decimal that reads back as the same float; null for NaN and infinities.
std::string JsonNumber(double fValue);

} // namespace tarvek
