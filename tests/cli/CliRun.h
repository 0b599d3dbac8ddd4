#pragma once

// tarvek-cli as a user runs it: a real process, through a POSIX shell.

#include "engine/CConversionJob.h"
#include "tests/support/CRecordingHost.h"
#include "tests/support/CScratchDir.h"
#include "tests/support/CWdqBuilder.h"

#include <cstdio>
#include <sys/wait.h>

namespace tarvek::test {

struct CliRun {
    int nExit;
    std::string strOut;
    std::string strErr;
};

// Runs the shell command line strArgs after the program's path, in strFolder.
inline CliRun RunCli(const std::string& strArgs, const std::string& strFolder = ".",
                     const std::string& strPrefix = "")
{
    CScratchDir errors;
    const std::string strErrFile = errors.Path("stderr");
    const std::string strCommand = "cd '" + strFolder + "' && " + strPrefix + " '" TARVEK_CLI_PATH "' " +
                                   strArgs + " 2>'" + strErrFile + "'";
    CliRun run;
    FILE* pPipe = popen(strCommand.c_str(), "r");
    char szBuffer[4096];
    std::size_t nRead;
    while ((nRead = std::fread(szBuffer, 1, sizeof szBuffer, pPipe)) > 0)
        run.strOut.append(szBuffer, nRead);
    const int nStatus = pclose(pPipe);
    run.nExit = WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
    const std::vector<std::uint8_t> err = CScratchDir::Read(strErrFile);
    run.strErr.assign(err.begin(), err.end());
    return run;
}

// One channel at 1000 per second (or another interval: a negative one is refused), nWords
// samples that differ with nSeed.
inline std::vector<std::uint8_t> Recording(double fInterval = 0.001, std::size_t nWords = 40,
                                           unsigned nSeed = 0)
{
    CWdqBuilder builder;
    builder.m_nHeaderSize = 2000;
    builder.m_nChannelByte = 1;
    builder.m_fInterval = fInterval;
    builder.m_words.resize(nWords);
    for (std::size_t k = 0; k < nWords; ++k)
        builder.m_words[k] = static_cast<std::uint16_t>((k + nSeed) * 2654435761u >> 9);
    return builder.Build();
}

// The target the engine itself makes of a recording.
inline std::vector<std::uint8_t> Converted(const std::vector<std::uint8_t>& source)
{
    CScratchDir dir;
    CRecordingHost host;
    host.m_records.m_bBatchMode = true;
    CConversionJob(host).OnOpenDocument(dir.Write("r.wdq", source));
    return CScratchDir::Read(dir.Path("r.c3d"));
}

} // namespace tarvek::test
