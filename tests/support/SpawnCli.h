#pragma once

// Starts tarvek-cli as a child process (POSIX), for tests that signal it or race it; the
// including test program defines TARVEK_CLI_PATH.

#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/types.h>
#include <vector>

extern char** environ;

namespace tarvek::test {

// The program's output and errors go to the files named, and its environment is the
// test's with the NAME=VALUE entries of extraEnvironment added; -1 when it could not start.
inline pid_t SpawnCli(std::vector<std::string> args, const std::string& strOut = "/dev/null",
                      const std::string& strErr = "/dev/null", std::vector<std::string> extraEnvironment = {})
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, strOut.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, strErr.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    args.insert(args.begin(), TARVEK_CLI_PATH);
    std::vector<char*> argv;
    for (std::string& strArg : args)
        argv.push_back(strArg.data());
    argv.push_back(nullptr);
    std::vector<char*> environment;
    for (char** ppszEntry = environ; *ppszEntry; ++ppszEntry)
        environment.push_back(*ppszEntry);
    for (std::string& strEntry : extraEnvironment)
        environment.push_back(strEntry.data());
    environment.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environment.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

} // namespace tarvek::test
