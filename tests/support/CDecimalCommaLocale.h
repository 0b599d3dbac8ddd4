#pragma once

// Puts the whole process under a locale that writes a decimal comma (German), for as long
// as it lives, then back under the one before. Where the system has no such locale
// installed, it compiles one from the system's locale sources into a scratch folder
// (localedef) and finds it there through LOCPATH.

#include "tests/support/CScratchDir.h"

#include <clocale>
#include <cstdlib>
#include <string>

namespace tarvek::test {

class CDecimalCommaLocale {
public:
    CDecimalCommaLocale()
    {
        const char* pszOld = std::setlocale(LC_ALL, nullptr);
        m_strOld = pszOld ? pszOld : "C";
        if (Set())
            return;
#ifdef _WIN32
        m_strWhy = "no German locale";
#else
        const std::string strCommand =
            "localedef -i de_DE -f UTF-8 '" + m_dir.Path("de_DE.UTF-8") + "' 2>/dev/null";
        if (std::system(strCommand.c_str()) != 0) {
            m_strWhy = "no German locale is installed, and localedef could not make one";
            return;
        }
        const char* pszPath = std::getenv("LOCPATH");
        m_bHadPath = pszPath != nullptr;
        m_strOldPath = pszPath ? pszPath : "";
        ::setenv("LOCPATH", m_dir.Path("").c_str(), 1);
        m_bPath = true;
        if (!Set())
            m_strWhy = "the German locale that localedef made could not be set";
#endif
    }
    ~CDecimalCommaLocale()
    {
        std::setlocale(LC_ALL, m_strOld.c_str());
#ifndef _WIN32
        if (m_bPath && m_bHadPath)
            ::setenv("LOCPATH", m_strOldPath.c_str(), 1);
        else if (m_bPath)
            ::unsetenv("LOCPATH");
#endif
    }
    CDecimalCommaLocale(const CDecimalCommaLocale&) = delete;
    CDecimalCommaLocale& operator=(const CDecimalCommaLocale&) = delete;

    bool IsSet() const
    {
        return m_bSet;
    }
    const std::string& Why() const
    {
        return m_strWhy;
    }

private:
    bool Set()
    {
        for (const char* pszName : {"de_DE.UTF-8", "de_DE.utf8", "German_Germany.1252"})
            if (std::setlocale(LC_ALL, pszName)) {
                const std::lconv* pConv = std::localeconv();
                if (pConv && std::string(pConv->decimal_point) == ",")
                    return m_bSet = true;
            }
        return false;
    }

    CScratchDir m_dir;
    std::string m_strOld;
    std::string m_strOldPath;
    std::string m_strWhy;
    bool m_bSet = false;
    bool m_bPath = false;
    bool m_bHadPath = false;
};

} // namespace tarvek::test
