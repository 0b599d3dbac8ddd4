/*
 * Table tests of how a recording's path becomes its C3D target's path: MakeTargetPath changes only
 * the last component's extension, while MakeTargetPathIn puts the source's bare name into another
 * folder. bWindows picks which path rules each case is read by.
 */
#include "engine/CConversionJob.h"

#include <gtest/gtest.h>

namespace tarvek {
namespace {

TEST(TargetPath, ReplacesTheLastComponentsExtension)
{
    struct Case {
        const char* pszSource;
        bool bWindows;
        const char* pszTarget;
    };
    // A dot in a folder (data.d) is no extension; only the last dot of the name is (trial.01 keeps
    // .01). WDQ in capitals still becomes .c3d, and a name that is only .wdq keeps its empty stem.
    const Case cases[] = {
        {"C:\\data\\trial.wdq", true, "C:\\data\\trial.c3d"},
        {"C:\\data\\trial.01.wdq", true, "C:\\data\\trial.01.c3d"},
        {"C:\\data\\trial", true, "C:\\data\\trial.c3d"},
        {"C:\\data.d\\trial", true, "C:\\data.d\\trial.c3d"},
        {"\\\\server\\share\\RUN.WDQ", true, "\\\\server\\share\\RUN.c3d"},
        {"C:trial.wdq", true, "C:trial.c3d"},
        {"/data/trial.wdq", false, "/data/trial.c3d"},
        {"/data/trial.01.WDQ", false, "/data/trial.01.c3d"},
        {"/data.d/trial", false, "/data.d/trial.c3d"},
        {"/data/trial.c3d", false, "/data/trial.c3d"},
        {"/data/.wdq", false, "/data/.c3d"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MakeTargetPath(c.pszSource, c.bWindows), c.pszTarget) << c.pszSource;
}

TEST(TargetPath, InAnotherFolderKeepsOnlyTheSourcesName)
{
    struct Case {
        const char* pszFolder;
        const char* pszSource;
        bool bWindows;
        const char* pszTarget;
    };
    // A folder that ends in a separator gets no second one, and the source's own folders, dots and
    // all, are dropped.
    const Case cases[] = {
        {"/out", "/data/trial.01.WDH", false, "/out/trial.01.c3d"},
        {"/out/", "/data/trial", false, "/out/trial.c3d"},
        {"D:\\out", "C:\\data\\trial.wdq", true, "D:\\out\\trial.c3d"},
        {"D:\\out\\", "C:\\data\\trial.wdq", true, "D:\\out\\trial.c3d"},
        {"/out", "/data.d/x.y/trial", false, "/out/trial.c3d"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MakeTargetPathIn(c.pszFolder, c.pszSource, c.bWindows), c.pszTarget) << c.pszSource;
}

} // namespace
} // namespace tarvek
