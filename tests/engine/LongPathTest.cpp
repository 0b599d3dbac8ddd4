// Which paths get the \\?\ form that every Windows takes past 260 characters, and in what shape.

#include "engine/LongPath.h"

#include <gtest/gtest.h>

namespace tarvek {
namespace {

// A folder name of 50 characters; five of them make a path past the limit.
const std::wstring k50(50, L'd');
const std::wstring kDeep = k50 + L"\\" + k50 + L"\\" + k50 + L"\\" + k50 + L"\\" + k50;

std::string Narrow(const std::wstring& str)
{
    return std::string(str.begin(), str.end());
}

TEST(LongPath, OnlyPathsOfTheLimitOrLongerAreChanged)
{
    struct Case {
        std::wstring strPath;
        std::wstring strCurrentDir;
        std::wstring strExpected;
    };
    const std::wstring strName259 = std::wstring(259 - 3 - 4, L'n') + L".wdq"; // C:\ + name = 259
    const std::wstring strName260 = L"n" + strName259;                         // 260
    const Case cases[] = {
        // Short: as they are, whatever their shape.
        {L"C:\\data\\trial.wdq", L"C:\\", L"C:\\data\\trial.wdq"},
        {L"C:/data/./trial.wdq", L"C:\\", L"C:/data/./trial.wdq"},
        {L"trial.wdq", L"C:\\data", L"trial.wdq"},
        {L"\\\\server\\share\\trial.wdq", L"C:\\", L"\\\\server\\share\\trial.wdq"},
        {L"", L"C:\\", L""},
        // 259 characters stay; 260 get the prefix.
        {L"C:\\" + strName259, L"C:\\", L"C:\\" + strName259},
        {L"C:\\" + strName260, L"C:\\", L"\\\\?\\C:\\" + strName260},
        // Drives, in any spelling of the separators.
        {L"C:\\" + kDeep + L"\\trial.wdq", L"D:\\", L"\\\\?\\C:\\" + kDeep + L"\\trial.wdq"},
        {L"c:/" + kDeep + L"/trial.wdq", L"D:\\", L"\\\\?\\c:\\" + kDeep + L"\\trial.wdq"},
        {L"C:\\\\" + kDeep + L"\\.\\\\trial.wdq", L"D:\\", L"\\\\?\\C:\\" + kDeep + L"\\trial.wdq"},
        {L"C:\\" + kDeep + L"\\x\\..\\trial.wdq", L"D:\\", L"\\\\?\\C:\\" + kDeep + L"\\trial.wdq"},
        {L"C:\\..\\..\\" + kDeep + L"\\trial.wdq", L"D:\\", L"\\\\?\\C:\\" + kDeep + L"\\trial.wdq"},
        // Shares.
        {L"\\\\server\\share\\" + kDeep + L"\\trial.wdq", L"C:\\",
         L"\\\\?\\UNC\\server\\share\\" + kDeep + L"\\trial.wdq"},
        {L"//server/share/" + kDeep + L"/trial.wdq", L"C:\\",
         L"\\\\?\\UNC\\server\\share\\" + kDeep + L"\\trial.wdq"},
        {L"\\\\server\\share\\..\\" + kDeep + L"\\trial.wdq", L"C:\\",
         L"\\\\?\\UNC\\server\\share\\" + kDeep + L"\\trial.wdq"},
        // Relative: long once joined to the current folder, with or without its separator.
        {L"trial.wdq", L"C:\\" + kDeep, L"\\\\?\\C:\\" + kDeep + L"\\trial.wdq"},
        {L"..\\trial.wdq", L"C:\\" + kDeep + L"\\",
         L"\\\\?\\C:\\" + kDeep.substr(0, kDeep.size() - 51) + L"\\trial.wdq"},
        {k50 + L"\\" + k50 + L"\\" + k50 + L"\\" + k50 + L"\\t.wdq", L"C:\\" + k50,
         L"\\\\?\\C:\\" + k50 + L"\\" + k50 + L"\\" + k50 + L"\\" + k50 + L"\\" + k50 + L"\\t.wdq"},
        {L"trial.wdq", L"\\\\server\\share\\" + kDeep,
         L"\\\\?\\UNC\\server\\share\\" + kDeep + L"\\trial.wdq"},
        // Rooted on the current drive, and drive-relative.
        {L"\\" + kDeep + L"\\trial.wdq", L"E:\\x", L"\\\\?\\E:\\" + kDeep + L"\\trial.wdq"},
        {L"C:" + kDeep + L"\\trial.wdq", L"C:\\x", L"\\\\?\\C:\\x\\" + kDeep + L"\\trial.wdq"},
        // A current folder in the \\?\ form.
        {L"trial.wdq", L"\\\\?\\C:\\" + kDeep, L"\\\\?\\C:\\" + kDeep + L"\\trial.wdq"},
        {L"trial.wdq", L"\\\\?\\UNC\\s\\t\\" + kDeep, L"\\\\?\\UNC\\s\\t\\" + kDeep + L"\\trial.wdq"},
        // Already past Win32's rules: never touched.
        {L"\\\\?\\C:\\" + kDeep + L"\\trial.wdq", L"C:\\", L"\\\\?\\C:\\" + kDeep + L"\\trial.wdq"},
        {L"\\\\?\\UNC\\s\\s\\" + kDeep, L"C:\\", L"\\\\?\\UNC\\s\\s\\" + kDeep},
        {L"\\\\.\\pipe\\" + kDeep, L"C:\\", L"\\\\.\\pipe\\" + kDeep},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Narrow(MakeLongPath(c.strPath, c.strCurrentDir)), Narrow(c.strExpected))
            << Narrow(c.strPath) << " in " << Narrow(c.strCurrentDir);
}

TEST(LongPath, NamesOutsideAsciiCountInUtf16Units)
{
    // 3 + 255 + 2 = 260 wide characters: Windows counts them, not UTF-8 bytes.
    const std::wstring strPath = L"C:\\" + std::wstring(255, L'\u00FC') + L"\\a";
    EXPECT_EQ(MakeLongPath(strPath, L"C:\\"), L"\\\\?\\" + strPath);
    const std::wstring strShort = L"C:\\" + std::wstring(254, L'\u00FC') + L"\\a";
    EXPECT_EQ(MakeLongPath(strShort, L"C:\\"), strShort);
}

} // namespace
} // namespace tarvek
