#include "engine/LongPath.h"

#include <vector>

namespace tarvek {

namespace {

bool IsSeparator(wchar_t c)
{
    return c == L'\\' || c == L'/';
}

bool IsLetter(wchar_t c)
{
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
}

bool HasDrive(std::wstring_view str)
{
    return str.size() >= 2 && IsLetter(str[0]) && str[1] == L':';
}

// \\?\..., \\.\... and the NT form \??\...: already past Win32's path rules.
bool IsDeviceOrVerbatim(std::wstring_view str)
{
    // Either separator counts at the first, second and fourth places, so "//?/" matches as well.
    return str.size() >= 4 && IsSeparator(str[0]) && (IsSeparator(str[1]) || str[1] == L'?') &&
           (str[2] == L'?' || str[2] == L'.') && IsSeparator(str[3]);
}

bool IsUnc(std::wstring_view str)
{
    return str.size() >= 2 && IsSeparator(str[0]) && IsSeparator(str[1]);
}

// "C:\a\b", "\\server\share\a", "\a" (the current drive) and "C:a" (that drive's current
// folder) against the current folder; "a\b" joined to it.
std::wstring Absolute(std::wstring_view strPath, std::wstring_view strCurrentDir)
{
    // Already absolute: a share, or a drive followed by a separator, as in C:\a.
    if (IsUnc(strPath) || (HasDrive(strPath) && strPath.size() >= 3 && IsSeparator(strPath[2])))
        return std::wstring(strPath);
    std::wstring str(strCurrentDir);
    if (!strPath.empty() && IsSeparator(strPath[0])) {
        // Rooted on the current drive or share.
        if (HasDrive(str))
            return str.substr(0, 2) + std::wstring(strPath);
        return std::wstring(strPath);
    }
    if (HasDrive(strPath)) {
        // Another drive's current folder is not known here; its root stands in for it.
        if (!HasDrive(str) || (str[0] | 0x20) != (strPath[0] | 0x20))
            return std::wstring(strPath.substr(0, 2)) + L"\\" + std::wstring(strPath.substr(2));
        strPath.remove_prefix(2);
    }
    if (!str.empty() && !IsSeparator(str.back()))
        str += L'\\';
    return str + std::wstring(strPath);
}

} // namespace

std::wstring MakeLongPath(std::wstring_view strPath, std::wstring_view strCurrentDir)
{
    if (strPath.empty() || IsDeviceOrVerbatim(strPath))
        return std::wstring(strPath);
    // A current folder set through the \\?\ form is reported in it.
    std::wstring strPlainDir;
    // For example, \\?\UNC\srv\sh\d becomes \\srv\sh\d, and \\?\C:\d becomes C:\d.
    if (strCurrentDir.substr(0, 8) == L"\\\\?\\UNC\\")
        strPlainDir = L"\\\\" + std::wstring(strCurrentDir.substr(8));
    else if (strCurrentDir.substr(0, 4) == L"\\\\?\\")
        strPlainDir = strCurrentDir.substr(4);
    else
        strPlainDir = strCurrentDir;
    strCurrentDir = strPlainDir;
    const std::wstring strAbsolute = Absolute(strPath, strCurrentDir);
    // Only the length is taken from the absolute form; a short path comes back unchanged, relative
    // or not.
    if (strAbsolute.size() < kMaxPlainPath)
        return std::wstring(strPath);

    std::wstring strRoot;
    std::size_t nPos = 0;
    if (IsUnc(strAbsolute)) {
        // \\server\share: both names are part of the root.
        strRoot = L"\\\\?\\UNC";
        nPos = 2;
        // Server and share go into the root, so a later ".." cannot climb above them; \\srv\sh\a
        // gives the root \\?\UNC\srv\sh with nPos at "a".
        for (int nName = 0; nName < 2; ++nName) {
            const std::size_t nEnd = strAbsolute.find_first_of(L"\\/", nPos);
            strRoot += L'\\';
            strRoot += strAbsolute.substr(nPos, nEnd == std::wstring::npos ? nEnd : nEnd - nPos);
            nPos = nEnd == std::wstring::npos ? strAbsolute.size() : nEnd;
            while (nPos < strAbsolute.size() && IsSeparator(strAbsolute[nPos]))
                ++nPos;
        }
    } else {
        strRoot = L"\\\\?\\" + strAbsolute.substr(0, 2);
        nPos = 2;
    }

    std::vector<std::wstring_view> names;
    const std::wstring_view str(strAbsolute);
    while (nPos < str.size()) {
        std::size_t nEnd = nPos;
        while (nEnd < str.size() && !IsSeparator(str[nEnd]))
            ++nEnd;
        const std::wstring_view name = str.substr(nPos, nEnd - nPos);
        // ".." drops the name before it and is ignored at the root.
        if (name == L"..") {
            if (!names.empty())
                names.pop_back();
        } else if (!name.empty() && name != L".") {
            names.push_back(name);
        }
        nPos = nEnd + 1;
    }

    std::wstring strResult = strRoot;
    for (const std::wstring_view name : names) {
        strResult += L'\\';
        strResult += name;
    }
    // With no names left, a closing separator keeps the result a root, as in \\?\C:\.
    if (names.empty())
        strResult += L'\\';
    return strResult;
}

} // namespace tarvek
