#include "engine/CFileSystem.h"
#include "tests/support/CScratchDir.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace tarvek::test {
namespace {

// The folder is asked by what is in it. On a file system that tells letter cases apart,
// no folder may pass for one that ignores them: its targets would be refused as taken.
TEST(DiskCase, AFolderThatTellsCasesApartSaysSo)
{
    CScratchDir dir;
    dir.Write("Trial.c3d", {1});
    dir.Write("trial.wdq", {1});
    dir.Write("TRIAL.wdq", {2});
    std::filesystem::create_directories(dir.Path("Empty"));
    CFileSystem& disk = GetDiskFileSystem();
    for (const std::string& strFolder : {dir.Path(""), dir.Path("Empty"), dir.Path("Missing")})
        EXPECT_FALSE(disk.IgnoresCase(strFolder)) << strFolder;
}

// A mount that ignores case, such as a USB stick's, answers for its entries, not for the
// folder's own name: that is looked up in the parent, another file system. A link under the
// other case stands in for such a lookup here.
TEST(DiskCase, AFolderIsJudgedByItsEntriesNotByItsParent)
{
    CScratchDir dir;
    std::filesystem::create_directories(dir.Path("Stick"));
    dir.Write("Stick/trial.c3d", {1});
    std::filesystem::create_symlink("trial.c3d", dir.Path("Stick/TRIAL.C3D"));
    EXPECT_TRUE(GetDiskFileSystem().IgnoresCase(dir.Path("Stick")));
}

} // namespace
} // namespace tarvek::test
