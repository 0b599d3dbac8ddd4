/*
 * Reads the command line into a COptions. Each row of kOptionTable pairs a long name and an
 * optional short letter with either a bool member to set or null for an option that takes a value.
 * ParseOptions finds each option with FindLong or FindShort, sets flags through the member pointer
 * and passes values to SetValue. Once all arguments are read it checks the combinations in a fixed
 * order, then parses --offset or --sync into m_rule.
 */
#include "cli/COptions.h"

#include <cstddef>
#include <utility>

namespace tarvek {

// The help text is prose only: nothing here reads it, so a change to kOptionTable or to the checks
// in ParseOptions needs a matching change here by hand.
const char* const kUsage =
    "Usage: tarvek-cli [OPTION]... PATH...\n"
    "  or:  tarvek-cli --into TRIAL.c3d [--offset SECONDS | --sync CHANNEL[@LEVEL][=TRIALCHANNEL[@LEVEL]]]\n"
    "                  [OPTION]... RECORDING...\n"
    "  or:  tarvek-cli --info [--json] [-r] PATH...\n"
    "  or:  tarvek-cli --csv [OPTION]... PATH...\n"
    "\n"
    "Converts each WDQ recording to a C3D file of the same name, beside it or in an output\n"
    "folder, in the order given, replacing an existing one. With --csv, writes the values of\n"
    "each recording or C3D file to CSV files instead.\n"
    "\n"
    "  -r, --recursive\n"
    "                  search each folder among the paths, depth first in name order, for\n"
    "                  .wdq, .wdh and .whc files (in any letter case)\n"
    "  -o, --output-dir=DIR\n"
    "                  write the targets in DIR (made when missing), keeping the sub-folders\n"
    "                  that -r went through\n"
    "  -j, --jobs=N    convert up to N files at once (0: one per processor; default 1)\n"
    "  --keep-extension\n"
    "                  name each target after the whole source name (SAMPLE.WDH gives\n"
    "                  SAMPLE.WDH.c3d), so that recordings of one name each get their own;\n"
    "                  without it the first of them by name keeps the target\n"
    "  --newer         skip a file whose target exists, is not older than it and is whole\n"
    "  -q, --quiet     print only failures and the summary\n"
    "  --calibrated    write calibrated values (floats), units and event markers; see README\n"
    "  --json          one JSON object per line per file instead of text\n"
    "  --into=TRIAL    put each recording's channels into a copy of the C3D file TRIAL,\n"
    "                  aligned in time and at its analog rate, written where the\n"
    "                  recording's conversion would be\n"
    "  --offset=SECONDS\n"
    "                  with --into: the recording starts SECONDS after the trial's first\n"
    "                  frame (negative: before it); by default at the first frame\n"
    "  --sync=CHANNEL[@LEVEL][=TRIALCHANNEL[@LEVEL]]\n"
    "                  with --into: the first rising edge of the recording's CHANNEL\n"
    "                  (number or label) through LEVEL (default: halfway) lies at the\n"
    "                  trial's first frame, or at the same edge of the trial's TRIALCHANNEL\n"
    "  --info          describe each recording as it would be converted (or merged with\n"
    "                  --into), or each C3D file as it is; write nothing\n"
    "  --csv           write NAME.csv (time and analog channels), NAME.points.csv (when\n"
    "                  there are points) and NAME.events.csv (when there are events) of\n"
    "                  each recording (calibrated values) or C3D file; with -r, .c3d files\n"
    "                  are found too\n"
    "  -h, --help      show this help and exit\n"
    "  --version       show the version and exit\n"
    "\n"
    "Files are reported in their order, whatever -j. Ctrl+C stops the run: conversions under\n"
    "way are abandoned and leave nothing behind.\n"
    "\n"
    "Exit status: 0 when every file was converted (or exported) or up to date, 1 when any\n"
    "failed, 2 for a usage error, 128 + the signal's number when interrupted (130 for Ctrl+C).\n";

namespace {

// The largest -j that SetValue accepts; 0 is also accepted and stands for one job per processor.
constexpr unsigned kMaxJobs = 1024;

// One option: its long name, its short letter or 0 when it has none, and the flag it sets.
struct COptionEntry {
    const char* m_pszLong;
    char m_cShort;
    // Null for the options that take a value.
    bool COptions::*m_pFlag;
};

// Adding a row can make an existing abbreviation ambiguous: "--r" now means --recursive, but "--c"
// (calibrated, csv), "--j" (jobs, json), "--in" (info, into) and "--o" (output-dir, offset) are
// already refused as ambiguous.
constexpr COptionEntry kOptionTable[] = {
    {"recursive", 'r', &COptions::m_bRecursive},
    {"output-dir", 'o', nullptr},
    {"jobs", 'j', nullptr},
    {"newer", 0, &COptions::m_bNewer},
    {"quiet", 'q', &COptions::m_bQuiet},
    {"calibrated", 0, &COptions::m_bCalibrated},
    {"keep-extension", 0, &COptions::m_bKeepExtension},
    {"json", 0, &COptions::m_bJson},
    {"info", 0, &COptions::m_bInfo},
    {"csv", 0, &COptions::m_bCsv},
    {"into", 0, nullptr},
    {"offset", 0, nullptr},
    {"sync", 0, nullptr},
    {"help", 'h', &COptions::m_bHelp},
    {"version", 0, &COptions::m_bVersion},
};

// An exact name returns at once, so a full name is never ambiguous even when it begins another
// name. Otherwise it counts every row that the given text begins. An empty name, as in "--=x",
// begins every row and is reported as ambiguous.
const COptionEntry* FindLong(const std::string& strName, std::string& strError)
{
    const COptionEntry* pFound = nullptr;
    int nPrefixes = 0;
    for (const COptionEntry& entry : kOptionTable) {
        const std::string strLong = entry.m_pszLong;
        if (strLong == strName)
            return &entry;
        if (strLong.compare(0, strName.size(), strName) == 0) {
            pFound = &entry;
            ++nPrefixes;
        }
    }
    if (nPrefixes == 1)
        return pFound;
    strError = "option '--" + strName + (nPrefixes == 0 ? "' is unknown" : "' is ambiguous");
    return nullptr;
}

// Rows without a short letter hold 0, which no letter typed in an argument matches.
const COptionEntry* FindShort(char c, std::string& strError)
{
    for (const COptionEntry& entry : kOptionTable)
        if (entry.m_cShort == c)
            return &entry;
    strError = std::string("option '-") + c + "' is unknown";
    return nullptr;
}

// Chooses what to store by the entry: first the three string options by long name, then -o by its
// short letter. Every other value-taking entry falls through to the job count, so a new value
// option must be handled above that point.
bool SetValue(const COptionEntry& entry, const std::string& strValue, COptions& options,
              std::string& strError)
{
    for (const auto& [pszName, pValue] :
         {std::pair{"into", &COptions::m_strTrial}, std::pair{"offset", &COptions::m_strOffset},
          std::pair{"sync", &COptions::m_strSync}}) {
        if (std::string(entry.m_pszLong) != pszName)
            continue;
        // An explicitly empty value, as in "--into=", is refused here rather than left to look
        // like an absent option.
        if (strValue.empty()) {
            strError = std::string("option '--") + pszName + "' needs a value";
            return false;
        }
        options.*pValue = strValue;
        return true;
    }
    if (entry.m_cShort == 'o') {
        if (strValue.empty()) {
            strError = "the output folder is empty";
            return false;
        }
        options.m_strOutputDir = strValue;
        return true;
    }
    // At most four digits with no sign or space, so stoul cannot throw or overflow. "2048" passes
    // this test but is over kMaxJobs; "-1" and " 2" fail it.
    const bool bDigits = !strValue.empty() && strValue.size() <= 4 &&
                         strValue.find_first_not_of("0123456789") == std::string::npos;
    if (!bDigits || std::stoul(strValue) > kMaxJobs) {
        strError = "the number of jobs must be 0 to " + std::to_string(kMaxJobs) + ", not '" + strValue + "'";
        return false;
    }
    options.m_nJobs = static_cast<unsigned>(std::stoul(strValue));
    return true;
}

} // namespace

// Uses strError both for lookup failures reported by FindLong, FindShort and SetValue and for its
// own messages, and stops at the first error. options may be partly filled when it returns false.
bool ParseOptions(const std::vector<std::string>& arguments, COptions& options, std::string& strError)
{
    bool bOptions = true;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& strArg = arguments[i];
        // A lone "-", any argument not starting with '-', and every argument after "--" are taken
        // as paths.
        if (!bOptions || strArg.size() < 2 || strArg[0] != '-') {
            options.m_paths.push_back(strArg);
        } else if (strArg == "--") {
            bOptions = false;
        } else if (strArg[1] == '-') {
            // With no '=', nEquals is npos and substr takes the rest: "--jobs=4" gives the name
            // "jobs" and the value "4"; "--jobs" gives "jobs" and no value.
            const std::size_t nEquals = strArg.find('=');
            const COptionEntry* pEntry = FindLong(strArg.substr(2, nEquals - 2), strError);
            if (!pEntry)
                return false;
            // Messages use the table's full name, so "--rec=1" is reported as "option
            // '--recursive' takes no value".
            const std::string strName = std::string("option '--") + pEntry->m_pszLong + "'";
            if (pEntry->m_pFlag) {
                if (nEquals != std::string::npos) {
                    strError = strName + " takes no value";
                    return false;
                }
                options.*pEntry->m_pFlag = true;
            } else if (nEquals != std::string::npos) {
                if (!SetValue(*pEntry, strArg.substr(nEquals + 1), options, strError))
                    return false;
            } else if (i + 1 < arguments.size()) {
                if (!SetValue(*pEntry, arguments[++i], options, strError))
                    return false;
            } else {
                strError = strName + " needs a value";
                return false;
            }
        } else {
            // Flags in a bundle are set one by one. The first letter that takes a value consumes
            // the rest of the argument and ends the bundle: "-rj2" sets recursive and two jobs,
            // while "-jr" tries "r" as a job count and fails.
            for (std::size_t j = 1; j < strArg.size(); ++j) {
                const COptionEntry* pEntry = FindShort(strArg[j], strError);
                if (!pEntry)
                    return false;
                if (pEntry->m_pFlag) {
                    options.*pEntry->m_pFlag = true;
                    continue;
                }
                // The rest of the argument is the value, or else the next argument.
                if (j + 1 < strArg.size()) {
                    if (!SetValue(*pEntry, strArg.substr(j + 1), options, strError))
                        return false;
                } else if (i + 1 < arguments.size()) {
                    if (!SetValue(*pEntry, arguments[++i], options, strError))
                        return false;
                } else {
                    strError = std::string("option '-") + strArg[j] + "' needs a value";
                    return false;
                }
                break;
            }
        }
    }
    // Help and version skip every later check, so "--help" alone succeeds with no paths.
    if (options.m_bHelp || options.m_bVersion)
        return true;
    if (options.m_paths.empty()) {
        strError = "no file given";
        return false;
    }
    // These checks run in this order, which decides the error shown when several apply.
    if (options.m_bInfo && options.m_bCsv) {
        strError = "--info writes nothing, so it cannot be given with --csv";
        return false;
    }
    if (options.m_bCsv && !options.m_strTrial.empty()) {
        strError = "--csv and --into cannot be given together: export the merged file afterwards";
        return false;
    }
    if (options.m_strTrial.empty() && (!options.m_strOffset.empty() || !options.m_strSync.empty())) {
        strError = "--offset and --sync place a recording in a trial: they need --into";
        return false;
    }
    if (!options.m_strOffset.empty() && !options.m_strSync.empty()) {
        strError = "--offset and --sync cannot both place the recording";
        return false;
    }
    // Reached only when at most one of --offset and --sync is set, so m_rule is filled by just one
    // of them.
    if (!options.m_strOffset.empty() &&
        !CAlignmentRule::ParseOffset(options.m_strOffset, options.m_rule, strError))
        return false;
    if (!options.m_strSync.empty() && !CAlignmentRule::ParseSync(options.m_strSync, options.m_rule, strError))
        return false;
    // Checked after the alignment strings are parsed, so a malformed offset is reported before
    // this conflict.
    if (options.m_bInfo && !options.m_strOutputDir.empty()) {
        strError = "--info writes nothing, so it takes no output folder";
        return false;
    }
    return true;
}

} // namespace tarvek
