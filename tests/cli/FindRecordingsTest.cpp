// The files of a run and their targets: folders searched depth first in name order,
// targets beside the sources or in an output folder with the sub-folders kept.

#include "cli/FindRecordings.h"
#include "tests/support/CScratchDir.h"

#include <gtest/gtest.h>

namespace tarvek::test {
namespace {

#ifdef _WIN32
constexpr char kSep = '\\';
#else
constexpr char kSep = '/';
#endif

// strPath with "/" as this platform writes it.
std::string Native(std::string strPath)
{
    for (char& c : strPath)
        if (c == '/')
            c = kSep;
    return strPath;
}

class RecordingSearch : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* pszFolder : {"s/a/B", "s/c", "s/a.wdq.d"})
            std::filesystem::create_directories(m_dir.m_path / Native(pszFolder));
        for (const char* pszFile :
             {"s/a/trial.wdq", "s/a/B/run.WDH", "s/c/x.Whc", "s/c/notes.txt", "s/c/old.wdq.bak", "s/top.wdq",
              "s/Z.wdq", "s/a.wdq.d/in.wdh", "s/c/.y.c3d.123.tmp"})
            m_dir.Write(Native(pszFile), {});
    }

    std::vector<std::string> Run(const std::vector<std::string>& paths, bool bRecursive,
                                 const std::string& strOutput)
    {
        std::vector<std::string> errors;
        std::vector<std::string> pairs;
        for (const CFoundFile& file : FindRecordings(paths, bRecursive, strOutput, errors))
            pairs.push_back(Relative(file.m_strSource) + " > " +
                            (file.m_bFolder ? "a folder" : Relative(file.m_strTarget)));
        EXPECT_TRUE(errors.empty());
        return pairs;
    }

    std::string Relative(const std::string& strPath) const
    {
        const std::string strRoot = m_dir.Path("");
        EXPECT_EQ(strPath.compare(0, strRoot.size(), strRoot), 0) << strPath;
        std::string str = strPath.substr(strRoot.size());
        for (char& c : str)
            if (c == kSep)
                c = '/';
        return str;
    }

    CScratchDir m_dir;
};

TEST_F(RecordingSearch, SearchesFoldersInNameOrderForTheThreeExtensions)
{
    // Names in byte order: capitals first, a name before the longer names it begins. A
    // folder is searched whatever its name; files with other extensions are left alone.
    EXPECT_EQ(Run({m_dir.Path("s")}, true, ""),
              (std::vector<std::string>{
                  "s/Z.wdq > s/Z.c3d", "s/a/B/run.WDH > s/a/B/run.c3d", "s/a/trial.wdq > s/a/trial.c3d",
                  "s/a.wdq.d/in.wdh > s/a.wdq.d/in.c3d", "s/c/x.Whc > s/c/x.c3d", "s/top.wdq > s/top.c3d"}));
}

TEST_F(RecordingSearch, OutputFolderKeepsTheSubFoldersBelowTheFolderGiven)
{
    const std::string strOut = m_dir.Path("out");
    EXPECT_EQ(Run({m_dir.Path(Native("s/a")), m_dir.Path(Native("s/c/x.Whc"))}, true, strOut),
              (std::vector<std::string>{"s/a/B/run.WDH > out/B/run.c3d", "s/a/trial.wdq > out/trial.c3d",
                                        "s/c/x.Whc > out/x.c3d"}));
    // Without -r a folder has no target, and every file goes straight into out.
    EXPECT_EQ(Run({m_dir.Path(Native("s/a")), m_dir.Path(Native("s/a/B/run.WDH"))}, false, strOut),
              (std::vector<std::string>{"s/a > a folder", "s/a/B/run.WDH > out/run.c3d"}));
}

TEST_F(RecordingSearch, RelativePathsAreMadeAbsolute)
{
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(m_dir.m_path);
    const std::vector<std::string> pairs = Run({Native("s/c/../top.wdq"), Native("s/c")}, true, "o");
    std::filesystem::current_path(previous);
    EXPECT_EQ(pairs, (std::vector<std::string>{"s/top.wdq > o/top.c3d", "s/c/x.Whc > o/x.c3d"}));
}

} // namespace
} // namespace tarvek::test
