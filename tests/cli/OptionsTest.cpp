// The command line read the GNU way.

#include "cli/COptions.h"

#include <gtest/gtest.h>

namespace tarvek::test {
namespace {

using Args = std::vector<std::string>;

// The options that were set, as one comparable text.
std::string Describe(const COptions& options)
{
    // Flags come out in a fixed order whatever their order on the command line, and j is always
    // written, so the default of 1 shows in cases that never set it.
    std::string str;
    if (options.m_bRecursive)
        str += "r ";
    if (options.m_bNewer)
        str += "newer ";
    if (options.m_bQuiet)
        str += "q ";
    if (options.m_bJson)
        str += "json ";
    if (options.m_bInfo)
        str += "info ";
    if (options.m_bCalibrated)
        str += "calibrated ";
    if (options.m_bHelp)
        str += "help ";
    // The parser refuses an empty --output-dir=, so an empty string here means no folder was
    // given.
    if (!options.m_strOutputDir.empty())
        str += "o=" + options.m_strOutputDir + " ";
    str += "j=" + std::to_string(options.m_nJobs);
    // Paths are bracketed so that '-' or '-r' taken as paths stand apart from flags.
    for (const std::string& strPath : options.m_paths)
        str += " [" + strPath + "]";
    return str;
}

TEST(Options, LongShortBundledAndValuesEitherWay)
{
    struct Case {
        Args args;
        const char* pszOptions;
    };
    // In a bundle such as -rqj the letter that takes a value takes the next argument; a value may
    // also follow the letter directly, as in -j12.
    const Case cases[] = {
        {{"a.wdq"}, "j=1 [a.wdq]"},
        {{"-r", "--output-dir=out", "--jobs", "4", "a", "b"}, "r o=out j=4 [a] [b]"},
        {{"--recursive", "--output-dir", "out", "-j0", "a"}, "r o=out j=0 [a]"},
        {{"-rqj", "2", "a"}, "r q j=2 [a]"},
        {{"-rqo", "out", "a"}, "r q o=out j=1 [a]"},
        {{"-oout", "-j12", "a"}, "o=out j=12 [a]"},
        // Options may follow the paths; "--" makes the rest paths, even "-r".
        {{"a", "--newer", "--", "-r", "--json"}, "newer j=1 [a] [-r] [--json]"},
        // A value may begin with a dash; "-" alone is a path.
        {{"-o", "-dir", "-"}, "o=-dir j=1 [-]"},
        // Any unambiguous beginning of a long option.
        {{"--rec", "--ne", "--cal", "--js", "a"}, "r newer json calibrated j=1 [a]"},
        {{"--info", "-r", "--json", "a"}, "r json info j=1 [a]"},
        {{"-h"}, "help j=1"},
    };
    for (const Case& c : cases) {
        COptions options;
        std::string strError;
        // The error text is shown if a valid command line is refused.
        EXPECT_TRUE(ParseOptions(c.args, options, strError)) << strError;
        EXPECT_EQ(Describe(options), c.pszOptions);
    }
}

TEST(Options, UsageErrorsSayWhatIsWrong)
{
    struct Case {
        Args args;
        const char* pszError;
    };
    // An empty list and a list of options alone fail alike: at least one path is needed.
    const Case cases[] = {
        {{}, "no file given"},
        {{"-r", "-q"}, "no file given"},
        {{"--frobnicate", "a"}, "option '--frobnicate' is unknown"},
        {{"-x", "a"}, "option '-x' is unknown"},
        {{"--j", "2", "a"}, "option '--j' is ambiguous"}, // --jobs or --json
        {{"--json=yes", "a"}, "option '--json' takes no value"},
        {{"a", "--jobs"}, "option '--jobs' needs a value"},
        {{"a", "-o"}, "option '-o' needs a value"},
        {{"-j", "x", "a"}, "the number of jobs must be 0 to 1024, not 'x'"},
        {{"-j", "-1", "a"}, "the number of jobs must be 0 to 1024, not '-1'"},
        {{"--jobs=1025", "a"}, "the number of jobs must be 0 to 1024, not '1025'"},
        {{"--jobs=", "a"}, "the number of jobs must be 0 to 1024, not ''"},
        {{"--output-dir=", "a"}, "the output folder is empty"},
        {{"--info", "-o", "out", "a"}, "--info writes nothing, so it takes no output folder"},
    };
    for (const Case& c : cases) {
        COptions options;
        std::string strError;
        // Every case must be refused, and its message must match word for word.
        EXPECT_FALSE(ParseOptions(c.args, options, strError)) << c.pszError;
        EXPECT_EQ(strError, c.pszError);
    }
}

} // namespace
} // namespace tarvek::test
