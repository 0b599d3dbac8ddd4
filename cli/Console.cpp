/*
 * Handles platform differences at the console. On Windows the arguments are rebuilt as UTF-8 from
 * the wide command line, a terminal is recognized by its console mode, and the console's output
 * code page is set to UTF-8 while a CUtf8Console lives. Elsewhere argv is taken byte for byte,
 * isatty decides, and the console object does nothing.
 */
#include "cli/Console.h"

#include <utility>

#ifndef _WIN32
#include <unistd.h>
#endif

#ifdef _WIN32
#include <windows.h>
// After windows.h, which it builds on.
#include <io.h>
#include <shellapi.h>
#endif

namespace tarvek {

#ifdef _WIN32

std::vector<std::string> GetUtf8Arguments(int, char**)
{
    std::vector<std::string> arguments;
    int nCount = 0;
    // argc and argv are ignored here; the wide command line also yields the program name as the
    // first element, as argv does. If parsing fails the result is empty.
    wchar_t** ppwszArgs = ::CommandLineToArgvW(::GetCommandLineW(), &nCount);
    if (!ppwszArgs)
        return arguments;
    for (int i = 0; i < nCount; ++i) {
        const wchar_t* pwsz = ppwszArgs[i];
        // With a length of -1 the count includes the terminating NUL, which pop_back then removes.
        // If the count is 0, a single NUL is allocated and removed, giving an empty argument.
        const int nBytes = ::WideCharToMultiByte(CP_UTF8, 0, pwsz, -1, nullptr, 0, nullptr, nullptr);
        std::string str(nBytes > 0 ? static_cast<std::size_t>(nBytes) : 1, '\0');
        ::WideCharToMultiByte(CP_UTF8, 0, pwsz, -1, str.data(), nBytes, nullptr, nullptr);
        str.pop_back();
        arguments.push_back(std::move(str));
    }
    ::LocalFree(ppwszArgs);
    return arguments;
}

bool IsTerminal(std::FILE* pFile)
{
    // _isatty is true for the NUL device too; only a console has a console mode.
    const auto hFile = reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(pFile)));
    DWORD nMode;
    return hFile != INVALID_HANDLE_VALUE && ::GetConsoleMode(hFile, &nMode);
}

CUtf8Console::CUtf8Console() : m_nPreviousCodePage(::GetConsoleOutputCP())
{
    // GetConsoleOutputCP gives 0 when there is no console, and then nothing is switched or
    // restored.
    if (m_nPreviousCodePage != 0)
        ::SetConsoleOutputCP(CP_UTF8);
}

CUtf8Console::~CUtf8Console()
{
    if (m_nPreviousCodePage != 0)
        ::SetConsoleOutputCP(m_nPreviousCodePage);
}

#else

std::vector<std::string> GetUtf8Arguments(int argc, char** argv)
{
    return std::vector<std::string>(argv, argv + argc);
}

bool IsTerminal(std::FILE* pFile)
{
    return ::isatty(::fileno(pFile)) == 1;
}

CUtf8Console::CUtf8Console() = default;
CUtf8Console::~CUtf8Console() = default;

#endif

} // namespace tarvek
