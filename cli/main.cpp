// tarvek-cli: converts WDQ recordings to C3D files, beside them or in an output folder,
// exports them or C3D files to CSV, or describes them.

#include "cli/CBatchRunner.h"
#include "cli/CCliHost.h"
#include "cli/COptions.h"
#include "cli/Console.h"
#include "cli/Files.h"
#include "cli/FindRecordings.h"
#include "cli/Info.h"
#include "cli/Interrupt.h"
#include "cli/MergeInfo.h"

#include <cstdio>
#include <string>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

using namespace tarvek;

namespace {

// Exit statuses: 0 when all succeeded, 1 when any file or search failed, and 2 when the command
// line could not be parsed.
constexpr int kExitSucceeded = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

const char* const kVersion = "tarvek-cli " TARVEK_VERSION "\n"
                             "Copyright (C) 2026 Tarvek developers\n"
                             "License MIT.\n"
                             "This is free software: you are free to change and redistribute it.\n"
                             "There is NO WARRANTY, to the extent permitted by law.\n";

// Describes each found file without converting it. With a trial, each file is described as a merge
// into that trial; otherwise it is described as a conversion. One failed file sets the exit to 1,
// but the loop still goes on to the rest.
int Describe(const std::vector<CFoundFile>& files, const COptions& options)
{
    // Made absolute once, so every source is merged into the same trial path.
    const std::string strTrial =
        options.m_strTrial.empty() ? std::string() : MakeAbsolute(options.m_strTrial);
    CCliHost host(!options.m_bJson, stderr);
    int nExit = kExitSucceeded;
    for (const CFoundFile& file : files) {
        host.BeginFile(file.m_strSource);
        const bool bDescribed = strTrial.empty() ? PrintInfo(host, file.m_strSource, options, stdout)
                                                 : PrintMergeInfo(host, strTrial, file.m_strSource,
                                                                  options.m_rule, options.m_bJson, stdout);
        if (!bDescribed)
            nExit = kExitFailed;
        // Flushed after each file, so its description reaches stdout before the next file is read.
        std::fflush(stdout);
    }
    return nExit;
}

} // namespace

int main(int argc, char** argv)
{
#if defined(__GLIBC__)
    // A batch's threads that wait for the disk would each keep a heap of their own, with a
    // chunk buffer left in it: 20 MiB for 500 recordings instead of 5.
    ::mallopt(M_ARENA_MAX, 2);
#endif
    const CUtf8Console console;
    std::vector<std::string> arguments = GetUtf8Arguments(argc, argv);
    // Drops the first argument, the program name, when there is one.
    arguments.erase(arguments.begin(), arguments.begin() + (arguments.empty() ? 0 : 1));
    COptions options;
    std::string strError;
    if (!ParseOptions(arguments, options, strError)) {
        // The reason and then the usage text go to stderr, and the exit is 2.
        std::fprintf(stderr, "tarvek-cli: %s\n%s", strError.c_str(), kUsage);
        return kExitUsage;
    }
    if (options.m_bHelp) {
        std::fputs(kUsage, stdout);
        return kExitSucceeded;
    }
    if (options.m_bVersion) {
        std::fputs(kVersion, stdout);
        return kExitSucceeded;
    }

    std::vector<std::string> errors;
    // CSV export also accepts C3D files as sources, so it searches with FindExportSources. Every
    // other mode searches for recordings only.
    const std::vector<CFoundFile> files =
        options.m_bCsv ? FindExportSources(options.m_paths, options.m_bRecursive, options.m_strOutputDir,
                                           errors, options.GetNaming())
                       : FindRecordings(options.m_paths, options.m_bRecursive, options.m_strOutputDir, errors,
                                        options.GetNaming());
    for (const std::string& strSearchError : errors)
        std::fprintf(stderr, "tarvek-cli: %s\n", strSearchError.c_str());
    // Quiet suppresses only this notice; the search errors above are printed regardless.
    if (files.empty() && !options.m_bQuiet)
        std::fputs(options.m_bCsv ? "tarvek-cli: no recording or C3D file found\n"
                                  : "tarvek-cli: no recording found\n",
                   stderr);
    // Info mode returns before interruptions are caught, so a signal ends it at once. Search
    // errors still make its exit 1.
    if (options.m_bInfo) {
        const int nExit = Describe(files, options);
        return errors.empty() ? nExit : kExitFailed;
    }

    // Signals are caught only for the batch, so that it can stop and clean up. A batch that
    // succeeded still exits 1 when any path could not be searched.
    CatchInterruptions();
    const int nExit = CBatchRunner(options, stdout, stderr).Run(files);
    return nExit == kExitSucceeded && !errors.empty() ? kExitFailed : nExit;
}
