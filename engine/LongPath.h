#pragma once

#include <string>
#include <string_view>

namespace tarvek {

// Windows refuses a path of MAX_PATH (260) UTF-16 units or more unless the machine's
// long-path setting is on and the program says it is long-path aware, or the path is in the
// \\?\ form, which every Windows takes. Session folders deep in a synced drive pass it.

constexpr std::size_t kMaxPlainPath = 260;

// The path to hand a Win32 call for strPath, made absolute against strCurrentDir when
// relative (the current folder of the process, with or without a closing separator):
// - shorter than kMaxPlainPath once absolute, or already in the \\?\ or \\.\ form: strPath
//   as it is (a relative path stays relative);
// - else, on a drive: \\?\ and the path; on a share (\\server\share\...): \\?\UNC\ and the
//   path without its leading separators.
// The \\?\ form is taken literally by Windows, so the prefixed path is put in its usual
// shape first: '/' becomes '\', repeated separators and "." are dropped, ".." removes the
// name before it (never the drive or share).
std::wstring MakeLongPath(std::wstring_view strPath, std::wstring_view strCurrentDir);

#ifdef _WIN32
// For tests: told the name of each Win32 call of the disk file system (GetDiskFileSystem)
// and the path it is handed, before the call. Null (the default) for none.
using Win32PathObserver = void (*)(const char* pszCall, const std::wstring& strPath);
void SetWin32PathObserver(Win32PathObserver observer);
#endif

} // namespace tarvek
